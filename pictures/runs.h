// The built-in pictures are stored as runs of palette colours (a fifth of
// the raw pixels' size in the exe) and expanded on first use.
#pragma once

#include <cstddef>

#include "platform/win_types.h"

namespace pictures {

// A picture from runs: each run is two bytes, the length less one and the
// palette index, filling rows top to bottom, left to right. Pixels the runs
// do not reach stay 0; runs beyond width * height are ignored.
win::Pixels ExpandRuns(int width, int height, const win::DWord* palette, const unsigned char* runs,
                       std::size_t runBytes);

}  // namespace pictures
