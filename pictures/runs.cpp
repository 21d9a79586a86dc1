/*
 * Decodes the codes in one pass until the bytes or the picture run out, then pads, so the result
 * holds width * height pixels.
 */
#include "pictures/runs.h"

namespace pictures {

win::Pixels ExpandRuns(int width, int height, const win::DWord* palette, const unsigned char* runs,
                       std::size_t runBytes) {
  win::Pixels p{width, height, {}};
  const std::size_t total = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  p.data.reserve(total);
  std::size_t i = 0;
  while (i < runBytes && p.data.size() < total) {
    const unsigned code = runs[i++];
    if (code < 128) {
      if (i >= runBytes) break;
      std::size_t n = code + 1;
      // Code 9 asks for 10 pixels; with 4 left, n becomes 4.
      if (n > total - p.data.size()) n = total - p.data.size();
      p.data.insert(p.data.end(), n, palette[runs[i++]]);
    } else {
      // Code 130 copies up to 3 indices, fewer when either end comes first.
      for (unsigned n = code - 127; n > 0 && i < runBytes && p.data.size() < total; --n)
        p.data.push_back(palette[runs[i++]]);
    }
  }
  p.data.resize(total, 0);
  return p;
}

}  // namespace pictures
