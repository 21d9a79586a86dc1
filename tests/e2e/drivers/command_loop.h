// A line-by-line command loop for end-to-end test drivers.
//
// A driver is a Windows console program that builds real components under
// Wine and lets a scenario act on them one step at a time, so a probe can
// look between the steps while the same objects live on. The protocol, read
// by driver_cmd in tests/e2e/lib.sh: one command per line on stdin; each
// reply is any number of data lines, then "ok" or "error <why>". "ready" is
// printed once at start.
#pragma once

#include <functional>
#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "components/component.h"

namespace e2e {

using Args = std::vector<std::string>;  // the words after the command name
// A command writes its data lines to out; it throws to answer "error".
using Command = std::function<void(const Args& args, std::ostream& out)>;

class CommandLoop {
 public:
  CommandLoop();
  void Add(const std::string& name, const std::string& usage, Command command);
  // Adds "set [Component.]Property value" and "get [Component.]Property"
  // for the published properties of target (or of a component it owns).
  void AddPropertyCommands(vcl::TComponent* target);
  // Reads stdin until "quit" or end of input; returns the exit code.
  int Run();

 private:
  struct Entry {
    std::string usage;
    Command command;
  };
  std::map<std::string, Entry> commands_;
};

// "0x1A2B" or decimal; "true"/"false" for booleans.
long long ParseNumber(const std::string& text);
bool ParseBool(const std::string& text);
std::string Hex(unsigned long long value);

}  // namespace e2e
