/*
 * Turns a call journal into comparable text in one forward pass. A map from handle text to name
 * grows as calls hand out handles, and each later line is rewritten through it. Calls outside the
 * prefix are skipped before they can name anything, so their handles keep their raw values.
 */
#include "tests/support/journal_names.h"

#include <cctype>
#include <map>

namespace support {
namespace {

bool IsHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// The first "0x..." of a text, whole.
std::string FirstHandle(const std::string& text) {
  const auto at = text.find("0x");
  if (at == std::string::npos) return "";
  auto end = at + 2;
  while (end < text.size() && IsHexDigit(text[end])) ++end;
  return end == at + 2 ? "" : text.substr(at, end - at);
}

// Replaces every whole "0x..." token that has a name; others stay as they are.
std::string ReplaceHandles(const std::string& text,
                           const std::map<std::string, std::string>& names) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    // A letter or digit before "0x" rules out a token, so the "0x5" inside "10x5" is left alone.
    const bool tokenStart = text.compare(i, 2, "0x") == 0 &&
                            (i == 0 || !std::isalnum(static_cast<unsigned char>(text[i - 1])));
    if (!tokenStart) {
      out += text[i++];
      continue;
    }
    // Takes all the digits before the lookup, so a name for 0x1 can't alter 0x10.
    auto end = i + 2;
    while (end < text.size() && IsHexDigit(text[end])) ++end;
    const std::string token = text.substr(i, end - i);
    const auto it = names.find(token);
    out += it == names.end() ? token : it->second;
    i = end;
  }
  return out;
}

}  // namespace

std::vector<std::string> NamedJournal(const std::vector<sim::Call>& journal,
                                      const JournalNaming& naming) {
  std::map<std::string, std::string> names;
  std::vector<std::string> lines;
  for (const auto& c : journal) {
    if (c.name.rfind(naming.callPrefix, 0) != 0) continue;
    // Done before this call's own handle is recorded, so its arguments show only names given
    // earlier.
    std::string line = ReplaceHandles(c.Text(), names);
    std::string result = c.result;
    for (const auto& source : naming.sources) {
      if (source.call != c.name) continue;
      const std::string handle = FirstHandle(c.result);
      // A failed call whose result is "2" names nothing and keeps that status.
      if (handle.empty()) break;
      std::string name = source.name;
      const auto hash = name.find('#');
      if (hash != std::string::npos) name.replace(hash, 1, std::to_string(names.size() + 1));
      names[handle] = name;
      result = name;
      break;
    }
    if (naming.withResults && !result.empty() && result != "0")
      line += " -> " + ReplaceHandles(result, names);
    lines.push_back(line);
  }
  return lines;
}

}  // namespace support
