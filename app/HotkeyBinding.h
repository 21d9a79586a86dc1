// A hotkey binding in its written form, "ACTION=KEYS": what the keys do
// (a command line's show, hide or toggle of shell elements, or the tray
// menu) and the keys (modifiers and one key). Pure logic, like the command
// line it belongs to.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hotkey {

// The modifier bits RegisterHotKey takes.
constexpr std::uint32_t kModAlt = 0x0001;
constexpr std::uint32_t kModControl = 0x0002;
constexpr std::uint32_t kModShift = 0x0004;
constexpr std::uint32_t kModWin = 0x0008;

struct Keys {
  std::uint32_t modifiers = 0;  // kMod* bits
  std::uint32_t vk = 0;         // the virtual key
  bool operator==(const Keys& o) const { return modifiers == o.modifiers && vk == o.vk; }
  bool operator!=(const Keys& o) const { return !(*this == o); }
};

// Either the value or the error: its message and the word it is about.
template <class T>
struct Result {
  std::optional<T> value;
  std::string error;
  std::string badWord;
};

// "Ctrl+Alt+H", any case. At least one modifier, except for F13-F24 and
// Pause, which no keyboard types by accident.
Result<Keys> ParseKeys(const std::string& text);
// The canonical spelling: Ctrl, Alt, Shift, Win, then the key.
std::string FormatKeys(const Keys& keys);

// "toggle:icons,clock", "hide:NAMES", "show:NAMES" or "menu", any case;
// the names those of the command line. Returns the canonical spelling
// (lower case), which is also the stored value's name.
Result<std::string> ParseAction(const std::string& text);

struct Binding {
  std::string action;        // canonical
  std::optional<Keys> keys;  // none: unbind
};
// "ACTION=KEYS", or "ACTION=" to unbind.
Result<Binding> ParseBinding(const std::string& text);
std::string FormatBinding(const Binding& binding);
// One key combination does one thing, taken in order: `b` takes its action's
// place in `bound` (keys an earlier binding freed again may go to another
// action). When another action already holds its keys, that binding comes
// back and nothing changes.
std::optional<Binding> Claim(std::vector<Binding>& bound, const Binding& b);

}  // namespace hotkey
