// Strings joined in one go, and ASCII case. A chain of + makes, moves and ends a temporary
// at every step, each with its own entry in the unwind tables; the program's
// messages, status lines and registry paths are joined this way instead.
#pragma once

#include <initializer_list>
#include <string>

#include "platform/win_types.h"

namespace win {

std::string Cat(std::initializer_list<Text> parts);
// Appends the parts to `text`, and returns it. No part may be `text` itself
// (its room is made first).
std::string& Append(std::string& text, std::initializer_list<Text> parts);

// A-Z made a-z, nothing else: names typed on the command line are ASCII,
// and no C runtime's locale may change what they match.
inline char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
inline std::string LowerAscii(std::string s) {
  for (char& c : s) c = LowerAscii(c);
  return s;
}

}  // namespace win
