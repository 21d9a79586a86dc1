#include "pictures/runs.h"

namespace pictures {

win::Pixels ExpandRuns(int width, int height, const win::DWord* palette, const unsigned char* runs,
                       std::size_t runBytes) {
  win::Pixels p{width, height, {}};
  const std::size_t total = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  p.data.reserve(total);
  for (std::size_t i = 0; i + 1 < runBytes && p.data.size() < total; i += 2) {
    std::size_t n = static_cast<std::size_t>(runs[i]) + 1;
    if (n > total - p.data.size()) n = total - p.data.size();
    p.data.insert(p.data.end(), n, palette[runs[i + 1]]);
  }
  p.data.resize(total, 0);
  return p;
}

}  // namespace pictures
