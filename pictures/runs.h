// The built-in pictures are stored as runs of palette colours (a fifth of
// the raw pixels' size in the exe) and expanded on first use.
#pragma once

#include <cstddef>

#include "platform/win_types.h"

namespace pictures {

// A picture from runs, filling rows top to bottom, left to right: a code
// below 128 and a palette index are code + 1 pixels of that colour; a code
// of 128 or more is followed by code - 127 palette indices, a pixel each.
// Pixels the runs do not reach stay 0; runs beyond width * height are
// ignored.
win::Pixels ExpandRuns(int width, int height, const win::DWord* palette, const unsigned char* runs,
                       std::size_t runBytes);

}  // namespace pictures
