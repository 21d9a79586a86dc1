#include "tests/support/leaks.h"

namespace support {

std::vector<std::string> Leaks(const sim::SimWindows& sim) {
  struct Count {
    int held;
    const char* what;
  };
  const Count counts[] = {
      {sim.OpenKeyCount(), "registry key(s) left open"},
      {sim.OpenHandleCount(), "handle(s) left open"},
      {sim.OpenPidlCount(), "item id list(s) not freed"},
      {sim.OpenGdiObjectCount(), "GDI object(s) not deleted"},
      {sim.OpenDcCount(), "DC(s) not released"},
      {sim.OpenMemoryDcCount(), "memory DC(s) not deleted"},
      {sim.OpenMenuCount(), "menu(s) not destroyed"},
      {static_cast<int>(sim.TrayIcons().size()), "tray icon(s) not removed"},
  };
  std::vector<std::string> leaks;
  for (const auto& c : counts)
    if (c.held != 0) leaks.push_back(std::to_string(c.held) + " " + c.what);
  return leaks;
}

}  // namespace support
