/*
 * Joining measures all parts first and reserves once, so appending them reallocates at most one
 * time; Cat starts from an empty string.
 */
#include "platform/text.h"

namespace win {

std::string Cat(std::initializer_list<Text> parts) {
  std::string text;
  Append(text, parts);
  return text;
}

std::string& Append(std::string& text, std::initializer_list<Text> parts) {
  std::size_t size = text.size();
  for (Text part : parts) size += part.size();
  text.reserve(size);
  for (Text part : parts) text += part.c_str();
  return text;
}

}  // namespace win
