/*
 * Reads the simulator's counts of open objects and gives a line for each that isn't zero, keeping
 * no state between calls.
 */
#include "tests/support/leaks.h"

namespace support {

std::vector<std::string> Leaks(const sim::SimWindows& sim) {
  struct Count {
    int held;
    const char* what;
  };
  // Sets the order of the lines, which matters to a caller comparing two whole results.
  const Count counts[] = {
      {sim.registry.OpenKeyCount(), "registry key(s) left open"},
      {sim.system.OpenHandleCount(), "handle(s) left open"},
      {sim.system.OpenPidlCount(), "item id list(s) not freed"},
      {sim.gdi.OpenGdiObjectCount(), "GDI object(s) not deleted"},
      {sim.gdi.OpenDcCount(), "DC(s) not released"},
      {sim.gdi.OpenMemoryDcCount(), "memory DC(s) not deleted"},
      {sim.menus.OpenMenuCount(), "menu(s) not destroyed"},
      {static_cast<int>(sim.menus.TrayIcons().size()), "tray icon(s) not removed"},
      {static_cast<int>(sim.windows.HotKeys().size()), "hotkey(s) not unregistered"},
      {sim.input.OpenHookCount(), "low-level hook(s) not removed"},
  };
  std::vector<std::string> leaks;
  // Two open keys give "2 registry key(s) left open"; a zero count adds no line.
  for (const auto& c : counts)
    if (c.held != 0) leaks.push_back(std::to_string(c.held) + " " + c.what);
  return leaks;
}

}  // namespace support
