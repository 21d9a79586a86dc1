/*
 * Turns argument words into commands and back into text, and formats what the program prints about
 * them. Parse matches each word with the option table, lets ReadValue check and normalise its
 * value, and stops at the first error. EncodeRequest writes commands in their one normal spelling;
 * DecodeRequest parses such a text and encodes it again, so the two directions must stay exact
 * inverses. The usage text also feeds UsageForBox, which reads its structure back from the
 * indentation. The elevated change has a small parser of its own, apart from the option table.
 */
#include "app/CommandLine.h"

#include <algorithm>

#include "app/HotkeyBinding.h"
#include "platform/text.h"

namespace cmdline {

using win::Append;
using win::Cat;

namespace {

struct OptionName {
  Kind kind;
  const char* name;
};
// Parse, the error messages and EncodeRequest share these spellings. A Kind without a row could
// not be typed, and would be encoded as an empty name that Parse refuses.
constexpr OptionName kOptionNames[] = {
    {Kind::Hide, "--hide"},
    {Kind::Show, "--show"},
    {Kind::Toggle, "--toggle"},
    {Kind::Arrows, "--arrows"},
    {Kind::Autostart, "--autostart"},
    {Kind::LabelText, "--label-text"},
    {Kind::LabelBack, "--label-back"},
    {Kind::Status, "--status"},
    {Kind::Close, "--close"},
    {Kind::Help, "--help"},
    {Kind::Hotkey, "--hotkey"},
    {Kind::Hotkeys, "--hotkeys"},
    {Kind::IdleHide, "--idle-hide"},
    {Kind::DesktopDoubleClick, "--desktop-double-click"},
};

const char* NameOf(Kind kind) {
  for (const auto& o : kOptionNames)
    if (o.kind == kind) return o.name;
  return "";
}

const char* NameOf(Element element) { return RowOf(element).name; }

// `words` joined by spaces into lines of at most `width` characters, each
// after `indent`; the first line goes on the current one.
std::string Wrapped(const std::string& words, size_t indent, size_t width) {
  std::string text, line;
  size_t start = 0;
  while (start < words.size()) {
    size_t end = words.find(' ', start);
    if (end == std::string::npos) end = words.size();
    const std::string word = words.substr(start, end - start);
    if (!line.empty() && indent + line.size() + 1 + word.size() > width) {
      Append(text, {line, "\n"}).append(indent, ' ');
      line.clear();
    }
    Append(line, {line.empty() ? "" : " ", word});
    start = end + 1;
  }
  Append(text, {line, "\n"});
  return text;
}

// Decides whether Parse consumes the next argument. It must agree with ReadValue and with the
// cases of EncodeRequest that write a value; a kind missing here would have its value read as the
// next option.
bool TakesValue(Kind kind) {
  switch (kind) {
    case Kind::Hide:
    case Kind::Show:
    case Kind::Toggle:
    case Kind::Arrows:
    case Kind::Autostart:
    case Kind::LabelText:
    case Kind::LabelBack:
    case Kind::Hotkey:
    case Kind::IdleHide:
    case Kind::DesktopDoubleClick:
      return true;
    default:
      return false;
  }
}

Parsed Fail(const std::string& message, const std::string& word) {
  Parsed p;
  p.error = message;
  p.badWord = word;
  return p;
}

// A time of --idle-hide: seconds, or a number with the unit s, m or h.
std::string ReadIdleTime(Command& command, const std::string& text, std::string& badWord) {
  // Set first so that both error returns name the whole time; cleared once the time is accepted.
  badWord = text;
  std::uint64_t number = 0;
  size_t digits = 0;
  // Ten digits at most keep the arithmetic in range: 9999999999 hours is about 3.6e13 seconds, far
  // below the 64-bit limit. An eleventh digit falls into the unit and makes the text no time.
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9' && digits < 10)
    number = number * 10 + static_cast<std::uint64_t>(text[digits++] - '0');
  const std::string unit = text.substr(digits);
  std::uint64_t scale = 0;
  if (unit.empty() || unit == "s") scale = 1;
  if (unit == "m") scale = 60;
  if (unit == "h") scale = 60 * 60;
  // No digits, or a unit other than the three, leaves one of these at 0. "90m" passes with number
  // 90 and scale 60, giving 5400 seconds.
  if (!digits || !scale)
    return Cat(
        {Quoted(text), " is no time (seconds, or a number with s, m or h), for --idle-hide"});
  const std::uint64_t seconds = number * scale;
  // Checked in 64 bits, before the narrowing below could cut a large value down to one that looks
  // allowed.
  if (seconds < kIdleSecondsLeast || seconds > kIdleSecondsMost)
    return Cat({Quoted(text), " is not between 5 s and 24 h, for --idle-hide"});
  command.seconds = static_cast<std::uint32_t>(seconds);
  badWord.clear();
  return "";
}

// Fills `command` from the option's value; an error message when it is bad,
// with the word it is about in `badWord`.
std::string ReadValue(Command& command, const std::string& value, std::string& badWord) {
  switch (command.kind) {
    case Kind::Hide:
    case Kind::Show:
    case Kind::Toggle: {
      // Names are kept as given, repeats included; only the idle rule drops them.
      const std::string error = ParseElements(value, command.elements, badWord);
      return error.empty() ? error : Cat({error, ", for ", NameOf(command.kind)});
    }
    case Kind::IdleHide: {
      // Leaves seconds at 0 and the elements empty, which IdleRuleText writes as "off" again.
      if (value == "off") return "";
      const size_t equals = value.find('=');
      if (equals == std::string::npos) {
        badWord = value;
        return Cat({Quoted(value), " is neither NAMES=TIME nor off, for --idle-hide"});
      }
      // Read into a list of its own, so that repeats can be dropped on the way into the command:
      // "icons,clock,icons=5m" becomes icons and clock with 300 seconds.
      std::vector<Element> named;
      const std::string error = ParseElements(value.substr(0, equals), named, badWord);
      if (!error.empty()) return Cat({error, ", for --idle-hide"});
      // A part named twice is one part.
      for (Element e : named)
        if (std::find(command.elements.begin(), command.elements.end(), e) ==
            command.elements.end())
          command.elements.push_back(e);
      return ReadIdleTime(command, value.substr(equals + 1), badWord);
    }
    case Kind::Arrows:
    case Kind::Autostart:
    case Kind::DesktopDoubleClick:
      if (value == "on" || value == "off") {
        command.on = value == "on";
        return "";
      }
      badWord = value;
      return Cat({Quoted(value), " is neither on nor off, for ", NameOf(command.kind)});
    case Kind::LabelText:
    case Kind::LabelBack:
      // The colour stays empty, which stands for a transparent back. For the label text the same
      // word falls through to ParseColor and is refused.
      if (command.kind == Kind::LabelBack && value == "transparent") return "";
      command.color = ParseColor(value);
      if (command.color) return "";
      badWord = value;
      return Cat({Quoted(value), " is not a colour #RRGGBB",
                  command.kind == Kind::LabelBack ? " or transparent" : "", ", for ",
                  NameOf(command.kind)});
    case Kind::Hotkey: {
      const auto binding = hotkey::ParseBinding(value);
      if (!binding.value) {
        badWord = binding.badWord;
        return Cat({binding.error, ", for --hotkey"});
      }
      // Stored in the formatted spelling, not as typed, so that encoding the command and parsing
      // it again gives the same text.
      command.binding = hotkey::FormatBinding(*binding.value);
      return "";
    }
    default:
      return "";
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Cuts before appending, so the result has at most 67 characters: 64 of the word and three dots.
// Control characters become '?', which keeps a message on one line and lets DecodeReply accept it.
// The cast matters where char is signed: bytes from 0x80 up would otherwise count as below a
// space.
std::string Shown(const std::string& word) {
  constexpr size_t kMost = 64;
  std::string shown;
  for (char c : word.substr(0, kMost))
    shown += static_cast<unsigned char>(c) < ' ' || c == 0x7F ? '?' : c;
  if (word.size() > kMost) shown += "...";
  return shown;
}

std::string Quoted(const std::string& word) { return Cat({"\"", Shown(word), "\""}); }

// Appends to `elements` as it goes, so names before an unknown one are already in the list when an
// error comes back; callers drop the result then. `badWord` is set only on error and holds the
// name as typed, not lowered.
std::string ParseElements(const std::string& names, std::vector<Element>& elements,
                          std::string& badWord) {
  size_t start = 0;
  while (true) {
    const size_t comma = names.find(',', start);
    const std::string name =
        names.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    const TShellElementRow* row = ElementNamed(win::LowerAscii(name));
    if (!row) {
      badWord = name;
      return Cat({"unknown name ", Quoted(name), " (names: ", ElementNameList(), ")"});
    }
    elements.push_back(row->element);
    // The last name has no comma after it. After a trailing comma the loop runs once more and
    // looks up an empty name.
    if (comma == std::string::npos) return "";
    start = comma + 1;
  }
}

Parsed Parse(const std::vector<std::string>& args) {
  Parsed parsed;
  std::vector<hotkey::Binding> bound;  // what the line's --hotkey commands bind so far
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    // Tested before the word is looked up, so that even an unknown word after --close gets this
    // message.
    if (Contains(parsed.commands, Kind::Close))
      return Fail(Cat({"nothing may follow --close, but ", Quoted(word), " does"}), word);
    Command command;
    bool known = false;
    for (const auto& o : kOptionNames) {
      if (word == o.name) {
        command.kind = o.kind;
        known = true;
      }
    }
    if (!known) return Fail(Cat({"unknown option ", Quoted(word)}), word);
    if (TakesValue(command.kind)) {
      // The next word is taken as the value whatever it looks like: in "--hide --show" the second
      // word is read as a name and refused as one.
      if (i + 1 >= args.size()) return Fail(Cat({Quoted(word), " needs a value"}), word);
      std::string badWord;
      const std::string error = ReadValue(command, args[++i], badWord);
      if (!error.empty()) return Fail(error, badWord);
    }
    // One key combination does one thing, taken in order: keys an earlier
    // binding of the line freed again may go to another action.
    if (command.kind == Kind::Hotkey) {
      // ReadValue has just stored this text from a parsed binding, so parsing it again is expected
      // to give a value. Claim gets the bindings of the earlier commands and returns the one that
      // stands in the way, if there is one. By now `i` points at the option's value, which is what
      // the message quotes.
      const hotkey::Binding b = *hotkey::ParseBinding(command.binding).value;
      if (const auto holder = hotkey::Claim(bound, b))
        return Fail(Cat({Quoted(args[i]), " binds the keys ", hotkey::FormatKeys(*b.keys), " that ",
                         Quoted(hotkey::FormatBinding(*holder)), " binds already"}),
                    args[i]);
    }
    parsed.commands.push_back(command);
  }
  // The running instance takes no longer request; better said here than
  // refused there.
  if (EncodeRequest(parsed.commands).size() > kMaxRequestBytes)
    return Fail(Cat({"too many commands at once, the last being ", Quoted(args.back())}),
                args.back());
  return parsed;
}

// The layout is also input for UsageForBox: running text starts at column 0, a command at column
// 2, its description after at least two spaces or on deeper lines. Keep to that when adding an
// option, or the box text breaks up wrongly.
std::string UsageText() {
  return Cat(
      {"Usage: Nimbrel.exe [command]...\n"
       "Without a command: starts Nimbrel! 2000 in the tray, or shows the about\n"
       "window of the copy that already runs.\n"
       "\n"
       "Commands (several run in the order given):\n"
       "  --hide NAMES            hide these shell elements\n"
       "  --show NAMES            show them\n"
       "  --toggle NAMES          switch them, as their menu items do\n"
       "                          ",
       Wrapped(Cat({"NAMES: a comma-separated list of ", ElementNameList()}), 26, 76),
       "  --arrows on|off         the arrows on shortcut icons\n"
       "  --autostart on|off      start with Windows\n"
       "  --label-text #RRGGBB    the colour of the desktop icon labels\n"
       "  --label-back #RRGGBB|transparent\n"
       "                          the back colour of the labels\n"
       "  --status                print every setting as name=value\n"
       "  --hotkey ACTION=KEYS    a key combination for an action, anywhere in\n"
       "                          Windows; ACTION= alone unbinds it. ACTION:\n"
       "                          toggle:NAMES, hide:NAMES, show:NAMES or menu;\n"
       "                          KEYS: Ctrl, Alt, Shift, Win and a letter, a digit,\n"
       "                          F1-F24, Space, Home, End, Insert, Delete, PageUp,\n"
       "                          PageDown or Pause, joined by + (Ctrl+Alt+H)\n"
       "  --hotkeys               print every binding as ACTION=KEYS\n"
       "  --idle-hide NAMES=TIME|off\n"
       "                          hide these elements after TIME without input (in\n"
       "                          seconds, or with s, m or h: 5 s to 24 h); the first\n"
       "                          move, click or key shows them again\n"
       "  --desktop-double-click on|off\n"
       "                          a double click on an empty spot of the desktop\n"
       "                          hides or shows its icons\n"
       "  --close                 close the running copy (must come last)\n"
       "  --help                  this text\n"
       "\n"
       "Exit code: 0 done, 1 not running (--status, --hotkeys, --close) or not\n"
       "carried out (keys another program holds, an element this shell cannot\n"
       "hide), 2 usage error.\n"});
}

namespace {

// "NAMES:" or "KEYS:" begins a description's sentence of its own.
bool StartsOwnSentence(const std::string& text) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos || colon == 0 || text.find(' ') < colon) return false;
  for (size_t i = 0; i < colon; ++i)
    if (text[i] < 'A' || text[i] > 'Z') return false;
  return true;
}

}  // namespace

// Undoes the line breaks of UsageText and wraps again for the narrow box. Lines that belong
// together gather in `paragraph`, and flush writes them out with their indent whenever a blank
// line, a command or a new sentence begins.
std::string UsageForBox(const std::string& head) {
  // Wine's box wraps at about 300 pixels of its font; Windows' is wider.
  constexpr size_t kWidth = 42;
  constexpr size_t kIndent = 4;
  const std::string usage = UsageText();
  std::string box;
  if (!head.empty()) Append(box, {Wrapped(head, 0, kWidth), "\n"});
  std::string paragraph;
  size_t paragraphIndent = 0;
  // Writes with the indent in force when the paragraph was gathered, so callers flush before they
  // change paragraphIndent. An empty paragraph writes nothing.
  auto flush = [&] {
    if (!paragraph.empty())
      box.append(paragraphIndent, ' ') += Wrapped(paragraph, paragraphIndent, kWidth);
    paragraph.clear();
  };
  size_t start = 0;
  while (start < usage.size()) {
    const size_t end = usage.find('\n', start);
    const std::string line = usage.substr(start, end - start);
    start = end == std::string::npos ? usage.size() : end + 1;
    const size_t text = line.find_first_not_of(' ');
    if (text == std::string::npos) {
      flush();
      box += "\n";
      continue;
    }
    const std::string words = line.substr(text);
    if (text == 0) {  // running text; a capital begins a sentence of its own
      // Coming from an indented description also ends the paragraph, even when the new line starts
      // with a small letter.
      if (paragraphIndent != 0 || (words[0] >= 'A' && words[0] <= 'Z')) flush();
      paragraphIndent = 0;
      Append(paragraph, {paragraph.empty() ? "" : " ", words});
    } else if (text < 4) {  // a command, and the start of its description
      flush();
      // The first double space parts the command from its description. "--idle-hide
      // NAMES=TIME|off" has none: substr then takes the whole line, and the description starts
      // with the next one.
      const size_t gap = words.find("  ");
      Append(box, {words.substr(0, gap), "\n"});
      paragraphIndent = kIndent;
      if (gap != std::string::npos) paragraph = words.substr(words.find_first_not_of(' ', gap));
    } else {  // the description goes on
      if (StartsOwnSentence(words)) flush();
      paragraphIndent = kIndent;
      Append(paragraph, {paragraph.empty() ? "" : " ", words});
    }
  }
  flush();
  return box;
}

bool Contains(const std::vector<Command>& commands, Kind kind) {
  for (const auto& c : commands)
    if (c.kind == kind) return true;
  return false;
}

// One such command is enough to make the whole line need a running copy, whatever else it asks
// for.
bool NeedsRunningInstance(const std::vector<Command>& commands) {
  return Contains(commands, Kind::Status) || Contains(commands, Kind::Close) ||
         Contains(commands, Kind::Hotkeys);
}

std::string FormatColor(std::uint32_t color) {
  static const char kHex[] = "0123456789ABCDEF";
  // Red is the lowest byte, so the parts come out in the order they are written: 0x00FF8000 gives
  // 00, 80, FF and thus "#0080FF". The top byte is ignored.
  const std::uint32_t rgb[3] = {color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF};
  std::string text = "#";
  for (std::uint32_t part : rgb) {
    text += kHex[part >> 4];
    text += kHex[part & 0xF];
  }
  return text;
}

// The inverse of FormatColor: "#0080FF" gives 0x00FF8000. Small hex digits are accepted here,
// though FormatColor writes capitals.
std::optional<std::uint32_t> ParseColor(const std::string& text) {
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  std::uint32_t parts[3];
  for (int i = 0; i < 3; ++i) {
    const int high = HexDigit(text[1 + 2 * i]);
    const int low = HexDigit(text[2 + 2 * i]);
    if (high < 0 || low < 0) return std::nullopt;
    parts[i] = static_cast<std::uint32_t>(high * 16 + low);
  }
  return parts[0] | (parts[1] << 8) | (parts[2] << 16);
}

std::string FormatStatus(const Status& s) {
  auto shown = [](bool v) { return v ? "shown" : "hidden"; };
  auto on = [](bool v) { return v ? "on" : "off"; };
  std::string text;
  for (const TShellElementRow& row : kShellElements)
    Append(text, {row.name, "=", shown(!s.hidden[row.element]), "\n"});
  Append(text, {"arrows=", on(s.arrows), "\nautostart=", on(s.autostart),
                "\nlabel-text=", FormatColor(s.labelText),
                "\nlabel-back=", s.labelBack ? FormatColor(*s.labelBack) : "transparent", "\n"});
  for (const std::string& line : s.hotkeys) Append(text, {line, "\n"});
  Append(text, {"idle-hide=", s.idleHide, "\ndesktop-double-click=", on(s.desktopDoubleClick),
                "\nidle-hidden=", s.idleHidden, "\n"});
  for (const std::string& line : s.cleanScreenSkipped) Append(text, {line, "\n"});
  return text;
}

std::string ElementNames(const std::vector<Element>& elements) {
  std::string text;
  for (size_t i = 0; i < elements.size(); ++i) Append(text, {i ? "," : "", NameOf(elements[i])});
  return text;
}

// Always in plain seconds: a rule typed as "icons=5m" comes back as "icons=300". With seconds 0
// the elements do not count.
std::string IdleRuleText(const Command& c) {
  if (!c.seconds) return "off";
  return Cat({ElementNames(c.elements), "=", std::to_string(c.seconds)});
}

// ---- the hand-over ----

namespace {
const char kRequestHeader[] = "Nimbrel! 2000 request 1";
}

// Writes the form DecodeRequest accepts, one option per line with its value after a single space.
// An empty list gives the header alone. Parse also calls this to measure a request against the
// size limit, so a longer spelling here lowers how many commands fit.
std::string EncodeRequest(const std::vector<Command>& commands) {
  std::string text = Cat({kRequestHeader, "\n"});
  for (const Command& c : commands) {
    text += NameOf(c.kind);
    switch (c.kind) {
      case Kind::Hide:
      case Kind::Show:
      case Kind::Toggle:
        Append(text, {" ", ElementNames(c.elements)});
        break;
      case Kind::IdleHide:
        Append(text, {" ", IdleRuleText(c)});
        break;
      case Kind::Arrows:
      case Kind::Autostart:
      case Kind::DesktopDoubleClick:
        text += c.on ? " on" : " off";
        break;
      case Kind::LabelText:
      case Kind::LabelBack:
        Append(text, {" ", c.color ? FormatColor(*c.color) : "transparent"});
        break;
      case Kind::Hotkey:
        Append(text, {" ", c.binding});
        break;
      default:
        break;
    }
    text += "\n";
  }
  return text;
}

std::optional<std::vector<Command>> DecodeRequest(std::uint64_t tag, const void* data,
                                                  std::size_t size) {
  if (tag != kRequestTag || size > kMaxRequestBytes || (size && !data)) return std::nullopt;
  const std::string text(static_cast<const char*>(data), size);
  // Bytes above '~' are refused whether char is signed or not: they are either negative or too
  // large.
  for (char c : text)
    if (c != '\n' && (c < ' ' || c > '~')) return std::nullopt;
  const std::string header = Cat({kRequestHeader, "\n"});
  // An empty text fails here too, so text.back() below has a character to look at.
  if (text.compare(0, header.size(), header) != 0) return std::nullopt;
  if (text.back() != '\n') return std::nullopt;

  // Each line is an option and, when it takes one, its value after one space.
  std::vector<std::string> args;
  size_t start = header.size();
  while (start < text.size()) {
    // The text is known to end with a line end, so each search finds one.
    const size_t end = text.find('\n', start);
    const std::string line = text.substr(start, end - start);
    // Only the first space splits; further ones stay in the value.
    const size_t space = line.find(' ');
    args.push_back(line.substr(0, space));
    if (space != std::string::npos) args.push_back(line.substr(space + 1));
    start = end + 1;
  }
  Parsed parsed = Parse(args);
  if (!parsed.ok()) return std::nullopt;
  // Help is for the one who asks; it never travels, and a line must be whole
  // (no option reading the next line's option as its value).
  if (Contains(parsed.commands, Kind::Help)) return std::nullopt;
  // Accepts only the normal spelling. "--idle-hide icons=5m" parses, but encodes as "icons=300"
  // and is refused; so is a value that was taken from the following line.
  if (EncodeRequest(parsed.commands) != text) return std::nullopt;
  return parsed.commands;
}

std::optional<std::string> DecodeReply(std::uint64_t tag, const void* data, std::size_t size) {
  if (tag != kReplyTag || size > kMaxReplyBytes || (size && !data)) return std::nullopt;
  std::string text(static_cast<const char*>(data), size);
  // Unlike a request, an answer may hold bytes from 0x80 up; the cast keeps them from counting as
  // control characters.
  for (char c : text)
    if (c != '\n' && (static_cast<unsigned char>(c) < ' ' || c == 0x7F)) return std::nullopt;
  return text;
}

// ---- the elevated change ----

namespace {
struct ChangeName {
  Change change;
  const char* text;
};
constexpr ChangeName kChangeNames[] = {
    {Change::ArrowsOn, "arrows=on"},
    {Change::ArrowsOff, "arrows=off"},
    {Change::AutostartAllOn, "autostart-all=on"},
    {Change::AutostartAllOff, "autostart-all=off"},
};
}  // namespace

std::string ChangeText(Change change) {
  for (const auto& c : kChangeNames)
    if (c.change == change) return c.text;
  return "";
}

// Three outcomes: nothing when the option is not first, so the caller can treat the arguments as
// ordinary ones; a change; or an error text with no change set. The option followed by no value or
// by several is an error, not an ordinary line.
std::optional<ElevatedChange> ParseElevatedChange(const std::vector<std::string>& args) {
  if (args.empty() || args[0] != kElevatedChangeOption) return std::nullopt;
  ElevatedChange parsed;
  if (args.size() != 2) {
    parsed.error = Cat({kElevatedChangeOption, " takes one value and nothing else"});
    return parsed;
  }
  for (const auto& c : kChangeNames)
    if (args[1] == c.text) parsed.change = c.change;
  if (!parsed.change)
    parsed.error = Cat({Quoted(args[1]), " is no change ", kElevatedChangeOption,
                        " makes (arrows=on|off, autostart-all=on|off)"});
  return parsed;
}

}  // namespace cmdline
