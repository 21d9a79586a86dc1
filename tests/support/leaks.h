// What a test took from the simulated Windows and did not give back.
#pragma once

#include <string>
#include <vector>

#include "platform/sim/sim_windows.h"

namespace support {

// One line per kind of thing still held ("2 registry keys left open"),
// empty when everything went back.
std::vector<std::string> Leaks(const sim::SimWindows& sim);

}  // namespace support
