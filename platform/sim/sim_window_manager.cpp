// The window tree of the simulated Windows: finding, showing, placing and
// moving windows, the program's own windows and what the system says about
// the screen.
//
// Model, kept simple and exact so tests can assert sizes:
// - Non-client area: a sizeable border is SM_CXFRAME/SM_CYFRAME wide, a
//   caption-only border 3, WS_BORDER 1; a caption adds 19 (16 for tool
//   windows). A minimised window sits at (-32000, -32000).
// - Only windows with a procedure are invalidated; GetMessageA hands out one
//   WM_PAINT per invalidation, after the posted messages and WM_QUIT.
#include <algorithm>
#include <stdexcept>

#include "platform/sim/sim_geometry.h"
#include "platform/sim/sim_window_manager.h"

namespace sim {

namespace {

// The desktop's handle is fixed, not drawn from the counter. It is the value AddWindow's formula
// would give for a counter value of 4.
constexpr Hwnd kDesktopWindow = 0x10010;

// Serves both as the result text of GetWindowPlacement and as the argument text of
// SetWindowPlacement, so a saved and a restored placement read alike in the journal.
std::string PlacementText(const WindowPlacement& p) {
  return "{length " + Dec(p.length) + ", flags " + Hex(p.flags) + ", showCmd " + Dec(p.showCmd) +
         ", min " + Dec(p.ptMinPosition.x) + "," + Dec(p.ptMinPosition.y) + ", max " +
         Dec(p.ptMaxPosition.x) + "," + Dec(p.ptMaxPosition.y) + ", normal " +
         RectText(p.rcNormalPosition) + "}";
}

}  // namespace

// The desktop goes straight into windows_ and not into topLevel_, so HasWindow knows it while a
// search of the top-level windows does not come upon it.
WindowManager::WindowManager(Journal& journal, HandleCounter& handles)
    : journal_(journal), handles_(handles) {
  Window& desktop = windows_[kDesktopWindow];
  desktop.handle = kDesktopWindow;
  desktop.className = "#32769";
  // Windows Standard: 3-D objects in silver, selection in navy.
  sysColors = {{0, 0xC0C0C0},  {1, 0x808000},  {2, 0x800000},  {3, 0x808080},  {4, 0xC0C0C0},
               {5, 0xFFFFFF},  {6, 0x000000},  {7, 0x000000},  {8, 0x000000},  {9, 0xFFFFFF},
               {10, 0xC0C0C0}, {11, 0xC0C0C0}, {12, 0x808080}, {13, 0x800000}, {14, 0xFFFFFF},
               {15, 0xC0C0C0}, {16, 0x808080}, {17, 0x808080}, {18, 0x000000}, {19, 0xC0C0C0},
               {20, 0xFFFFFF}, {21, 0x000000}, {22, 0xC0C0C0}, {23, 0x000000}, {24, 0xE1FFFF},
               {26, 0xFF0000}, {27, 0xD08410}, {28, 0xB5B5B5}};
  // A negative lfHeight asks for a character height and not a cell height; 11 pixels is 8 points
  // at 96 dpi (8 * 96 / 72, rounded).
  menuFont.lfHeight = -11;
  menuFont.lfWeight = kFwNormal;
  menuFont.lfCharSet = kDefaultCharset;
  menuFont.lfFaceName = "Tahoma";
}

// Lets the geometry code read a metric without leaving a line in the journal. An index that is not
// in systemMetrics counts as 0, so a missing frame metric gives a sizeable window no frame at all.
int WindowManager::Metric(int index) const {
  auto it = systemMetrics.find(index);
  return it == systemMetrics.end() ? 0 : it->second;
}

// Values are in COLORREF order, blue in the high byte, so the 0x800000 at index 2 is navy. An
// index that is not in the table gives black.
DWord WindowManager::SysColor(int index) const {
  auto it = sysColors.find(index);
  return it == sysColors.end() ? 0 : it->second;
}

// There is one handler, and a second call replaces the first. Its bool is true when the window
// went through DestroyImpl to its end and false when it was merely removed.
void WindowManager::OnWindowGone(std::function<void(Hwnd, bool)> handler) {
  windowGone_ = std::move(handler);
}

// -------------------------------------------------------- the tree

std::vector<Hwnd>& WindowManager::Siblings(Hwnd parent) {
  // Parent 0 stands for the top level. Any other parent must exist, because at() throws on an
  // unknown handle where operator[] would quietly make a new window.
  return parent ? windows_.at(parent).children : topLevel_;
}

// Adds a window without a journal line, a message or a procedure. New top-level windows go to the
// front and children to the back, so topLevel_ runs from newest to oldest while children keep
// their order of creation. The searches depend on this order.
Hwnd WindowManager::AddWindow(const std::string& className, const std::string& title, Hwnd parent,
                              bool visible) {
  const Hwnd h = 0x10000 + (handles_.Next()) * 4;
  Window& w = windows_[h];
  w.handle = h;
  w.className = className;
  w.title = title;
  w.parent = parent;
  w.visible = visible;
  auto& sib = Siblings(parent);
  if (parent)
    sib.push_back(h);
  else
    sib.insert(sib.begin(), h);
  return h;
}

// Every handle comes from the counter, so the order of these calls decides the handle values; a
// new window belongs at the end. The tray is made after Progman and therefore stands before it in
// topLevel_. An iconCount of 0 or less leaves the list view empty.
ClassicShell WindowManager::AddClassicShell(int iconCount) {
  ClassicShell s{};
  s.progman = AddWindow("Progman", "Program Manager");
  s.defView = AddWindow("SHELLDLL_DefView", "", s.progman);
  s.listView = AddWindow("SysListView32", "", s.defView);
  for (int i = 0; i < iconCount; ++i) WindowOf(s.listView).items.push_back("Icon " + Dec(i + 1));
  s.trayWnd = AddWindow("Shell_TrayWnd", "");
  s.startButton = AddWindow("Button", "Start", s.trayWnd);
  s.trayNotify = AddWindow("TrayNotifyWnd", "", s.trayWnd);
  s.clock = AddWindow("TrayClockWClass", "12:00", s.trayNotify);
  s.rebar = AddWindow("ReBarWindow32", "", s.trayWnd);
  s.quickLaunch = AddWindow("ToolbarWindow32", "Quick Launch", s.rebar);
  s.taskSw = AddWindow("MSTaskSwWClass", "Running Applications", s.rebar);
  s.tabs = AddWindow("SysTabControl32", "Tasks", s.taskSw);
  // Made last, so the handles above stay as they were before it had one.
  s.trayIcons = AddWindow("ToolbarWindow32", "", s.trayNotify);
  return s;
}

Window& WindowManager::WindowOf(Hwnd hwnd) {
  auto it = windows_.find(hwnd);
  if (it == windows_.end()) throw std::out_of_range("no simulated window " + Hex(hwnd));
  return it->second;
}

const Window& WindowManager::WindowOf(Hwnd hwnd) const {
  // The cast is harmless because the other overload only looks the window up and changes nothing.
  return const_cast<WindowManager*>(this)->WindowOf(hwnd);
}

bool WindowManager::HasWindow(Hwnd hwnd) const { return windows_.count(hwnd) != 0; }

// Takes the window and its descendants away without sending WM_DESTROY, and the handler is told
// false for each of them.
void WindowManager::RemoveWindow(Hwnd hwnd) { RemoveImpl(hwnd, false); }

// Works from the bottom up: the children go first, while their parent is still there for Siblings
// to find.
void WindowManager::RemoveImpl(Hwnd hwnd, bool destroyed) {
  if (!HasWindow(hwnd)) return;
  // The loop runs over a copy, since each removed child erases itself from this very list.
  for (Hwnd child : std::vector<Hwnd>(windows_[hwnd].children)) RemoveImpl(child, false);
  auto& sib = Siblings(windows_[hwnd].parent);
  sib.erase(std::remove(sib.begin(), sib.end(), hwnd), sib.end());
  windows_.erase(hwnd);
  // A window's timers end with it.
  for (auto t = timers_.begin(); t != timers_.end();)
    t = t->first.first == hwnd ? timers_.erase(t) : std::next(t);
  // Called last, when the handle is already out of the tree and the timers are gone, so the
  // handler sees the finished state. Children are reported before their parent.
  if (windowGone_) windowGone_(hwnd, destroyed);
}

// -------------------------------------------------------- geometry

Rect WindowManager::Insets(const Window& w) const {
  int fx = 0, fy = 0;
  // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME together. Testing for either bit alone would
  // give a plain bordered window a caption.
  const bool caption = (w.style & kWsCaption) == kWsCaption;
  if (w.style & kWsThickFrame) {
    fx = Metric(kSmCxFrame);
    fy = Metric(kSmCyFrame);
  } else if (caption || (w.style & kWsDlgFrame)) {
    fx = fy = 3;
  } else if (w.style & kWsBorder) {
    fx = fy = 1;
  }
  // The caption adds to the top only. A caption without a sizeable frame gives insets of 3 left,
  // 22 top, 3 right and 3 bottom.
  const int cap = caption ? ((w.exStyle & kWsExToolWindow) ? 16 : 19) : 0;
  return Rect{fx, fy + cap, fx, fy};
}

Rect WindowManager::CurrentRect(const Window& w) const {
  // Minimised is tested first and so wins over maximised.
  if (w.iconic)
    return Rect{-32000, -32000, -32000 + Metric(kSmCxMinimized), -32000 + Metric(kSmCyMinimized)};
  if (w.maximized) {
    const Rect in = Insets(w);
    // The frame hangs over the screen's edges. The top uses in.bottom because in.top includes the
    // caption, which must stay on the screen. With a 1024x768 screen and a frame of 4 the result
    // is -4,-4 to 1028,772, and the client area of a captioned window is 1024x749.
    return Rect{-in.left, -in.bottom, Metric(kSmCxScreen) + in.right,
                Metric(kSmCyScreen) + in.bottom};
  }
  return w.normalRect;
}

// Measures w.rect and not normalRect, so whoever changes the state or the normal rectangle must
// refresh rect through CurrentRect first. A caption-only window of 300x200 has a client area of
// 294x175; one smaller than its borders gets 0 and not a negative size.
Rect WindowManager::ClientRectOf(const Window& w) const {
  if (w.iconic) return Rect{};
  const Rect in = Insets(w);
  return Rect{0, 0, std::max(0, w.rect.right - w.rect.left - in.left - in.right),
              std::max(0, w.rect.bottom - w.rect.top - in.top - in.bottom)};
}

// A child's rect is relative to its parent's client area, so each level adds the parent's screen
// position and its left and top insets. A child at 10,10 in a caption-only window at 100,50 lands
// at 113,82. Owners play no part here.
Rect WindowManager::ScreenRect(Hwnd hwnd) const {
  const Window& w = windows_.at(hwnd);
  if (!w.parent || !windows_.count(w.parent)) return w.rect;
  const Rect pr = ScreenRect(w.parent);
  const Rect in = Insets(windows_.at(w.parent));
  const int dx = pr.left + in.left, dy = pr.top + in.top;
  return Rect{w.rect.left + dx, w.rect.top + dy, w.rect.right + dx, w.rect.bottom + dy};
}

void WindowManager::Invalidate(Window& w, const Rect* rect, bool erase) {
  if (!w.proc) return;  // only the program's own windows paint
  const Rect client = ClientRectOf(w);
  // The rectangle is in client coordinates, and null means the whole client area. A minimised
  // window has an empty one, so it never gets a paint from here.
  const Rect r = rect ? Intersect(*rect, client) : client;
  if (Empty(r)) return;
  // Only one rectangle is kept, so two separate areas grow into one that spans both, and they
  // share a single pending paint.
  w.invalid = Union(w.invalid, r);
  w.paintPending = true;
  // Once asked for, erasing stays owed; a later call without erase does not cancel it.
  w.eraseOwed = w.eraseOwed || erase;
}

// --------------------------------------------- finding and showing

Hwnd WindowManager::FindWindowA(const OptStr& className, const OptStr& title) {
  // Record notes the call, and when it returns true the call ends at once with its failure value,
  // before the tree is looked at or changed. The other recorded calls begin the same way.
  if (journal_.Record("FindWindowA", Quote(className) + ", " + Quote(title))) return 0;
  Hwnd found = 0;
  for (Hwnd h : topLevel_) {
    const Window& w = windows_[h];
    // A criterion that is not given matches everything. Since topLevel_ starts with the newest
    // window, the newest match wins.
    if ((!className || SameText(w.className, *className)) && (!title || w.title == *title)) {
      found = h;
      break;
    }
  }
  journal_.SetResult(Hex(found));
  return found;
}

Hwnd WindowManager::FindWindowExA(Hwnd parent, Hwnd childAfter, const OptStr& className,
                                  const OptStr& title) {
  if (journal_.Record("FindWindowExA", Hex(parent) + ", " + Hex(childAfter) + ", " +
                                           Quote(className) + ", " + Quote(title)))
    return 0;
  Hwnd found = 0;
  if (parent == 0 || HasWindow(parent)) {
    const auto& sib = Siblings(parent);
    auto it = sib.begin();
    if (childAfter) {
      // The search goes on behind childAfter, so passing in the previous result walks through all
      // matches. If childAfter is not among these siblings the iterator stays at the end and the
      // result is 0.
      it = std::find(sib.begin(), sib.end(), childAfter);
      if (it != sib.end()) ++it;
    }
    for (; it != sib.end(); ++it) {
      const Window& w = windows_[*it];
      if ((!className || SameText(w.className, *className)) && (!title || w.title == *title)) {
        found = *it;
        break;
      }
    }
  }
  journal_.SetResult(Hex(found));
  return found;
}

bool WindowManager::IsWindowVisible(Hwnd hwnd) {
  if (journal_.Record("IsWindowVisible", Hex(hwnd))) return false;
  bool visible = HasWindow(hwnd);
  // A window counts as visible only if all its parents are too. Starting from HasWindow keeps
  // operator[] from creating an entry for an unknown handle.
  for (Hwnd h = hwnd; visible && h; h = windows_[h].parent) visible = windows_[h].visible;
  journal_.SetResult(Bool(visible));
  return visible;
}

Hwnd WindowManager::GetDesktopWindow() {
  if (journal_.Record("GetDesktopWindow", "")) return 0;
  return kDesktopWindow;
}

bool WindowManager::SetForegroundWindow(Hwnd hwnd) {
  if (journal_.Record("SetForegroundWindow", Hex(hwnd))) return false;
  // Only tells whether the window exists; neither the order of the windows nor any activation
  // state changes.
  return HasWindow(hwnd);
}

// The common path of ShowWindow, CreateWindowExA and SetWindowPlacement. The window's procedure
// runs inside each Deliver and may destroy the window, so every delivery is followed by a
// HasWindow check and a fresh lookup. The result is the visibility before the call, not success.
bool WindowManager::ShowImpl(Hwnd hwnd, int cmd, const Rect* normal) {
  Window& w = windows_.at(hwnd);
  const bool was = w.visible;
  const bool show = cmd != kSwHide;
  const bool wasIconic = w.iconic, wasMax = w.maximized;
  const Rect oldClient = ClientRectOf(w);
  if (show != was) {
    // Sent only when visibility really changes, and before the flag is set, so the procedure still
    // finds the old state.
    Deliver(hwnd, kWmShowWindow, show ? 1 : 0, 0);
    if (!HasWindow(hwnd)) return was;
  }
  Window& v = windows_.at(hwnd);
  // Set before rect is computed, so a new position and a new state take effect together and cause
  // at most one WM_SIZE.
  if (normal) v.normalRect = *normal;
  switch (cmd) {
    case kSwShowNormal:
    case kSwShowNoActivate:
    case kSwShowDefault:
      v.iconic = v.maximized = false;
      break;
    case kSwRestore:
      // Restoring goes back one step: a minimised window returns to what it was before, maximised
      // or normal, and only a further restore makes a maximised one normal.
      if (v.iconic) {
        v.iconic = false;
        v.maximized = v.restoreToMaximized;
      } else {
        v.maximized = false;
      }
      break;
    case kSwShowMinimized:
    case kSwMinimize:
    case kSwShowMinNoActive:
      // Minimising clears maximized, so a second minimise without this test would store false and
      // a later restore would lose the maximised state.
      if (!v.iconic) v.restoreToMaximized = v.maximized;
      v.iconic = true;
      v.maximized = false;
      break;
    case kSwMaximize:
      v.iconic = false;
      v.maximized = true;
      break;
    default:
      break;  // SW_HIDE, SW_SHOW, SW_SHOWNA: the state stays
  }
  v.visible = show;
  v.rect = CurrentRect(v);
  const Rect client = ClientRectOf(v);
  const bool stateChanged = v.iconic != wasIconic || v.maximized != wasMax;
  // Compares client sizes, so hiding a window or only moving it sends no WM_SIZE. A minimised
  // window reports 0 by 0.
  const bool sized = client.right != oldClient.right || client.bottom != oldClient.bottom;
  if (stateChanged || sized) {
    const DWord type = v.iconic ? kSizeMinimized : v.maximized ? kSizeMaximized : kSizeRestored;
    Deliver(hwnd, kWmSize, type, MakeLParam(client.right, client.bottom));
    if (!HasWindow(hwnd)) return was;
  }
  Window& after = windows_.at(hwnd);
  // A window that was already visible and changed neither state nor size keeps its contents and is
  // not painted again.
  if (after.visible && (!was || stateChanged || sized)) Invalidate(after, nullptr, true);
  return was;
}

bool WindowManager::ShowWindow(Hwnd hwnd, int cmd) {
  if (journal_.Record("ShowWindow", Hex(hwnd) + ", " + Dec(cmd))) return false;
  // The line is remembered because the window's procedure may record further calls during
  // ShowImpl, after which the last line would no longer be this one.
  const size_t line = journal_.LastLine();
  if (!HasWindow(hwnd)) {
    journal_.SetResult("0");
    return false;
  }
  const bool was = ShowImpl(hwnd, cmd);
  journal_.SetResult(line, was ? "1" : "0");
  return was;
}

bool WindowManager::SetWindowTextA(Hwnd hwnd, const std::string& text) {
  if (journal_.Record("SetWindowTextA", Hex(hwnd) + ", " + Quote(text))) return false;
  if (!HasWindow(hwnd)) {
    journal_.SetResult("FALSE");
    return false;
  }
  windows_[hwnd].title = text;
  return true;
}

// ------------------------------------------- the program's windows

Hwnd WindowManager::CreateWindowExA(DWord exStyle, const std::string& className,
                                    const std::string& title, DWord style, int x, int y, int width,
                                    int height, Hwnd parent, WindowProc proc) {
  if (journal_.Record("CreateWindowExA", Hex(exStyle) + ", " + Quote(className) + ", " +
                                             Quote(title) + ", " + Hex(style) + ", " + Dec(x) +
                                             ", " + Dec(y) + ", " + Dec(width) + ", " +
                                             Dec(height) + ", " + Hex(parent)))
    return 0;
  const size_t line = journal_.LastLine();
  const bool child = (style & kWsChild) != 0;
  // A child needs a parent, while for other windows the parent is optional; a handle that is given
  // must exist in both cases.
  if ((parent && !HasWindow(parent)) || (child && !parent)) {
    journal_.SetResult(line, "0");
    return 0;
  }
  // A default x overrides y as well, and a default width overrides the height. On a 1024x768
  // screen the default size is 768x576.
  if (x == kCwUseDefault) x = y = 0;
  if (width == kCwUseDefault) {
    width = Metric(kSmCxScreen) * 3 / 4;
    height = Metric(kSmCyScreen) * 3 / 4;
  }
  // Only a child enters the parent's list. For any other window the given parent becomes the
  // owner, which matters in DestroyImpl and not for position or visibility.
  const Hwnd h = AddWindow(className, title, child ? parent : 0, false);
  Window& w = windows_[h];
  // Visibility is kept in w.visible, so the style bit is dropped here; the test further down reads
  // the style argument instead.
  w.style = style & ~kWsVisible;
  w.exStyle = exStyle;
  w.owner = child ? 0 : parent;
  w.normalRect = Rect{x, y, x + width, y + height};
  w.rect = w.normalRect;
  w.proc = std::move(proc);
  w.processId = kProgramProcessId;
  journal_.SetResult(line, Hex(h));
  // The window is already in the tree with its procedure and rectangle, so WM_CREATE can use its
  // handle. A result of -1 refuses the window, which is then destroyed in full, WM_DESTROY
  // included.
  if (Deliver(h, kWmCreate, 0, 0) == -1) {
    DestroyImpl(h);
    journal_.SetResult(line, "0 (WM_CREATE refused)");
    return 0;
  }
  if (!HasWindow(h)) return 0;
  const Rect c = ClientRectOf(windows_[h]);
  // The first WM_SIZE comes while the window is still hidden. Showing it afterwards changes
  // neither state nor size, so ShowImpl does not send a second one unless the procedure altered
  // the window meanwhile.
  Deliver(h, kWmSize, kSizeRestored, MakeLParam(c.right, c.bottom));
  if (HasWindow(h) && (style & kWsVisible)) ShowImpl(h, kSwShow);
  return HasWindow(h) ? h : 0;
}

void WindowManager::DestroyImpl(Hwnd hwnd) {
  // destroying_ stops the recursion when a procedure calls DestroyWindow on its own window while
  // handling WM_DESTROY.
  if (!HasWindow(hwnd) || destroying_.count(hwnd)) return;
  destroying_.insert(hwnd);
  // Owned windows are collected first, because destroying them changes topLevel_ under the loop.
  std::vector<Hwnd> owned;
  for (Hwnd h : topLevel_)
    if (windows_[h].owner == hwnd) owned.push_back(h);
  for (Hwnd h : owned) DestroyImpl(h);
  // The window hears WM_DESTROY while its children still exist; they get theirs afterwards.
  Deliver(hwnd, kWmDestroy, 0, 0);
  if (HasWindow(hwnd)) {
    for (Hwnd c : std::vector<Hwnd>(windows_[hwnd].children)) DestroyImpl(c);
    // Also removes a child that DestroyImpl skipped because its own destruction is still under
    // way.
    RemoveImpl(hwnd, true);
  }
  destroying_.erase(hwnd);
}

bool WindowManager::DestroyWindow(Hwnd hwnd) {
  if (journal_.Record("DestroyWindow", Hex(hwnd))) return false;
  if (!HasWindow(hwnd)) {
    journal_.SetResult("FALSE");
    return false;
  }
  DestroyImpl(hwnd);
  return true;
}

// ------------------------------------------------------- placement

bool WindowManager::GetWindowPlacement(Hwnd hwnd, WindowPlacement* p) {
  if (journal_.Record("GetWindowPlacement", Hex(hwnd))) return false;
  if (!HasWindow(hwnd)) {
    journal_.SetResult("FALSE");
    return false;
  }
  const Window& w = windows_[hwnd];
  // A hidden window reports SW_SHOWNORMAL, as on Windows.
  p->flags = (w.iconic && w.restoreToMaximized) ? kWpfRestoreToMaximized : 0;
  // SW_SHOWMAXIMIZED and SW_MAXIMIZE are the same number, so a placement saved here maximises the
  // window again when SetWindowPlacement hands it to ShowImpl.
  p->showCmd = w.iconic ? kSwShowMinimized : w.maximized ? kSwShowMaximized : kSwShowNormal;
  p->ptMinPosition = w.minPosition;
  p->ptMaxPosition = w.maxPosition;
  // The rectangle to restore to, even while the window is minimised or maximised and its current
  // one differs.
  p->rcNormalPosition = w.normalRect;
  journal_.SetResult(PlacementText(*p));
  return true;
}

bool WindowManager::SetWindowPlacement(Hwnd hwnd, const WindowPlacement& p) {
  if (journal_.Record("SetWindowPlacement", Hex(hwnd) + ", " + PlacementText(p))) return false;
  if (!HasWindow(hwnd)) {
    journal_.SetResult("FALSE");
    return false;
  }
  Window& w = windows_[hwnd];
  // Both positions are only kept for GetWindowPlacement to return; CurrentRect does not use them.
  w.minPosition = p.ptMinPosition;
  w.maxPosition = p.ptMaxPosition;
  // Must be set before ShowImpl, which reads it when showCmd is SW_RESTORE.
  w.restoreToMaximized = (p.flags & kWpfRestoreToMaximized) != 0;
  ShowImpl(hwnd, static_cast<int>(p.showCmd), &p.rcNormalPosition);
  return true;
}

bool WindowManager::IsIconic(Hwnd hwnd) {
  if (journal_.Record("IsIconic", Hex(hwnd))) return false;
  const bool r = HasWindow(hwnd) && windows_[hwnd].iconic;
  journal_.SetResult(Bool(r));
  return r;
}

bool WindowManager::GetClientRect(Hwnd hwnd, Rect* rect) {
  if (journal_.Record("GetClientRect", Hex(hwnd))) return false;
  if (!HasWindow(hwnd)) {
    journal_.SetResult("FALSE");
    return false;
  }
  *rect = ClientRectOf(windows_[hwnd]);
  journal_.SetResult(RectText(*rect));
  return true;
}

bool WindowManager::GetWindowRect(Hwnd hwnd, Rect* rect) {
  if (journal_.Record("GetWindowRect", Hex(hwnd))) return false;
  if (!HasWindow(hwnd)) {
    journal_.SetResult("FALSE");
    return false;
  }
  *rect = ScreenRect(hwnd);
  journal_.SetResult(RectText(*rect));
  return true;
}

bool WindowManager::AdjustWindowRectEx(Rect* rect, DWord style, bool menu, DWord exStyle) {
  if (journal_.Record("AdjustWindowRectEx", RectText(*rect) + ", " + Hex(style) + ", " +
                                                Bool(menu) + ", " + Hex(exStyle)))
    return false;
  // A throwaway window carries the styles, so the borders follow the same rules as those of a real
  // one. For a caption-only style, 0,0 to 294,175 becomes -3,-22 to 297,178, the reverse of
  // ClientRectOf.
  Window probe;
  probe.style = style;
  probe.exStyle = exStyle;
  const Rect in = Insets(probe);
  rect->left -= in.left;
  // Insets knows nothing of menus, so the menu bar's 19 is added here.
  rect->top -= in.top + (menu ? 19 : 0);
  rect->right += in.right;
  rect->bottom += in.bottom;
  journal_.SetResult(RectText(*rect));
  return true;
}

bool WindowManager::MoveWindow(Hwnd hwnd, int x, int y, int width, int height, bool repaint) {
  if (journal_.Record("MoveWindow", Hex(hwnd) + ", " + Dec(x) + ", " + Dec(y) + ", " + Dec(width) +
                                        ", " + Dec(height) + ", " + Bool(repaint)))
    return false;
  if (!HasWindow(hwnd)) {
    journal_.SetResult("FALSE");
    return false;
  }
  Window& w = windows_[hwnd];
  const Rect oldClient = ClientRectOf(w);
  // A minimised or maximised window keeps its place; the move is where it
  // will be restored to.
  w.normalRect = Rect{x, y, x + width, y + height};
  w.rect = CurrentRect(w);
  const Rect client = ClientRectOf(w);
  // Moving without resizing sends nothing, and neither does moving a minimised window, whose
  // client area stays empty.
  if (client.right != oldClient.right || client.bottom != oldClient.bottom) {
    Deliver(hwnd, kWmSize,
            w.iconic      ? kSizeMinimized
            : w.maximized ? kSizeMaximized
                          : kSizeRestored,
            MakeLParam(client.right, client.bottom));
  }
  // The procedure may have destroyed the window during WM_SIZE, so it is looked up again.
  if (repaint && HasWindow(hwnd) && windows_[hwnd].visible)
    Invalidate(windows_[hwnd], nullptr, true);
  return true;
}

bool WindowManager::InvalidateRect(Hwnd hwnd, const Rect* rect, bool erase) {
  if (journal_.Record("InvalidateRect",
                      Hex(hwnd) + ", " + (rect ? RectText(*rect) : "NULL") + ", " + Bool(erase)))
    return false;
  if (hwnd == 0) return true;  // the whole screen: nothing of the program's
  if (!HasWindow(hwnd)) {
    journal_.SetResult("FALSE");
    return false;
  }
  // For a window without a procedure nothing is marked, yet the call still succeeds.
  Invalidate(windows_[hwnd], rect, erase);
  return true;
}

// ------------------------------------------------------ the screen

bool WindowManager::GetCursorPos(Point* point) {
  if (journal_.Record("GetCursorPos", "")) return false;
  *point = cursorPos;
  journal_.SetResult(Dec(point->x) + "," + Dec(point->y));
  return true;
}

int WindowManager::GetSystemMetrics(int index) {
  if (journal_.Record("GetSystemMetrics", Dec(index))) return 0;
  const int v = Metric(index);
  journal_.SetResult(Dec(v));
  return v;
}

DWord WindowManager::GetSysColor(int index) {
  if (journal_.Record("GetSysColor", Dec(index))) return 0;
  const DWord c = SysColor(index);
  journal_.SetResult(Hex(c));
  return c;
}

}  // namespace sim
