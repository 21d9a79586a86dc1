// The program's command line: what a start with arguments asks for, the
// usage text, the status lines, and the request a second start hands to the
// running instance. Pure logic: no window, no registry, no output.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "desktop/ShellElements.h"

namespace cmdline {

// The shell elements a command can show or hide: the table's rows, named as
// the table names them.
using Element = TShellElement;

enum class Kind {
  Hide,
  Show,
  Toggle,
  Arrows,
  Autostart,
  LabelText,
  LabelBack,
  Status,
  Close,
  Help,
  Hotkey,
  Hotkeys,
  IdleHide,
  DesktopDoubleClick
};

// The bounds of --idle-hide's time, in seconds.
constexpr std::uint32_t kIdleSecondsLeast = 5;
constexpr std::uint32_t kIdleSecondsMost = 24 * 60 * 60;

struct Command {
  Kind kind = Kind::Status;
  std::vector<Element> elements;       // Hide, Show, Toggle, IdleHide
  bool on = false;                     // Arrows, Autostart, DesktopDoubleClick
  std::uint32_t seconds = 0;           // IdleHide; 0 ends it
  std::optional<std::uint32_t> color;  // LabelText, LabelBack: 0x00BBGGRR; an empty
                                       // LabelBack colour means a transparent back
  std::string binding;                 // Hotkey: "ACTION=KEYS" spelt the one way
  bool operator==(const Command& other) const {
    return kind == other.kind && elements == other.elements && on == other.on &&
           color == other.color && binding == other.binding && seconds == other.seconds;
  }
};

// Either the commands, in the order given, or the usage error: its message
// and the word it is about.
struct Parsed {
  std::vector<Command> commands;
  std::string error;
  std::string badWord;
  bool ok() const { return error.empty(); }
};

// The arguments after the program's name. No arguments: no commands, a
// plain start.
Parsed Parse(const std::vector<std::string>& args);

std::string UsageText();
// The usage for a message box, whose font is not fixed-width and which
// wraps long lines: each command on a line of its own, its description
// indented below it, every line short; after `head`, a sentence.
std::string UsageForBox(const std::string& head = "");

// A word as messages quote it: at most one line of it, however long it was
// typed, and no control character (the reply to an asker takes none).
std::string Shown(const std::string& word);
std::string Quoted(const std::string& word);

// "icons,Start,clock": the elements of --hide, --show, --toggle and their
// hotkey actions, names in any case. An error message when a name is
// unknown, with that name in `badWord`.
std::string ParseElements(const std::string& names, std::vector<Element>& elements,
                          std::string& badWord);

bool Contains(const std::vector<Command>& commands, Kind kind);
// `--status` and `--close` make sense only while an instance runs; every
// other command starts the program when none does.
bool NeedsRunningInstance(const std::vector<Command>& commands);

// What `--status` reports, one line per setting.
struct Status {
  std::bitset<kShellElementCount> hidden;  // by element
  bool arrows = false;
  bool autostart = false;
  std::uint32_t labelText = 0;             // 0x00BBGGRR
  std::optional<std::uint32_t> labelBack;  // empty: transparent
  // The hotkey bindings as `--hotkeys` lists them, after the settings.
  std::vector<std::string> hotkeys;
  // Last, the clean screen: the idle rule as IdleRuleText writes it, the
  // double click, the parts idle-hidden now ("none"), and a line for each
  // stored value that was skipped.
  std::string idleHide = "off";
  bool desktopDoubleClick = false;
  std::string idleHidden = "none";
  std::vector<std::string> cleanScreenSkipped;
};
std::string FormatStatus(const Status& status);

// --idle-hide's value spelt the one way: "icons,clock=300" (seconds) or "off".
std::string IdleRuleText(const Command& idleHide);
// The comma-separated names of these elements.
std::string ElementNames(const std::vector<Element>& elements);

// "#RRGGBB" for a 0x00BBGGRR colour, and back; nullopt for anything else.
std::string FormatColor(std::uint32_t color);
std::optional<std::uint32_t> ParseColor(const std::string& text);

// ---- the hand-over between two starts ----
//
// A request is the commands in their written form, one per line after a
// header line, sent with WM_COPYDATA under kRequestTag. The running instance
// takes nothing else: another tag, a longer text, a missing header, a byte
// outside printable ASCII or a line that does not parse is ignored.
// An empty command list asks the running instance to show its about window.
constexpr std::uint32_t kRequestTag = 0x4E4D4231;  // "NMB1"
// The running instance's answer text (status lines or an error) comes back
// to the asking window under this tag, with the same bounds.
constexpr std::uint32_t kReplyTag = 0x4E4D4232;  // "NMB2"
constexpr std::size_t kMaxRequestBytes = 1024;
constexpr std::size_t kMaxReplyBytes = 4096;

std::string EncodeRequest(const std::vector<Command>& commands);
std::optional<std::vector<Command>> DecodeRequest(std::uint64_t tag, const void* data,
                                                  std::size_t size);
// The answer text, when it is one: the reply tag, within the bound, no
// control character but the line end.
std::optional<std::string> DecodeReply(std::uint64_t tag, const void* data, std::size_t size);

// What the running instance answers to WM_COPYDATA: 0 for anything it did
// not take, so a foreign sender learns nothing.
constexpr std::int64_t kAnswerDone = 0x4E4D4F4B;    // "NMOK"
constexpr std::int64_t kAnswerFailed = 0x4E4D4552;  // "NMER": a command raised an error
// Carried out, but the answer text could not reach the asking window (an
// elevated asker whose window lets no WM_COPYDATA in).
constexpr std::int64_t kAnswerUndelivered = 0x4E4D4E44;  // "NMND"
// The program is on its way out (its close query has begun): nothing ran.
constexpr std::int64_t kAnswerClosing = 0x4E4D434C;  // "NMCL"
// A command the running instance turned down, with the reason as the answer
// text and no error box: the asker exits 1 (keys another program holds) or,
// for bad input only the running instance can see, 2. The command itself
// changed nothing; bad input stops the request before any of it runs.
constexpr std::int64_t kAnswerRefused = 0x4E4D5246;   // "NMRF"
constexpr std::int64_t kAnswerBadInput = 0x4E4D4249;  // "NMBI"

// Not std::runtime_error, whose copy-on-write string the exe does without.
class Refusal : public std::exception {
 public:
  Refusal(std::string reason, bool badInput) : reason_(std::move(reason)), badInput(badInput) {}
  const char* what() const noexcept override { return reason_.c_str(); }

 private:
  std::string reason_;

 public:
  bool badInput;
};

// ---- the one change an elevated copy makes ----
//
// A copy started as administrator for a change the user's own rights refuse:
// `--elevated-change WHAT` as its only arguments. It is internal: not in the
// usage text, never handed to a running copy.
enum class Change { ArrowsOn, ArrowsOff, AutostartAllOn, AutostartAllOff };
constexpr char kElevatedChangeOption[] = "--elevated-change";
// "arrows=on", "autostart-all=off", ...
std::string ChangeText(Change change);
struct ElevatedChange {
  std::optional<Change> change;  // empty: a usage error, said in `error`
  std::string error;
};
// Nothing unless the arguments begin with the option.
std::optional<ElevatedChange> ParseElevatedChange(const std::vector<std::string>& args);

}  // namespace cmdline
