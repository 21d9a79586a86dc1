// The journal as text with the handles the program was given written as
// names, so a run can be compared with an expected pattern whatever values
// the simulated Windows handed out.
#pragma once

#include <string>
#include <vector>

#include "platform/sim/sim_windows.h"

namespace support {

// A call that hands out a handle (the first 0x... of its result) and the name
// its handles get; a '#' in the name becomes the handle's number, counted
// over all the handles named so far.
struct HandleSource {
  std::string call;
  std::string name;
};

struct JournalNaming {
  std::vector<HandleSource> sources;
  // Only calls whose name starts with this; empty: every call.
  std::string callPrefix;
  // Appends " -> <result>" (a handed-out handle by its name) unless the
  // result is empty or "0".
  bool withResults = false;
};

std::vector<std::string> NamedJournal(const std::vector<sim::Call>& journal,
                                      const JournalNaming& naming);

}  // namespace support
