// Rectangles, packed coordinates and text widths as the simulated windows,
// DCs and menus measure them.
#pragma once

#include <algorithm>
#include <string>

#include "platform/win_types.h"

namespace sim {

inline bool Empty(const win::Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

inline win::Rect Intersect(const win::Rect& a, const win::Rect& b) {
  win::Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
  if (Empty(r)) return win::Rect{};
  return r;
}

inline win::Rect Union(const win::Rect& a, const win::Rect& b) {
  if (Empty(a)) return b;
  if (Empty(b)) return a;
  return win::Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                   std::max(a.bottom, b.bottom)};
}

inline win::LParam MakeLParam(int lo, int hi) {
  return static_cast<win::LParam>((static_cast<win::DWord>(hi & 0xFFFF) << 16) | (lo & 0xFFFF));
}

// Text is not rasterised: a character, however many bytes its UTF-8 takes,
// is 7 pixels wide.
inline int CharCount(const std::string& utf8) {
  int n = 0;
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace sim
