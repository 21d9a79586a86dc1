/*
 * Plays the user's side of the system: input messages go through the installed hooks, and queries
 * about time, hooks and screen positions are answered from planted state. UserInput stamps the
 * last-input tick and moves the cursor before calling the hooks, so their procedures already see
 * the new state. Point lookups combine the rectangles given to Place with the window manager's
 * parents and visibility. The API calls report to the journal first, and a true result from Record
 * ends them with their failure value.
 */
#include "platform/sim/sim_input.h"

namespace sim {

namespace {
bool Contains(const Rect& r, Point p) {
  // Right and bottom edges are outside, so rectangles that share an edge never both claim a point,
  // and an empty one holds none.
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}
bool IsMouseMessage(DWord message) { return message >= kWmMouseMove && message <= kWmMouseHWheel; }
}  // namespace

Input::Input(Journal& journal, HandleCounter& handles, WindowManager& windows)
    : journal_(journal), handles_(handles), windows_(windows) {
  // The system's own double-click rectangle, as Windows sets it by default.
  windows_.systemMetrics.emplace(kSmCxDoubleClk, 4);
  // emplace leaves a metric that was set before this constructor ran as it is.
  windows_.systemMetrics.emplace(kSmCyDoubleClk, 4);
}

void Input::UserInput(DWord message) { UserInput(message, windows_.cursorPos); }

void Input::UserInput(DWord message, Point point) {
  lastInput = tick;
  const bool mouse = IsMouseMessage(message);
  if (mouse) windows_.cursorPos = point;
  const LowLevelInput input{message, mouse ? point : Point{}, tick};
  // A copy: a procedure may unhook.
  const auto hooks = hooks_;
  // The copy also fixes who hears this input: a hook removed by an earlier procedure is still
  // called, and one added meanwhile waits for the next input.
  for (const auto& [handle, hook] : hooks)
    if (hook.live && hook.id == (mouse ? kWhMouseLl : kWhKeyboardLl)) hook.proc(input);
}

void Input::DropHooks() {
  for (auto& [handle, hook] : hooks_) hook.live = false;
}

int Input::LiveHookCount(int hookId) const {
  int n = 0;
  for (const auto& [handle, hook] : hooks_) n += hook.live && hook.id == hookId;
  return n;
}

void Input::Place(Hwnd hwnd, const Rect& screen) { placed_.push_back({hwnd, screen}); }

bool Input::Shown(Hwnd hwnd) const {
  // HasWindow must pass before WindowOf is read, and an ancestor that no longer exists hides the
  // window too.
  for (Hwnd h = hwnd; h; h = windows_.WindowOf(h).parent)
    if (!windows_.HasWindow(h) || !windows_.WindowOf(h).visible) return false;
  return true;
}

bool Input::GetLastInputInfo(DWord* tickOut) {
  if (journal_.Record("GetLastInputInfo", "")) return false;
  if (tickOut) *tickOut = lastInput;
  journal_.SetResult(Dec(lastInput));
  return true;
}

DWord Input::GetTickCount() {
  if (journal_.Record("GetTickCount", "")) return 0;
  journal_.SetResult(Dec(tick));
  return tick;
}

Handle Input::SetWindowsHookExA(int hookId, LowLevelHookProc proc) {
  if (journal_.Record("SetWindowsHookExA", Dec(hookId))) return 0;
  if (hookId != kWhMouseLl && hookId != kWhKeyboardLl) {
    journal_.SetResult("NULL");
    return 0;
  }
  const Handle handle = handles_.Next();
  hooks_[handle] = Hook{hookId, std::move(proc), true};
  journal_.SetResult(Hex(handle));
  return handle;
}

bool Input::UnhookWindowsHookEx(Handle hook) {
  if (journal_.Record("UnhookWindowsHookEx", Hex(hook))) return false;
  const auto it = hooks_.find(hook);
  const bool live = it != hooks_.end() && it->second.live;
  // A dropped hook is erased as well, though the call reports failure for it, so it leaves
  // OpenHookCount.
  if (it != hooks_.end()) hooks_.erase(it);
  if (!live) journal_.SetResult("FALSE " + Dec(kErrorInvalidHookHandle));
  return live;
}

DWord Input::GetDoubleClickTime() {
  if (journal_.Record("GetDoubleClickTime", "")) return 0;
  return doubleClickTime;
}

Hwnd Input::WindowFromPoint(Point point) {
  if (journal_.Record("WindowFromPoint", Dec(point.x) + ", " + Dec(point.y))) return 0;
  // Goes from the last placed down; a hidden window is skipped, so the point falls through to the
  // one beneath.
  for (auto it = placed_.rbegin(); it != placed_.rend(); ++it) {
    if (!Contains(it->second, point) || !Shown(it->first)) continue;
    journal_.SetResult(Hex(it->first));
    return it->first;
  }
  return 0;
}

Hwnd Input::GetParent(Hwnd hwnd) {
  if (journal_.Record("GetParent", Hex(hwnd))) return 0;
  return windows_.HasWindow(hwnd) ? windows_.WindowOf(hwnd).parent : 0;
}

bool Input::ScreenToClient(Hwnd hwnd, Point* point) {
  if (journal_.Record("ScreenToClient", Hex(hwnd))) return false;
  if (!windows_.HasWindow(hwnd)) return false;
  for (const auto& [placed, rect] : placed_) {
    if (placed != hwnd) continue;
    // With a window placed at left 100, top 50, screen point (130, 70) becomes (30, 20).
    point->x -= rect.left;
    point->y -= rect.top;
  }
  return true;
}

int Input::ListViewHitTest(Hwnd listView, Point clientPoint) {
  if (journal_.Record("ListViewHitTest",
                      Hex(listView) + ", " + Dec(clientPoint.x) + ", " + Dec(clientPoint.y)))
    return -1;
  const auto it = listViewItems.find(listView);
  int item = -1;
  // The loop ends at the first hit, so where items overlap the lower index wins.
  if (it != listViewItems.end() && windows_.HasWindow(listView))
    for (size_t i = 0; i < it->second.size() && item < 0; ++i)
      if (Contains(it->second[i], clientPoint)) item = static_cast<int>(i);
  journal_.SetResult(Dec(item));
  return item;
}

bool Input::GetScreenSaverRunning(bool* running) {
  if (journal_.Record("GetScreenSaverRunning", "")) return false;
  if (running) *running = screenSaverRunning;
  journal_.SetResult(Bool(screenSaverRunning));
  return true;
}

}  // namespace sim
