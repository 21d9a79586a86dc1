/*
 * Turns the written form of a hotkey binding into modifier bits and a virtual key, and back into
 * one canonical spelling. ParseBinding cuts the text at the first equals sign and hands the halves
 * to ParseAction and ParseKeys, whose errors it passes on unchanged. Claim then fits a parsed
 * binding into a list in which no two actions share keys. Nothing here keeps state or registers a
 * key, and a failed parse comes back as a Result without a value.
 */
#include "app/HotkeyBinding.h"

#include "app/CommandLine.h"
#include "platform/text.h"

namespace hotkey {

namespace {

struct Modifier {
  std::uint32_t bit;
  const char* name;
};
// In the order they are written.
constexpr Modifier kModifiers[] = {
    {kModControl, "Ctrl"}, {kModAlt, "Alt"}, {kModShift, "Shift"}, {kModWin, "Win"}};

// The table serves both directions: KeyOf looks up the name, FormatKeys the code.
struct NamedKey {
  std::uint32_t vk;
  const char* name;
};
constexpr NamedKey kNamedKeys[] = {
    {0x20, "Space"},  {0x24, "Home"},   {0x23, "End"},      {0x2D, "Insert"},
    {0x2E, "Delete"}, {0x21, "PageUp"}, {0x22, "PageDown"}, {0x13, "Pause"},
};
constexpr std::uint32_t kVkF1 = 0x70;
constexpr std::uint32_t kVkPause = 0x13;

// ASCII only, and no C runtime's locale for it.
char UpperChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool Digit(char c) { return c >= '0' && c <= '9'; }

// Compares whole words in any case. The test of b[i] stops at the end of `b` before reading past
// it, and the last line turns down a mere beginning, such as "Shif" for "Shift".
bool SameWord(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size(); ++i)
    if (!b[i] || win::LowerAscii(a[i]) != win::LowerAscii(b[i])) return false;
  return !b[i];
}

using cmdline::Quoted;

// Leaves `value` empty, which is how callers tell a failure.
template <class T>
Result<T> Fail(std::initializer_list<win::Text> message, const std::string& word) {
  Result<T> r;
  r.error = win::Cat(message);
  r.badWord = word;
  return r;
}

// A letter, a digit, F1-F24 or a named key; 0 for anything else.
std::uint32_t KeyOf(const std::string& word) {
  if (word.size() == 1) {
    // The virtual keys of letters and digits equal their upper case ASCII codes, so "h" gives
    // 0x48.
    const char c = UpperChar(word[0]);
    if ((c >= 'A' && c <= 'Z') || Digit(c)) return static_cast<std::uint32_t>(c);
    return 0;
  }
  // The word must not be empty, which ParseKeys sees to; a lone F was dealt with above as a
  // letter. F0 and F01 fail the test for a leading zero and match no name below. F12 gives 0x70 +
  // 11 = 0x7B, while F25 gives 0.
  if ((word[0] == 'F' || word[0] == 'f') && word.size() <= 3 && word[1] != '0') {
    int n = 0;
    for (size_t i = 1; i < word.size(); ++i) {
      if (!Digit(word[i])) return 0;
      n = n * 10 + (word[i] - '0');
    }
    if (n >= 1 && n <= 24) return kVkF1 + static_cast<std::uint32_t>(n - 1);
    return 0;
  }
  for (const auto& k : kNamedKeys)
    if (SameWord(word, k.name)) return k.vk;
  return 0;
}

// F13 to F24 are 0x7C to 0x87, twelve to twenty-three above F1.
bool NeedsNoModifier(std::uint32_t vk) {
  return vk == kVkPause || (vk >= kVkF1 + 12 && vk <= kVkF1 + 23);
}

}  // namespace

// Reads the words between plus signs from left to right: modifiers in any order, then exactly one
// key. "Ctrl+Alt+H" collects 0x0002 and 0x0001 into 0x0003 and ends with the key 0x48.
Result<Keys> ParseKeys(const std::string& text) {
  Keys keys;
  bool haveKey = false;
  size_t start = 0;
  while (true) {
    const size_t plus = text.find('+', start);
    const std::string word =
        text.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
    // Catches an empty text, a doubled plus and a plus at the end, where `start` equals the length
    // and the rest is empty.
    if (word.empty()) return Fail<Keys>({Quoted(text), " has an empty part"}, text);
    if (haveKey) return Fail<Keys>({Quoted(word), " follows the key in ", Quoted(text)}, word);
    bool modifier = false;
    for (const auto& m : kModifiers) {
      if (!SameWord(word, m.name)) continue;
      if (keys.modifiers & m.bit) return Fail<Keys>({Quoted(word), " is named twice"}, word);
      keys.modifiers |= m.bit;
      modifier = true;
    }
    if (!modifier) {
      keys.vk = KeyOf(word);
      if (!keys.vk)
        return Fail<Keys>({"unknown key ", Quoted(word),
                           " (a letter, a digit, F1-F24, Space, Home, End, Insert, Delete, "
                           "PageUp, PageDown or Pause)"},
                          word);
      haveKey = true;
    }
    if (plus == std::string::npos) break;
    start = plus + 1;
  }
  if (!haveKey) return Fail<Keys>({Quoted(text), " has no key after its modifiers"}, text);
  if (!keys.modifiers && !NeedsNoModifier(keys.vk))
    return Fail<Keys>({Quoted(text), " needs a modifier (Ctrl, Alt, Shift or Win)"}, text);
  Result<Keys> r;
  r.value = keys;
  return r;
}

// What ParseKeys accepted comes out in a spelling it accepts again. The question mark stands for a
// code outside its tables.
std::string FormatKeys(const Keys& keys) {
  std::string text;
  for (const auto& m : kModifiers)
    if (keys.modifiers & m.bit) win::Append(text, {m.name, "+"});
  if ((keys.vk >= 'A' && keys.vk <= 'Z') || (keys.vk >= '0' && keys.vk <= '9')) {
    text += static_cast<char>(keys.vk);
  } else if (keys.vk >= kVkF1 && keys.vk < kVkF1 + 24) {
    win::Append(text, {"F", std::to_string(keys.vk - kVkF1 + 1)});
  } else {
    const char* name = "?";
    for (const auto& k : kNamedKeys)
      if (k.vk == keys.vk) {
        name = k.name;
        break;
      }
    text += name;
  }
  return text;
}

Result<std::string> ParseAction(const std::string& text) {
  const std::string lower = win::LowerAscii(text);
  if (lower == "menu") {
    Result<std::string> r;
    r.value = lower;
    return r;
  }
  const size_t colon = lower.find(':');
  // Without a colon this is the whole text, which the next test refuses. Lower case changes no
  // lengths, so `colon` fits `text` too.
  const std::string verb = lower.substr(0, colon);
  if (colon == std::string::npos || (verb != "toggle" && verb != "hide" && verb != "show"))
    return Fail<std::string>({"unknown action ", Quoted(text.substr(0, colon)),
                              " (toggle:NAMES, hide:NAMES, show:NAMES or menu)"},
                             text.substr(0, colon));
  // The names are the command line's; it says what is wrong with them.
  const std::string names = lower.substr(colon + 1);
  std::vector<cmdline::Element> elements;
  std::string badWord;
  const std::string error = cmdline::ParseElements(names, elements, badWord);
  if (!error.empty()) return Fail<std::string>({error}, badWord);
  // Compares each element with those before it, so `i` is the repeat and not the first mention.
  for (size_t i = 0; i < elements.size(); ++i)
    for (size_t j = 0; j < i; ++j)
      if (elements[i] == elements[j]) {
        // The one named twice, as it was written.
        size_t start = 0;
        // Steps over `i` commas to find the repeated name. In "icons,clock,icons" `i` is 2, and
        // `start` goes from 0 to 6 to 12, the second "icons".
        for (size_t k = 0; k < i; ++k) start = names.find(',', start) + 1;
        const std::string word = names.substr(start, names.find(',', start) - start);
        return Fail<std::string>({Quoted(word), " is named twice in ", Quoted(text)}, word);
      }
  Result<std::string> r;
  // The names keep their order, so "hide:icons,clock" and "hide:clock,icons" are two different
  // actions.
  r.value = lower;
  return r;
}

Result<Binding> ParseBinding(const std::string& text) {
  const size_t equals = text.find('=');
  if (equals == std::string::npos)
    return Fail<Binding>({Quoted(text), " is not ACTION=KEYS (or ACTION= to unbind)"}, text);
  const auto action = ParseAction(text.substr(0, equals));
  if (!action.value) return Fail<Binding>({action.error}, action.badWord);
  Binding binding;
  binding.action = *action.value;
  const std::string keysText = text.substr(equals + 1);
  // Nothing after the equals sign is no error: `keys` stays empty, which means unbind.
  if (!keysText.empty()) {
    const auto keys = ParseKeys(keysText);
    if (!keys.value) return Fail<Binding>({keys.error}, keys.badWord);
    binding.keys = keys.value;
  }
  Result<Binding> r;
  r.value = binding;
  return r;
}

std::string FormatBinding(const Binding& binding) {
  return win::Cat({binding.action, "=", binding.keys ? FormatKeys(*binding.keys) : std::string()});
}

std::optional<Binding> Claim(std::vector<Binding>& bound, const Binding& b) {
  // The conflict is looked for before the list is touched, so a refusal leaves it whole. The
  // action's own earlier keys are no conflict.
  if (b.keys)
    for (const Binding& earlier : bound)
      if (earlier.action != b.action && earlier.keys == b.keys) return earlier;
  // Goes backwards so that erasing does not shift the items still to be visited. An action moved
  // from Ctrl+Alt+H to Ctrl+Alt+M thus frees Ctrl+Alt+H for the next binding.
  for (size_t i = bound.size(); i-- > 0;)
    if (bound[i].action == b.action) bound.erase(bound.begin() + static_cast<long>(i));
  if (b.keys) bound.push_back(b);
  return std::nullopt;
}

}  // namespace hotkey
