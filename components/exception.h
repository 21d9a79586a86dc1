// The program's errors: a message for the user, and std::exception for any
// handler that catches errors in general. Not std::runtime_error: its
// copy-on-write message string brings that whole string class into the exe.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace vcl {

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

}  // namespace vcl
