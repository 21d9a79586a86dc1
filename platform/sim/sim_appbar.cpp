// The simulated shell's appbar messages: the taskbar's state, and the work
// area each monitor is left with.
#include "platform/sim/sim_system.h"

namespace sim {

namespace {

std::string MessageName(DWord message) {
  switch (message) {
    case kAbmGetState:
      return "ABM_GETSTATE";
    case kAbmSetState:
      return "ABM_SETSTATE";
  }
  return Hex(message);
}

}  // namespace

Rect System::WorkArea(std::size_t monitor) const {
  const Monitor& m = monitors.at(monitor);
  Rect area = m.screen;
  if (appBarState & kAbsAutoHide) return area;
  // The strip lies along one edge: the side it touches moves in.
  const Rect& s = m.strip;
  if (s.left <= area.left && s.right >= area.right) {
    if (s.top <= area.top) area.top = s.bottom;
    else area.bottom = s.top;
  } else if (s.top <= area.top && s.bottom >= area.bottom) {
    if (s.left <= area.left) area.left = s.right;
    else area.right = s.left;
  }
  return area;
}

std::uint64_t System::SHAppBarMessage(DWord message, AppBarData* data) {
  const AppBarData given = data ? *data : AppBarData{};
  if (journal_.Record("SHAppBarMessage",
                      MessageName(message) + ", " + Hex(given.hWnd) + ", " + Hex(given.lParam)))
    return 0;
  std::uint64_t result = 0;
  if (message == kAbmGetState) {
    result = appBarState;
  } else if (message == kAbmSetState && data) {
    // Only the two bits the shell knows.
    appBarState = static_cast<DWord>(given.lParam) & (kAbsAutoHide | kAbsAlwaysOnTop);
    result = 1;
  }
  journal_.SetResult(Hex(result));
  return result;
}

}  // namespace sim
