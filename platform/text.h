// Strings joined in one go. A chain of + makes, moves and ends a temporary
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

}  // namespace win
