// The user-interface half of the simulated Windows: the program's own
// windows and their message queue, painting on rasters, menus, the tray icon
// and the colour dialog.
//
// Model, kept simple and exact so tests can assert pixels and sizes:
// - Non-client area: a sizeable border is SM_CXFRAME/SM_CYFRAME wide, a
//   caption-only border 3, WS_BORDER 1; a caption adds 19 (16 for tool
//   windows). A minimised window sits at (-32000, -32000).
// - Only windows with a procedure are invalidated; GetMessageA hands out one
//   WM_PAINT per invalidation, after the posted messages and WM_QUIT.
// - Text is not rasterised: a character is 7 pixels wide and a line as high
//   as |lfHeight| (16 for the DC's default font).
// - Menus, laid out as Wine does it: owner-drawn items get their measured
//   height; other items are 19 high (separators 9). Every item is as wide as
//   the widest measured width + menuItemExtraWidth (other items count 7
//   pixels per character + 20). The items are stacked from (3, 3) inside a
//   3-pixel border. The DC's clip box is the whole menu window, as on
//   Windows, where the border is not part of the client area (Wine clips to
//   the items' area instead). Nothing paints the menu's background.
#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "platform/sim/sim_windows.h"

namespace sim {

namespace {

constexpr DWord kClrInvalid = 0xFFFFFFFF;  // CLR_INVALID: a colour call failed

std::string Dec(std::int64_t v) { return std::to_string(v); }
std::string Bool(bool b) { return b ? "TRUE" : "FALSE"; }
std::string Hx(std::uint64_t v) { return SimWindows::Hex(v); }
std::string LpHex(LParam l) { return Hx(static_cast<std::uint64_t>(l)); }

// Rectangles are half-open: right and bottom lie just outside. {5,5,5,9} is therefore empty, and
// so is one whose edges are reversed.
bool Empty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

// Overlap of two rectangles. {0,0,10,10} and {8,8,20,20} give {8,8,10,10}. Rectangles that merely
// touch or lie apart give all zeros, so no caller has to deal with reversed edges.
Rect Intersect(const Rect& a, const Rect& b) {
  Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  if (Empty(r)) return Rect{};
  return r;
}

// Smallest rectangle around both: {10,10,20,20} and {30,5,40,8} give {10,5,40,20}. An empty
// operand is ignored. Without that, the zero rectangle of a window with nothing invalid would
// stretch the first invalidation to the origin.
Rect Union(const Rect& a, const Rect& b) {
  if (Empty(a)) return b;
  if (Empty(b)) return a;
  return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

// Packs two 16-bit values as WM_SIZE and WM_INITMENUPOPUP expect them: (300, 200) gives
// 0x00C8012C. Both halves are masked, so a negative low value cannot spill into the high half.
LParam MakeLParam(int lo, int hi) {
  return static_cast<LParam>((static_cast<DWord>(hi & 0xFFFF) << 16) | (lo & 0xFFFF));
}

// Counts UTF-8 characters by skipping continuation bytes, those of the form 10xxxxxx. An accented
// letter stored as C3 A9 counts as one, so the text widths built on this do not grow with the
// encoding.
int CharCount(const std::string& utf8) {
  int n = 0;
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

std::string MsgText(const Msg& m) {
  return Hx(m.hwnd) + ", " + Hx(m.message) + ", " + Hx(m.wParam) + ", " + LpHex(m.lParam);
}

std::string LogFontText(const LogFont& f) {
  return "{height " + Dec(f.lfHeight) + ", width " + Dec(f.lfWidth) + ", escapement " +
         Dec(f.lfEscapement) + ", orientation " + Dec(f.lfOrientation) + ", weight " +
         Dec(f.lfWeight) + ", italic " + Dec(f.lfItalic) + ", underline " + Dec(f.lfUnderline) +
         ", strikeout " + Dec(f.lfStrikeOut) + ", charset " + Dec(f.lfCharSet) + ", outprecision " +
         Dec(f.lfOutPrecision) + ", clipprecision " + Dec(f.lfClipPrecision) + ", quality " +
         Dec(f.lfQuality) + ", pitchandfamily " + Dec(f.lfPitchAndFamily) + ", face \"" +
         f.lfFaceName + "\"}";
}

std::string PlacementText(const WindowPlacement& p) {
  return "{length " + Dec(p.length) + ", flags " + Hx(p.flags) + ", showCmd " + Dec(p.showCmd) +
         ", min " + Dec(p.ptMinPosition.x) + "," + Dec(p.ptMinPosition.y) + ", max " +
         Dec(p.ptMaxPosition.x) + "," + Dec(p.ptMaxPosition.y) + ", normal " +
         SimWindows::RectText(p.rcNormalPosition) + "}";
}

std::string NotifyText(const NotifyIconData& d) {
  return "{hwnd " + Hx(d.hwnd) + ", uID " + Dec(d.uID) + ", uFlags " + Hx(d.uFlags) +
         ", uCallbackMessage " + Hx(d.uCallbackMessage) + ", hIcon " + Hx(d.hIcon) + ", szTip \"" +
         d.szTip + "\"}";
}

// Gives the journal a readable name; an unknown message falls back to its hex value rather than
// failing.
std::string NimName(DWord message) {
  switch (message) {
    case kNimAdd:
      return "NIM_ADD";
    case kNimModify:
      return "NIM_MODIFY";
    case kNimDelete:
      return "NIM_DELETE";
    default:
      return Hx(message);
  }
}

}  // namespace

std::string SimWindows::RectText(const Rect& r) {
  return "{" + Dec(r.left) + "," + Dec(r.top) + "," + Dec(r.right) + "," + Dec(r.bottom) + "}";
}

// Loads the default colours and menu font and creates the stock objects. NewDc copies the three
// stock handles into each DC, so this has to run before the first DC is made. Colours have blue in
// the high byte, which is why navy is 0x800000.
void SimWindows::InitUi() {
  // Windows Standard: 3-D objects in silver, selection in navy.
  sysColors = {{0, 0xC0C0C0},  {1, 0x808000},  {2, 0x800000},  {3, 0x808080},  {4, 0xC0C0C0},
               {5, 0xFFFFFF},  {6, 0x000000},  {7, 0x000000},  {8, 0x000000},  {9, 0xFFFFFF},
               {10, 0xC0C0C0}, {11, 0xC0C0C0}, {12, 0x808080}, {13, 0x800000}, {14, 0xFFFFFF},
               {15, 0xC0C0C0}, {16, 0x808080}, {17, 0x808080}, {18, 0x000000}, {19, 0xC0C0C0},
               {20, 0xFFFFFF}, {21, 0x000000}, {22, 0xC0C0C0}, {23, 0x000000}, {24, 0xE1FFFF},
               {26, 0xFF0000}, {27, 0xD08410}, {28, 0xB5B5B5}};
  // A negative height asks for a character height instead of a cell height. TextSize takes the
  // absolute value, so text in this font measures 11 high.
  menuFont.lfHeight = -11;
  menuFont.lfWeight = kFwNormal;
  menuFont.lfCharSet = kDefaultCharset;
  menuFont.lfFaceName = "Tahoma";

  GdiObject font;
  font.kind = GdiKind::Font;
  // The stock flag keeps an object out of OpenGdiObjectCount and makes DeleteObject report success
  // without removing it.
  font.stock = true;
  font.font.lfHeight = 16;
  font.font.lfWeight = kFwBold;
  font.font.lfFaceName = "System";
  stockFont_ = NewGdi(font);
  GdiObject brush;
  brush.kind = GdiKind::Brush;
  brush.stock = true;
  brush.color = 0xFFFFFF;
  stockBrush_ = NewGdi(brush);
  GdiObject pen;
  pen.kind = GdiKind::Pen;
  pen.stock = true;
  pen.color = 0;
  stockPen_ = NewGdi(pen);
}

// Reads a metric without journalling it, so the geometry code can use it freely. An index that was
// not configured gives 0, the value GetSystemMetrics then returns too.
int SimWindows::Metric(int index) const {
  auto it = systemMetrics.find(index);
  return it == systemMetrics.end() ? 0 : it->second;
}

// ---------------------------------------------------------------- geometry

Rect SimWindows::Insets(const Window& w) const {
  // The result is four border widths, not a rectangle. A caption without a sizing border gives
  // {3,22,3,3}, and as a tool window {3,19,3,3}.
  int fx = 0, fy = 0;
  // WS_CAPTION is made of the WS_BORDER and WS_DLGFRAME bits, so the whole mask has to match.
  // Testing for any bit would give a caption to a window that merely has a border.
  const bool caption = (w.style & kWsCaption) == kWsCaption;
  // The sizing border is tested first because it replaces the thinner ones: a sizeable window with
  // a caption takes its frame from the metrics, not the 3 pixels below.
  if (w.style & kWsThickFrame) {
    fx = Metric(kSmCxFrame);
    fy = Metric(kSmCyFrame);
  } else if (caption || (w.style & kWsDlgFrame)) {
    fx = fy = 3;
  } else if (w.style & kWsBorder) {
    fx = fy = 1;
  }
  const int cap = caption ? ((w.exStyle & kWsExToolWindow) ? 16 : 19) : 0;
  return Rect{fx, fy + cap, fx, fy};
}

Rect SimWindows::CurrentRect(const Window& w) const {
  // Minimised is tested before maximised, and both leave normalRect alone, so restoring brings
  // back the old place.
  if (w.iconic)
    return Rect{-32000, -32000, -32000 + Metric(kSmCxMinimized), -32000 + Metric(kSmCyMinimized)};
  if (w.maximized) {
    const Rect in = Insets(w);
    // The frame hangs over the screen edges, so the client area is as wide as the screen. The top
    // uses the bottom inset because that one holds no caption height. With a 4-pixel frame, a
    // caption and a 1024x768 screen this is {-4,-4,1028,772}, and the client area is 1024x749.
    return Rect{-in.left, -in.bottom, Metric(kSmCxScreen) + in.right,
                Metric(kSmCyScreen) + in.bottom};
  }
  return w.normalRect;
}

Rect SimWindows::ClientRectOf(const Window& w) const {
  if (w.iconic) return Rect{};
  const Rect in = Insets(w);
  return Rect{0, 0, std::max(0, w.rect.right - w.rect.left - in.left - in.right),
              std::max(0, w.rect.bottom - w.rect.top - in.top - in.bottom)};
}

// A child's rectangle is relative to its parent's client area, so the offsets are added up
// recursively. A parent at (100,50) with insets {3,22,3,3} puts a child at (10,10) on screen at
// (113,82). An unknown handle throws from at().
Rect SimWindows::ScreenRect(Hwnd hwnd) const {
  const Window& w = windows_.at(hwnd);
  if (!w.parent || !windows_.count(w.parent)) return w.rect;
  const Rect pr = ScreenRect(w.parent);
  const Rect in = Insets(windows_.at(w.parent));
  const int dx = pr.left + in.left, dy = pr.top + in.top;
  return Rect{w.rect.left + dx, w.rect.top + dy, w.rect.right + dx, w.rect.bottom + dy};
}

// Adds to the window's pending update area; a null rect stands for the whole client area.
// Visibility is not checked here: NextMessage holds the WM_PAINT back until the window can be
// seen.
void SimWindows::Invalidate(Window& w, const Rect* rect, bool erase) {
  if (!w.proc) return;  // only the program's own windows paint
  const Rect client = ClientRectOf(w);
  const Rect r = rect ? Intersect(*rect, client) : client;
  if (Empty(r)) return;
  w.invalid = Union(w.invalid, r);
  w.paintPending = true;
  // An owed erase sticks: a later call with erase false does not cancel it. BeginPaint and the
  // default WM_PAINT handling clear it.
  w.eraseOwed = w.eraseOwed || erase;
}

// Calls a window procedure directly, without journalling. A missing window or one without a
// procedure yields 0. The procedure may destroy windows, so callers must check HasWindow and look
// the window up again afterwards.
LResult SimWindows::Deliver(Hwnd hwnd, DWord msg, WParam wParam, LParam lParam) {
  auto it = windows_.find(hwnd);
  if (it == windows_.end() || !it->second.proc) return 0;
  WindowProc proc = it->second.proc;  // the call may replace or destroy it
  return proc(hwnd, msg, wParam, lParam);
}

// ---------------------------------------------------------------- windows

Hwnd SimWindows::CreateWindowExA(DWord exStyle, const std::string& className,
                                 const std::string& title, DWord style, int x, int y, int width,
                                 int height, Hwnd parent, WindowProc proc) {
  // When Record returns true the call ends with its failure value before any state has changed.
  // Most of the API methods here open with this same check.
  if (Record("CreateWindowExA", Hx(exStyle) + ", " + Quote(className) + ", " + Quote(title) + ", " +
                                    Hx(style) + ", " + Dec(x) + ", " + Dec(y) + ", " + Dec(width) +
                                    ", " + Dec(height) + ", " + Hx(parent)))
    return 0;
  // Keep the index of this call's journal entry. The window procedure runs before the call ends
  // and may journal calls of its own, so the result is written by index, not to the newest entry.
  const size_t line = journal_.size() - 1;
  const bool child = (style & kWsChild) != 0;
  // A parent that is given must exist, and a child cannot do without one.
  if ((parent && !HasWindow(parent)) || (child && !parent)) {
    journal_[line].result = "0";
    return 0;
  }
  // A default x makes the given y meaningless, and a default width does the same to the height. On
  // a 1024x768 screen the default window is 768x576 at the origin.
  if (x == kCwUseDefault) x = y = 0;
  if (width == kCwUseDefault) {
    width = Metric(kSmCxScreen) * 3 / 4;
    height = Metric(kSmCyScreen) * 3 / 4;
  }
  const Hwnd h = AddWindow(className, title, child ? parent : 0, false);
  Window& w = windows_[h];
  // The window starts hidden even if WS_VISIBLE was asked for. It is shown at the end through
  // ShowImpl, so the procedure sees WM_CREATE, then WM_SIZE, then WM_SHOWWINDOW.
  w.style = style & ~kWsVisible;
  w.exStyle = exStyle;
  // For a top-level window the parent argument names its owner. It does not affect coordinates,
  // but DestroyImpl takes owned windows down with their owner.
  w.owner = child ? 0 : parent;
  w.normalRect = Rect{x, y, x + width, y + height};
  w.rect = w.normalRect;
  w.proc = std::move(proc);
  w.processId = kProgramProcessId;
  // The handle is journalled before WM_CREATE runs; a refusal overwrites it below.
  journal_[line].result = Hx(h);
  // A procedure returning -1 from WM_CREATE vetoes the window. It is still torn down the normal
  // way, so it also receives WM_DESTROY.
  if (Deliver(h, kWmCreate, 0, 0) == -1) {
    DestroyImpl(h);
    journal_[line].result = "0 (WM_CREATE refused)";
    return 0;
  }
  // The procedure may have destroyed the window while handling WM_CREATE. The reference w must not
  // be used after that call, hence the fresh lookup below.
  if (!HasWindow(h)) return 0;
  const Rect c = ClientRectOf(windows_[h]);
  Deliver(h, kWmSize, kSizeRestored, MakeLParam(c.right, c.bottom));
  if (HasWindow(h) && (style & kWsVisible)) ShowImpl(h, kSwShow);
  return HasWindow(h) ? h : 0;
}

// Tears a window down in a fixed order: owned windows, WM_DESTROY to the window itself, its
// children, its DCs, and last its entry. During its own WM_DESTROY the window and its children
// therefore still exist.
void SimWindows::DestroyImpl(Hwnd hwnd) {
  // The destroying_ set stops recursion: a procedure that calls DestroyWindow on the same handle
  // from WM_DESTROY gets no second round.
  if (!HasWindow(hwnd) || destroying_.count(hwnd)) return;
  destroying_.insert(hwnd);
  // Owned windows are collected first because destroying them changes the list being walked.
  std::vector<Hwnd> owned;
  for (Hwnd h : topLevel_)
    if (windows_[h].owner == hwnd) owned.push_back(h);
  for (Hwnd h : owned) DestroyImpl(h);
  Deliver(hwnd, kWmDestroy, 0, 0);
  if (HasWindow(hwnd)) {
    // Walks a copy, so the loop holds even if removing a child edits the parent's list.
    for (Hwnd c : std::vector<Hwnd>(windows_[hwnd].children)) DestroyImpl(c);
    // DCs the program did not give back die with the window. They stay in the map marked as
    // released: drawing calls reject them, while Pixel and Picture can still read them.
    for (auto& [h, dc] : dcs_)
      if (dc.window == hwnd && dc.counted) dc.released = true;
    RemoveWindow(hwnd);
  }
  destroying_.erase(hwnd);
}

bool SimWindows::DestroyWindow(Hwnd hwnd) {
  if (Record("DestroyWindow", Hx(hwnd))) return false;
  if (!HasWindow(hwnd)) {
    SetResult("FALSE");
    return false;
  }
  DestroyImpl(hwnd);
  return true;
}

LResult SimWindows::DefWindowProcA(Hwnd hwnd, DWord msg, WParam wParam, LParam lParam) {
  if (Record("DefWindowProcA",
             Hx(hwnd) + ", " + Hx(msg) + ", " + Hx(wParam) + ", " + LpHex(lParam)))
    return 0;
  const size_t line = journal_.size() - 1;
  LResult r = 0;
  if (HasWindow(hwnd)) {
    switch (msg) {
      // The default answer to WM_CLOSE is destruction. A program that wants to stay open handles
      // the message and does not pass it on.
      case kWmClose:
        DestroyImpl(hwnd);
        break;
      case kWmQueryEndSession:
        // A result of 1 agrees to the end of the session.
        r = 1;
        break;
      case kWmSysCommand:
        // Windows uses the low four bits of this wParam itself, so they are masked off before
        // comparing: 0xF023 counts as 0xF020.
        switch (wParam & 0xFFF0) {
          case kScMinimize:
            ShowImpl(hwnd, kSwMinimize);
            break;
          case kScMaximize:
            ShowImpl(hwnd, kSwMaximize);
            break;
          case kScRestore:
            ShowImpl(hwnd, kSwRestore);
            break;
          case kScClose:
            // Closing goes through WM_CLOSE instead of straight to DestroyImpl, so the program's
            // own handler can hide or keep the window.
            Deliver(hwnd, kWmClose, 0, 0);
            break;
          default:
            break;
        }
        break;
      case kWmPaint: {
        // An unhandled WM_PAINT validates the window. If the area stayed, the next invalidation
        // would be merged with it and the paint rectangle would come out too large.
        Window& w = windows_[hwnd];
        w.invalid = Rect{};
        w.paintPending = w.eraseOwed = false;
        break;
      }
      default:
        break;
    }
  }
  journal_[line].result = Dec(r);
  return r;
}

// Shared core of showing, hiding, minimising, maximising and restoring; returns whether the window
// was visible before. WM_SHOWWINDOW is sent when visibility changes, WM_SIZE when the state or
// client size changes. The window is looked up again after each message, since its procedure may
// have destroyed it.
bool SimWindows::ShowImpl(Hwnd hwnd, int cmd, const Rect* normal) {
  Window& w = windows_.at(hwnd);
  const bool was = w.visible;
  const bool show = cmd != kSwHide;
  const bool wasIconic = w.iconic, wasMax = w.maximized;
  // The old client size must be taken before anything changes; it is what decides below whether
  // WM_SIZE is due.
  const Rect oldClient = ClientRectOf(w);
  if (show != was) {
    Deliver(hwnd, kWmShowWindow, show ? 1 : 0, 0);
    if (!HasWindow(hwnd)) return was;
  }
  Window& v = windows_.at(hwnd);
  // A new normal rectangle from SetWindowPlacement goes in before CurrentRect runs, so a change of
  // size and of state together cause a single WM_SIZE.
  if (normal) v.normalRect = *normal;
  switch (cmd) {
    case kSwShowNormal:
    case kSwShowNoActivate:
    case kSwShowDefault:
      v.iconic = v.maximized = false;
      break;
    case kSwRestore:
      // Restoring a minimised window returns it to what it was before. Maximised, then minimised,
      // then restored gives maximised again; a second restore gives the normal size.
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
      // Remembered only on the way into the minimised state. Maximized is already false by the
      // time a second minimise arrives, so saving it again would lose the state to return to.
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
  // Refresh the rectangle after the flags, since CurrentRect reads them and ClientRectOf reads the
  // rectangle.
  v.rect = CurrentRect(v);
  const Rect client = ClientRectOf(v);
  const bool stateChanged = v.iconic != wasIconic || v.maximized != wasMax;
  const bool sized = client.right != oldClient.right || client.bottom != oldClient.bottom;
  if (stateChanged || sized) {
    const DWord type = v.iconic ? kSizeMinimized : v.maximized ? kSizeMaximized : kSizeRestored;
    // A minimised window reports a size of 0 by 0 here, because its client area is empty.
    Deliver(hwnd, kWmSize, type, MakeLParam(client.right, client.bottom));
    if (!HasWindow(hwnd)) return was;
  }
  Window& after = windows_.at(hwnd);
  // Any newly shown, resized or restored window owes a full repaint with erase. Showing an already
  // visible, unchanged window causes none.
  if (after.visible && (!was || stateChanged || sized)) Invalidate(after, nullptr, true);
  return was;
}

bool SimWindows::ShowWindow(Hwnd hwnd, int cmd) {
  if (Record("ShowWindow", Hx(hwnd) + ", " + Dec(cmd))) return false;
  const size_t line = journal_.size() - 1;
  if (!HasWindow(hwnd)) {
    SetResult("0");
    return false;
  }
  const bool was = ShowImpl(hwnd, cmd);
  journal_[line].result = was ? "1" : "0";
  return was;
}

bool SimWindows::SetWindowTextA(Hwnd hwnd, const std::string& text) {
  if (Record("SetWindowTextA", Hx(hwnd) + ", " + Quote(text))) return false;
  if (!HasWindow(hwnd)) {
    SetResult("FALSE");
    return false;
  }
  windows_[hwnd].title = text;
  return true;
}

bool SimWindows::GetWindowPlacement(Hwnd hwnd, WindowPlacement* p) {
  if (Record("GetWindowPlacement", Hx(hwnd))) return false;
  if (!HasWindow(hwnd)) {
    SetResult("FALSE");
    return false;
  }
  // The normal rectangle is reported even while the window is minimised or maximised, so a program
  // can save it and later pass it to SetWindowPlacement.
  const Window& w = windows_[hwnd];
  // A hidden window reports SW_SHOWNORMAL, as on Windows.
  p->flags = (w.iconic && w.restoreToMaximized) ? kWpfRestoreToMaximized : 0;
  p->showCmd = w.iconic ? kSwShowMinimized : w.maximized ? kSwShowMaximized : kSwShowNormal;
  p->ptMinPosition = w.minPosition;
  p->ptMaxPosition = w.maxPosition;
  p->rcNormalPosition = w.normalRect;
  SetResult(PlacementText(*p));
  return true;
}

bool SimWindows::SetWindowPlacement(Hwnd hwnd, const WindowPlacement& p) {
  if (Record("SetWindowPlacement", Hx(hwnd) + ", " + PlacementText(p))) return false;
  if (!HasWindow(hwnd)) {
    SetResult("FALSE");
    return false;
  }
  Window& w = windows_[hwnd];
  w.minPosition = p.ptMinPosition;
  w.maxPosition = p.ptMaxPosition;
  w.restoreToMaximized = (p.flags & kWpfRestoreToMaximized) != 0;
  // The rest is done by ShowImpl, so the program gets the same messages as from ShowWindow, and
  // SW_HIDE in showCmd hides the window.
  ShowImpl(hwnd, static_cast<int>(p.showCmd), &p.rcNormalPosition);
  return true;
}

bool SimWindows::IsIconic(Hwnd hwnd) {
  if (Record("IsIconic", Hx(hwnd))) return false;
  const bool r = HasWindow(hwnd) && windows_[hwnd].iconic;
  SetResult(Bool(r));
  return r;
}

bool SimWindows::GetClientRect(Hwnd hwnd, Rect* rect) {
  if (Record("GetClientRect", Hx(hwnd))) return false;
  if (!HasWindow(hwnd)) {
    SetResult("FALSE");
    return false;
  }
  *rect = ClientRectOf(windows_[hwnd]);
  SetResult(RectText(*rect));
  return true;
}

bool SimWindows::GetWindowRect(Hwnd hwnd, Rect* rect) {
  if (Record("GetWindowRect", Hx(hwnd))) return false;
  if (!HasWindow(hwnd)) {
    SetResult("FALSE");
    return false;
  }
  *rect = ScreenRect(hwnd);
  SetResult(RectText(*rect));
  return true;
}

bool SimWindows::AdjustWindowRectEx(Rect* rect, DWord style, bool menu, DWord exStyle) {
  if (Record("AdjustWindowRectEx",
             RectText(*rect) + ", " + Hx(style) + ", " + Bool(menu) + ", " + Hx(exStyle)))
    return false;
  // A temporary window that carries nothing but the two styles lets Insets do the sum, so this
  // call and the real windows agree about border sizes.
  Window probe;
  probe.style = style;
  probe.exStyle = exStyle;
  const Rect in = Insets(probe);
  rect->left -= in.left;
  // Turns a wanted client rectangle into the window rectangle around it. With a caption and no
  // sizing border {0,0,200,100} becomes {-3,-22,203,103}; a menu bar adds another 19 and moves the
  // top to -41.
  rect->top -= in.top + (menu ? 19 : 0);
  rect->right += in.right;
  rect->bottom += in.bottom;
  SetResult(RectText(*rect));
  return true;
}

bool SimWindows::MoveWindow(Hwnd hwnd, int x, int y, int width, int height, bool repaint) {
  if (Record("MoveWindow", Hx(hwnd) + ", " + Dec(x) + ", " + Dec(y) + ", " + Dec(width) + ", " +
                               Dec(height) + ", " + Bool(repaint)))
    return false;
  if (!HasWindow(hwnd)) {
    SetResult("FALSE");
    return false;
  }
  Window& w = windows_[hwnd];
  const Rect oldClient = ClientRectOf(w);
  // A minimised or maximised window keeps its place; the move is where it
  // will be restored to.
  w.normalRect = Rect{x, y, x + width, y + height};
  w.rect = CurrentRect(w);
  const Rect client = ClientRectOf(w);
  // WM_SIZE depends on the client size, so a pure move sends none. Neither does moving a minimised
  // or maximised window, whose current rectangle does not follow normalRect.
  if (client.right != oldClient.right || client.bottom != oldClient.bottom) {
    Deliver(hwnd, kWmSize,
            w.iconic      ? kSizeMinimized
            : w.maximized ? kSizeMaximized
                          : kSizeRestored,
            MakeLParam(client.right, client.bottom));
  }
  // The WM_SIZE handler may have destroyed or hidden the window, so both are checked afresh.
  if (repaint && HasWindow(hwnd) && windows_[hwnd].visible)
    Invalidate(windows_[hwnd], nullptr, true);
  return true;
}

bool SimWindows::InvalidateRect(Hwnd hwnd, const Rect* rect, bool erase) {
  if (Record("InvalidateRect",
             Hx(hwnd) + ", " + (rect ? RectText(*rect) : "NULL") + ", " + Bool(erase)))
    return false;
  if (hwnd == 0) return true;  // the whole screen: nothing of the program's
  if (!HasWindow(hwnd)) {
    SetResult("FALSE");
    return false;
  }
  Invalidate(windows_[hwnd], rect, erase);
  return true;
}

bool SimWindows::GetCursorPos(Point* point) {
  if (Record("GetCursorPos", "")) return false;
  *point = cursorPos;
  SetResult(Dec(point->x) + "," + Dec(point->y));
  return true;
}

int SimWindows::GetSystemMetrics(int index) {
  if (Record("GetSystemMetrics", Dec(index))) return 0;
  const int v = Metric(index);
  SetResult(Dec(v));
  return v;
}

DWord SimWindows::GetSysColor(int index) {
  if (Record("GetSysColor", Dec(index))) return 0;
  auto it = sysColors.find(index);
  const DWord c = it == sysColors.end() ? 0 : it->second;
  SetResult(Hx(c));
  return c;
}

// ---------------------------------------------------------------- message queue

bool SimWindows::PostMessageA(Hwnd hwnd, DWord msg, WParam wParam, LParam lParam) {
  if (Record("PostMessageA", Hx(hwnd) + ", " + Hx(msg) + ", " + Hx(wParam) + ", " + LpHex(lParam)))
    return false;
  // The handle is not checked here. A message whose window is gone by the time it is dispatched
  // simply ends in Deliver with 0.
  posted_.push_back(PostedMessage{hwnd, msg, wParam, lParam});
  return true;
}

// Takes the next message off the queue for both GetMessageA and PeekMessageA; fn is the name to
// journal. Posted messages go first in order of arrival, then WM_QUIT, then a paint. False means
// there was nothing to hand out or Record ended the call.
bool SimWindows::NextMessage(Msg* msg, const char* fn) {
  if (Record(fn, "")) return false;
  if (!posted_.empty()) {
    const PostedMessage p = posted_.front();
    posted_.pop_front();
    *msg = Msg{p.hwnd, p.msg, p.wParam, p.lParam};
  } else if (quitPosted_) {
    // The flag is cleared as the message leaves, so one PostQuitMessage yields one WM_QUIT.
    quitPosted_ = false;
    *msg = Msg{0, kWmQuit, static_cast<WParam>(quitCode_), 0};
  } else {
    Hwnd paint = 0;
    for (auto& [h, w] : windows_) {
      if (!w.paintPending) continue;
      bool visible = true;
      // Walks up from the window through its parents; a single hidden ancestor is enough to hold
      // the paint back. Its paintPending stays set, so the WM_PAINT arrives once everything above
      // it is shown.
      for (Hwnd a = h; visible && a; a = windows_.count(a) ? windows_[a].parent : 0)
        visible = windows_.count(a) && windows_[a].visible;
      if (visible) {
        paint = h;
        break;
      }
    }
    if (!paint) {
      SetResult("empty");
      return false;
    }
    // The update area itself stays in w.invalid, because BeginPaint still needs it for the clip
    // and the paint rectangle.
    windows_[paint].paintPending = false;  // one WM_PAINT per invalidation
    *msg = Msg{paint, kWmPaint, 0, 0};
  }
  SetResult(MsgText(*msg));
  return true;
}

bool SimWindows::GetMessageA(Msg* msg) {
  // False means WM_QUIT, as on Windows, and here also an empty queue. The message is filled in
  // either way, so a loop that reads it after the end sees WM_QUIT with code 0.
  if (!NextMessage(msg, "GetMessageA")) {
    *msg = Msg{0, kWmQuit, 0, 0};  // an idle queue ends a host test's loop
    return false;
  }
  return msg->message != kWmQuit;
}

// Removes the message it returns. Unlike GetMessageA it returns true for WM_QUIT too, so the
// caller has to look at the message number.
bool SimWindows::PeekMessageA(Msg* msg) { return NextMessage(msg, "PeekMessageA"); }

void SimWindows::DispatchMessageA(const Msg& msg) {
  Record("DispatchMessageA", MsgText(msg));
  const size_t line = journal_.size() - 1;
  // The procedure may make many journalled calls of its own; the index saved above keeps the
  // result on the dispatch entry.
  const LResult r = Deliver(msg.hwnd, msg.message, msg.wParam, msg.lParam);
  journal_[line].result = Dec(r);
}

void SimWindows::PostQuitMessage(int exitCode) {
  Record("PostQuitMessage", Dec(exitCode));
  // Quitting is a flag, not a queue entry. Messages posted before or even after this call are
  // therefore handed out before WM_QUIT.
  quitPosted_ = true;
  quitCode_ = exitCode;
}

// Runs the queue until it is idle and returns how many messages were dispatched. Paints that
// become due on the way are included, and a procedure that invalidates on each paint would keep
// the loop going.
int SimWindows::PumpMessages() {
  int n = 0;
  for (;;) {
    // The test has to come before GetMessageA, which would use up the WM_QUIT. Paints still
    // pending at that point are left as well.
    if (posted_.empty() && quitPosted_) break;  // WM_QUIT stays for the program's loop
    Msg m;
    if (!GetMessageA(&m)) break;
    DispatchMessageA(m);
    ++n;
  }
  return n;
}

// ---------------------------------------------------------------- DCs and rasters

Handle SimWindows::NewGdi(GdiObject object) {
  // Handles are a base plus four times a counter shared with DCs and menus: counter 5 gives
  // 0x6D000014. They stay far from the values 1 to 31, which BrushColor reads as system colours.
  const Handle h = 0x6D000000 + (nextUiHandle_++) * 4;
  gdi_[h] = std::move(object);
  return h;
}

// Creates a DC with the stock objects selected and the clip set to the whole raster. Counted marks
// DCs the program must give back; menu and test DCs are not counted.
Hdc SimWindows::NewDc(std::shared_ptr<Raster> raster, Hwnd window, bool counted) {
  const Hdc h = 0xDC000000 + (nextUiHandle_++) * 4;
  Dc& dc = dcs_[h];
  dc.state.font = stockFont_;
  dc.state.brush = stockBrush_;
  dc.state.pen = stockPen_;
  // The size has to be read before the next statement moves the raster pointer away.
  dc.state.clip = Rect{0, 0, raster->width, raster->height};
  dc.raster = std::move(raster);
  dc.window = window;
  dc.counted = counted;
  return h;
}

// Finds a DC the program may still use. Released ones remain in the map so their pixels can be
// examined, but they give null here, and the API calls then fail.
SimWindows::Dc* SimWindows::LiveDc(Hdc dc) {
  auto it = dcs_.find(dc);
  return it == dcs_.end() || it->second.released ? nullptr : &it->second;
}

std::shared_ptr<Raster> SimWindows::SurfaceOf(Hwnd hwnd) {
  // Returns the raster all DCs of a window share, so painting from one WM_PAINT is still there for
  // the next. Handle 0 stands for the screen.
  Rect client;
  if (hwnd == 0)
    client = Rect{0, 0, Metric(kSmCxScreen), Metric(kSmCyScreen)};
  else
    client = ClientRectOf(windows_.at(hwnd));
  auto& s = surfaces_[hwnd];
  // The surface is replaced only when the client size has changed. DCs opened earlier keep the old
  // raster through their shared pointer and no longer paint on the new one.
  if (s && s->width == client.right && s->height == client.bottom) return s;
  auto fresh = std::make_shared<Raster>();
  fresh->width = client.right;
  fresh->height = client.bottom;
  fresh->px.assign(static_cast<size_t>(fresh->width) * fresh->height, kUnpainted);
  if (s) {  // a resized window keeps what was painted where it still fits
    for (int y = 0; y < std::min(s->height, fresh->height); ++y)
      for (int x = 0; x < std::min(s->width, fresh->width); ++x)
        fresh->px[static_cast<size_t>(y) * fresh->width + x] =
            s->px[static_cast<size_t>(y) * s->width + x];
  }
  s = fresh;
  return s;
}

Hdc SimWindows::CreateTestDC(int width, int height) {
  auto r = std::make_shared<Raster>();
  r->width = width;
  r->height = height;
  r->px.assign(static_cast<size_t>(width) * height, kUnpainted);
  // Belongs to no window and is not counted, so ReleaseDC refuses it and OpenDcCount does not see
  // it.
  return NewDc(r, 0, false);
}

// Looks in the map directly instead of through LiveDc, so a test can read a DC after EndPaint or
// ReleaseDC. A bad handle or coordinate throws, so a test cannot mistake it for a colour.
DWord SimWindows::Pixel(Hdc dc, int x, int y) const {
  auto it = dcs_.find(dc);
  if (it == dcs_.end()) throw std::out_of_range("no simulated DC " + Hex(dc));
  const Raster& r = *it->second.raster;
  if (x < 0 || y < 0 || x >= r.width || y >= r.height)
    throw std::out_of_range("pixel " + Dec(x) + "," + Dec(y) + " outside the DC");
  return r.px[static_cast<size_t>(y) * r.width + x];
}

Pixels SimWindows::Picture(Hdc dc) const {
  auto it = dcs_.find(dc);
  if (it == dcs_.end()) throw std::out_of_range("no simulated DC " + Hex(dc));
  const Raster& r = *it->second.raster;
  return Pixels{r.width, r.height, r.px};
}

Pixels SimWindows::WindowPicture(Hwnd hwnd) const {
  // A stored surface is returned at the size it had when a DC was last requested. A window that
  // never had a DC gives a picture of its client size filled with kUnpainted, and nothing is
  // created.
  auto it = surfaces_.find(hwnd);
  if (it != surfaces_.end()) return Pixels{it->second->width, it->second->height, it->second->px};
  const Rect c = ClientRectOf(windows_.at(hwnd));
  return Pixels{c.right, c.bottom,
                std::vector<DWord>(static_cast<size_t>(c.right) * c.bottom, kUnpainted)};
}

// Counts DCs from GetDC and BeginPaint that were never given back; a test can expect 0 after a
// complete paint.
int SimWindows::OpenDcCount() const {
  int n = 0;
  for (const auto& [h, dc] : dcs_)
    if (dc.counted && !dc.released) ++n;
  return n;
}

const GdiObject* SimWindows::GdiObjectOf(Handle object) const {
  auto it = gdi_.find(object);
  return it == gdi_.end() ? nullptr : &it->second;
}

// Counts fonts, brushes, pens and all other objects, icons included, that are not stock, so a rise
// over a run shows a leak.
int SimWindows::OpenGdiObjectCount() const {
  int n = 0;
  for (const auto& [h, o] : gdi_)
    if (!o.stock) ++n;
  return n;
}

int SimWindows::OpenGdiObjectCount(GdiKind kind) const {
  int n = 0;
  for (const auto& [h, o] : gdi_)
    if (!o.stock && o.kind == kind) ++n;
  return n;
}

void SimWindows::Plot(Dc& dc, int x, int y, DWord color) {
  const Rect& c = dc.state.clip;
  Raster& r = *dc.raster;
  if (x < c.left || x >= c.right || y < c.top || y >= c.bottom) return;
  // The clip alone is not enough. BeginPaint sets it from an area invalidated earlier, and if the
  // window has shrunk since, the clip can reach past the raster.
  if (x < 0 || y < 0 || x >= r.width || y >= r.height) return;
  // The top byte is dropped, so a painted pixel holds nothing but its three colour components.
  r.px[static_cast<size_t>(y) * r.width + x] = color & 0x00FFFFFF;
}

void SimWindows::Fill(Dc& dc, const Rect& rect, DWord color) {
  // Clipping before the loop keeps a huge rectangle cheap: no more pixels are visited than the
  // clip holds.
  const Rect r = Intersect(rect, dc.state.clip);
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) Plot(dc, x, y, color);
}

std::optional<DWord> SimWindows::BrushColor(Handle brush) const {
  // Brush 16 is thus system colour 15, silver by default. An unlisted colour paints black, while a
  // handle that is no brush gives no value and makes FillRect fail.
  if (brush >= 1 && brush <= 31) {  // (HBRUSH)(COLOR_xxx + 1)
    auto it = sysColors.find(static_cast<int>(brush) - 1);
    return it == sysColors.end() ? 0 : it->second;
  }
  auto it = gdi_.find(brush);
  if (it == gdi_.end() || it->second.kind != GdiKind::Brush) return std::nullopt;
  return it->second.color;
}

// Four characters in the default menu font measure 28x11. A missing font or a height of 0 falls
// back to 16. The width ignores the font, so layout results do not depend on installed fonts.
Size SimWindows::TextSize(const Dc& dc, const std::string& text) const {
  const GdiObject* f = GdiObjectOf(dc.state.font);
  const int h = f && f->font.lfHeight ? std::abs(f->font.lfHeight) : 16;
  return Size{7 * CharCount(text), h};
}

Hdc SimWindows::BeginPaint(Hwnd hwnd, Rect* paintRect) {
  if (Record("BeginPaint", Hx(hwnd))) return 0;
  const size_t line = journal_.size() - 1;
  if (!HasWindow(hwnd)) {
    SetResult("0");
    return 0;
  }
  // The surface is fetched at the current client size, so a resize since the last paint is taken
  // over here.
  const Hdc dc = NewDc(SurfaceOf(hwnd), hwnd, true);
  Window& w = windows_[hwnd];
  // The update state is saved and cleared before WM_ERASEBKGND goes out. An invalidation made by
  // that handler therefore counts as new and brings another WM_PAINT.
  const Rect update = w.invalid;  // empty when nothing was invalidated
  const bool erase = w.eraseOwed;
  w.invalid = Rect{};
  w.paintPending = w.eraseOwed = false;
  w.paintDc = dc;
  // Painting is limited to the update area. With nothing invalidated the clip is empty and drawing
  // leaves no pixels.
  dcs_[dc].state.clip = update;
  if (paintRect) *paintRect = update;
  journal_[line].result = Hx(dc) + " " + RectText(update);
  // Sent last, when the DC is clipped and registered, since the handler paints on it. The DC
  // travels in wParam.
  if (erase) Deliver(hwnd, kWmEraseBkgnd, dc, 0);
  return dc;
}

void SimWindows::EndPaint(Hwnd hwnd) {
  Record("EndPaint", Hx(hwnd));
  if (!HasWindow(hwnd)) return;
  Window& w = windows_[hwnd];
  // The DC is found through the window, where BeginPaint left it. A second EndPaint does nothing,
  // because paintDc is then 0.
  if (w.paintDc && dcs_.count(w.paintDc)) dcs_[w.paintDc].released = true;
  w.paintDc = 0;
}

Hdc SimWindows::GetDC(Hwnd hwnd) {
  if (Record("GetDC", Hx(hwnd))) return 0;
  if (hwnd && !HasWindow(hwnd)) {
    SetResult("0");
    return 0;
  }
  // Unlike a BeginPaint DC this one is clipped to the whole client area and leaves the update area
  // pending. Handle 0 gives the whole screen.
  const Hdc dc = NewDc(SurfaceOf(hwnd), hwnd, true);
  SetResult(Hx(dc));
  return dc;
}

int SimWindows::ReleaseDC(Hwnd hwnd, Hdc dc) {
  if (Record("ReleaseDC", Hx(hwnd) + ", " + Hx(dc))) return 0;
  Dc* d = LiveDc(dc);
  // The DC must be live, counted and belong to the given window. A second release, or one with the
  // wrong window, returns 0 and leaves the count unchanged.
  if (!d || !d->counted || d->window != hwnd) {
    SetResult("0");
    return 0;
  }
  d->released = true;
  SetResult("1");
  return 1;
}

int SimWindows::GetDeviceCaps(Hdc dc, int index) {
  if (Record("GetDeviceCaps", Hx(dc) + ", " + Dec(index))) return 0;
  int v = 0;
  switch (index) {
    case kLogPixelsX:
    case kLogPixelsY:
      v = logPixelsY;
      break;
    case kHorzRes:
      v = Metric(kSmCxScreen);
      break;
    case kVertRes:
      v = Metric(kSmCyScreen);
      break;
    case kBitsPixel:
      v = 32;
      break;
    default:
      break;
  }
  SetResult(Dec(v));
  return v;
}

Hwnd SimWindows::WindowFromDC(Hdc dc) {
  if (Record("WindowFromDC", Hx(dc))) return 0;
  const Dc* d = LiveDc(dc);
  const Hwnd h = d ? d->window : 0;
  SetResult(Hx(h));
  return h;
}

int SimWindows::GetClipBox(Hdc dc, Rect* rect) {
  if (Record("GetClipBox", Hx(dc))) return 0;
  Dc* d = LiveDc(dc);
  if (!d) {
    SetResult("0");
    return 0;
  }
  *rect = Intersect(d->state.clip, Rect{0, 0, d->raster->width, d->raster->height});
  const int r = Empty(*rect) ? kNullRegion : kSimpleRegion;
  SetResult(Dec(r) + " " + RectText(*rect));
  return r;
}

Handle SimWindows::CreateFontIndirectA(const LogFont& font) {
  if (Record("CreateFontIndirectA", LogFontText(font))) return 0;
  GdiObject o;
  o.kind = GdiKind::Font;
  o.font = font;
  const Handle h = NewGdi(o);
  SetResult(Hx(h));
  return h;
}

Handle SimWindows::CreateSolidBrush(DWord color) {
  if (Record("CreateSolidBrush", Hx(color))) return 0;
  GdiObject o;
  o.kind = GdiKind::Brush;
  o.color = color;
  const Handle h = NewGdi(o);
  SetResult(Hx(h));
  return h;
}

Handle SimWindows::CreatePen(int style, int width, DWord color) {
  if (Record("CreatePen", Dec(style) + ", " + Dec(width) + ", " + Hx(color))) return 0;
  GdiObject o;
  o.kind = GdiKind::Pen;
  o.penStyle = style;
  o.penWidth = width;
  o.color = color;
  const Handle h = NewGdi(o);
  SetResult(Hx(h));
  return h;
}

Handle SimWindows::SelectObject(Hdc dc, Handle object) {
  if (Record("SelectObject", Hx(dc) + ", " + Hx(object))) return 0;
  Dc* d = LiveDc(dc);
  auto it = gdi_.find(object);
  // Icons cannot be selected. Bitmaps take a separate path because they do not fit one of the
  // three slots below.
  if (!d || it == gdi_.end() || it->second.kind == GdiKind::Icon) {
    SetResult("0");
    return 0;
  }
  if (it->second.kind == GdiKind::Bitmap) return SelectBitmap(dc, object);
  // The kind picks the slot to replace. The former handle is returned so that the program can
  // select it back, which it must do before DeleteObject will accept the new object.
  Handle* slot = it->second.kind == GdiKind::Font    ? &d->state.font
                 : it->second.kind == GdiKind::Brush ? &d->state.brush
                                                     : &d->state.pen;
  const Handle old = *slot;
  *slot = object;
  SetResult(Hx(old));
  return old;
}

bool SimWindows::DeleteObject(Handle object) {
  if (Record("DeleteObject", Hx(object))) return false;
  auto it = gdi_.find(object);
  if (it == gdi_.end() || it->second.kind == GdiKind::Icon) {
    SetResult("FALSE");
    return false;
  }
  if (it->second.stock) return true;
  if (const Hdc into = SelectedInto(object)) {
    SetResult("FALSE (selected into " + Hx(into) + ")");
    return false;
  }
  // Deleting an object still selected into a DC is the classic leak: refuse,
  // so the count shows it.
  for (const auto& [h, dc] : dcs_) {
    // A released DC no longer holds on to its objects, so a font left selected in it can be
    // deleted.
    if (dc.released) continue;
    const DcState& s = dc.state;
    if (s.font == object || s.brush == object || s.pen == object) {
      SetResult("FALSE (selected into " + Hx(h) + ")");
      return false;
    }
  }
  gdi_.erase(it);
  return true;
}

int SimWindows::FillRect(Hdc dc, const Rect& rect, Handle brush) {
  if (Record("FillRect", Hx(dc) + ", " + RectText(rect) + ", " + Hx(brush))) return 0;
  Dc* d = LiveDc(dc);
  const auto color = BrushColor(brush);
  if (!d || !color) {
    SetResult("0");
    return 0;
  }
  // Right and bottom are not painted: {0,0,2,2} covers four pixels. The DC's clip applies as well.
  Fill(*d, rect, *color);
  SetResult("1");
  return 1;
}

bool SimWindows::MoveToEx(Hdc dc, int x, int y) {
  if (Record("MoveToEx", Hx(dc) + ", " + Dec(x) + ", " + Dec(y))) return false;
  Dc* d = LiveDc(dc);
  if (!d) return false;
  d->state.pos = Point{x, y};
  return true;
}

bool SimWindows::LineTo(Hdc dc, int x, int y) {
  if (Record("LineTo", Hx(dc) + ", " + Dec(x) + ", " + Dec(y))) return false;
  Dc* d = LiveDc(dc);
  if (!d) return false;
  const GdiObject* pen = GdiObjectOf(d->state.pen);
  // A null pen paints nothing but still moves the current position at the end. A pen width of 0
  // draws one pixel wide.
  if (pen && pen->penStyle != kPsNull) {
    const int w = std::max(1, pen->penWidth);
    int x0 = d->state.pos.x, y0 = d->state.pos.y;
    const int dx = std::abs(x - x0), sx = x0 < x ? 1 : -1;
    const int dy = -std::abs(y - y0), sy = y0 < y ? 1 : -1;
    // Bresenham's algorithm: err tracks the distance from the ideal line, with dy kept negative.
    // From (0,0) to (3,1) err starts at 2 and the pixels are (0,0), (1,0) and (2,1); the loop
    // stops on reaching (3,1).
    int err = dx + dy;
    while (x0 != x || y0 != y) {  // the end point is not painted
      // Wide pens stamp a square at each step. Width 3 covers offsets -1 to 1, while width 2
      // covers 0 and 1, so an even width leans right and down.
      for (int i = 0; i < w; ++i)
        for (int j = 0; j < w; ++j)
          Plot(*d, x0 - (w - 1) / 2 + i, y0 - (w - 1) / 2 + j, pen->color);
      const int e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x0 += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y0 += sy;
      }
    }
  }
  d->state.pos = Point{x, y};
  return true;
}

int SimWindows::SetBkMode(Hdc dc, int mode) {
  if (Record("SetBkMode", Hx(dc) + ", " + Dec(mode))) return 0;
  Dc* d = LiveDc(dc);
  if (!d) return 0;
  const int old = d->state.bkMode;
  d->state.bkMode = mode;
  SetResult(Dec(old));
  return old;
}

DWord SimWindows::SetTextColor(Hdc dc, DWord color) {
  if (Record("SetTextColor", Hx(dc) + ", " + Hx(color))) return kClrInvalid;
  Dc* d = LiveDc(dc);
  if (!d) return kClrNone;
  const DWord old = d->state.textColor;
  d->state.textColor = color;
  SetResult(Hx(old));
  return old;
}

DWord SimWindows::SetBkColor(Hdc dc, DWord color) {
  if (Record("SetBkColor", Hx(dc) + ", " + Hx(color))) return kClrInvalid;
  Dc* d = LiveDc(dc);
  if (!d) return kClrNone;
  const DWord old = d->state.bkColor;
  d->state.bkColor = color;
  SetResult(Hx(old));
  return old;
}

bool SimWindows::ExtTextOutA(Hdc dc, int x, int y, DWord options, const Rect* clip,
                             const std::string& text) {
  if (Record("ExtTextOutA", Hx(dc) + ", " + Dec(x) + ", " + Dec(y) + ", " + Hx(options) + ", " +
                                (clip ? RectText(*clip) : "NULL") + ", " + Quote(text) + ", " +
                                Dec(static_cast<std::int64_t>(text.size()))))
    return false;
  Dc* d = LiveDc(dc);
  if (!d) {
    SetResult("FALSE");
    return false;
  }
  const GdiObject* f = GdiObjectOf(d->state.font);
  // Text leaves no pixels but a record of the call. Font and colours are copied into it, so a test
  // can check them even after the program has deleted the font.
  textCalls_.push_back(TextCall{"ExtTextOutA", dc, x, y, options,
                                clip ? std::optional<Rect>(*clip) : std::nullopt, text,
                                d->state.font, f ? f->font : LogFont{}, d->state.textColor,
                                d->state.bkColor, d->state.bkMode});
  // With ETO_OPAQUE and a rectangle the background is really filled, in the background colour,
  // which does show up in the raster.
  if ((options & kEtoOpaque) && clip) Fill(*d, *clip, d->state.bkColor);
  SetResult("font " + Hx(d->state.font));
  return true;
}

int SimWindows::DrawTextA(Hdc dc, const std::string& text, Rect* rect, DWord format) {
  if (Record("DrawTextA", Hx(dc) + ", " + Quote(text) + ", " + RectText(*rect) + ", " + Hx(format)))
    return 0;
  Dc* d = LiveDc(dc);
  if (!d) {
    SetResult("0");
    return 0;
  }
  // Lay the text out in lines of whole words, as the DC's font measures it.
  std::vector<std::string> lines;
  // Line breaks in the text are not looked at in single-line mode, so the height is one line.
  if (format & kDtSingleLine) {
    lines.push_back(text);
  } else {
    std::string para;
    // Turns one paragraph into lines. Without DT_WORDBREAK it stays a single line however wide it
    // is.
    auto flush = [&](const std::string& p) {
      if (!(format & kDtWordBreak)) {
        lines.push_back(p);
        return;
      }
      std::string cur;
      size_t i = 0;
      // The bound includes p.size(), so an empty paragraph still passes once and yields one empty
      // line, which keeps blank lines in the height.
      while (i <= p.size()) {
        size_t sp = p.find(' ', i);
        if (sp == std::string::npos) sp = p.size();
        const std::string word = p.substr(i, sp - i);
        const std::string tryLine = cur.empty() ? word : cur + " " + word;
        // Breaks before the word that would not fit. In a 42-pixel rectangle "aa bbb c" becomes
        // "aa bbb", exactly 42 wide, and "c". A single word wider than the rectangle gets its own
        // line and is not split.
        if (!cur.empty() && TextSize(*d, tryLine).cx > rect->right - rect->left) {
          lines.push_back(cur);
          cur = word;
        } else {
          cur = tryLine;
        }
        i = sp + 1;
      }
      lines.push_back(cur);
    };
    size_t start = 0;
    for (;;) {
      size_t nl = text.find('\n', start);
      std::string p = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
      // A carriage return before the newline is dropped, so CR LF and LF text measure the same.
      if (!p.empty() && p.back() == '\r') p.pop_back();
      flush(p);
      // The text after the last newline is a paragraph too, even when empty: "a" followed by a
      // newline makes two lines.
      if (nl == std::string::npos) break;
      start = nl + 1;
    }
  }
  const int lineHeight = TextSize(*d, "").cy;
  int width = 0;
  for (const auto& l : lines) width = std::max(width, TextSize(*d, l).cx);
  const int height = lineHeight * static_cast<int>(lines.size());
  // Measuring only: the rectangle is resized from its top left corner and no text call is
  // recorded. Two lines in a 16-high font set the bottom to top + 32.
  if (format & kDtCalcRect) {
    rect->right = rect->left + width;
    rect->bottom = rect->top + height;
    SetResult(Dec(height) + " " + RectText(*rect));
    return height;
  }
  const GdiObject* f = GdiObjectOf(d->state.font);
  textCalls_.push_back(TextCall{"DrawTextA", dc, rect->left, rect->top, format, *rect, text,
                                d->state.font, f ? f->font : LogFont{}, d->state.textColor,
                                d->state.bkColor, d->state.bkMode});
  SetResult(Dec(height) + " font " + Hx(d->state.font));
  return height;
}

bool SimWindows::GetTextExtentPoint32A(Hdc dc, const std::string& text, Size* size) {
  if (Record("GetTextExtentPoint32A",
             Hx(dc) + ", " + Quote(text) + ", " + Dec(static_cast<std::int64_t>(text.size()))))
    return false;
  Dc* d = LiveDc(dc);
  if (!d) {
    SetResult("FALSE");
    return false;
  }
  *size = TextSize(*d, text);
  SetResult(Dec(size->cx) + "x" + Dec(size->cy));
  return true;
}

bool SimWindows::IntersectClipRect(Hdc dc, const Rect& rect) {
  if (Record("IntersectClipRect", Hx(dc) + ", " + RectText(rect))) return false;
  Dc* d = LiveDc(dc);
  if (!d) return false;
  // The clip can only shrink this way. To widen it again the program has to bracket the call with
  // SaveDC and RestoreDC.
  d->state.clip = Intersect(d->state.clip, rect);
  SetResult(RectText(d->state.clip));
  return true;
}

int SimWindows::SaveDC(Hdc dc) {
  if (Record("SaveDC", Hx(dc))) return 0;
  Dc* d = LiveDc(dc);
  if (!d) return 0;
  // Saves the complete state, including selected objects, colours, clip and position. The returned
  // level counts from 1 and is what RestoreDC takes.
  d->saved.push_back(d->state);
  const int level = static_cast<int>(d->saved.size());
  SetResult(Dec(level));
  return level;
}

bool SimWindows::RestoreDC(Hdc dc, int saved) {
  if (Record("RestoreDC", Hx(dc) + ", " + Dec(saved))) return false;
  Dc* d = LiveDc(dc);
  if (!d) return false;
  // Negative values count back from the newest save: with three saved, -1 is level 3 and -3 is
  // level 1. Zero and levels that do not exist are refused.
  const int level = saved < 0 ? static_cast<int>(d->saved.size()) + saved + 1 : saved;
  if (level < 1 || level > static_cast<int>(d->saved.size())) {
    SetResult("FALSE");
    return false;
  }
  d->state = d->saved[static_cast<size_t>(level) - 1];
  // The restored level and those above it are discarded. Restoring level 2 of 3 leaves one saved
  // state.
  d->saved.resize(static_cast<size_t>(level) - 1);
  return true;
}

bool SimWindows::DestroyIcon(Handle icon) {
  if (Record("DestroyIcon", Hx(icon))) return false;
  auto it = gdi_.find(icon);
  // Icons and other objects are kept apart: this call takes nothing but icons, and DeleteObject
  // refuses them.
  if (it == gdi_.end() || it->second.kind != GdiKind::Icon) {
    SetResult("FALSE");
    return false;
  }
  gdi_.erase(it);
  return true;
}

// ---------------------------------------------------------------- menus

Handle SimWindows::CreatePopupMenu() {
  if (Record("CreatePopupMenu", "")) return 0;
  const Handle h = 0x3E000000 + (nextUiHandle_++) * 4;
  // The lookup itself creates the empty menu entry.
  menus_[h];
  SetResult(Hx(h));
  return h;
}

bool SimWindows::AppendMenuA(Handle menu, DWord flags, std::uint64_t idOrSubmenu,
                             std::uint64_t itemData, const std::string& text) {
  if (Record("AppendMenuA", Hx(menu) + ", " + Hx(flags) + ", " + Hx(idOrSubmenu) + ", " +
                                Hx(itemData) + ", " + Quote(text)))
    return false;
  const bool popup = (flags & kMfPopup) != 0;
  // A sub-menu must exist before it is appended, so nested menus are built from the inside out.
  if (!HasMenu(menu) || (popup && !HasMenu(idOrSubmenu))) {
    SetResult("FALSE");
    return false;
  }
  MenuEntry e;
  e.flags = flags;
  // The same argument carries a command id or a sub-menu handle, depending on MF_POPUP. It is
  // stored in one field with the other left 0, so a non-zero submenu tells the two kinds apart.
  e.id = popup ? 0 : idOrSubmenu;
  e.submenu = popup ? idOrSubmenu : 0;
  e.itemData = itemData;
  e.text = text;
  menus_[menu].items.push_back(e);
  return true;
}

bool SimWindows::DestroyMenu(Handle menu) {
  if (Record("DestroyMenu", Hx(menu))) return false;
  if (!HasMenu(menu)) {
    SetResult("FALSE");
    return false;
  }
  // Sub-menus are destroyed along with their parent, using a work list instead of recursion.
  std::vector<Handle> todo{menu};
  while (!todo.empty()) {
    const Handle m = todo.back();
    todo.pop_back();
    auto it = menus_.find(m);
    // A sub-menu attached in two places is listed twice; the second time it is already gone and is
    // skipped.
    if (it == menus_.end()) continue;
    for (const auto& e : it->second.items)
      if (e.submenu) todo.push_back(e.submenu);
    menus_.erase(it);
  }
  return true;
}

const Menu& SimWindows::MenuOf(Handle menu) const {
  auto it = menus_.find(menu);
  if (it == menus_.end()) throw std::out_of_range("no simulated menu " + Hex(menu));
  return it->second;
}

// Searches depth-first for an item with exactly this text and returns its command id. Sub-menu
// titles never match themselves, and with duplicate texts the first one found wins.
std::optional<std::uint64_t> SimWindows::MenuCommand(Handle menu, const std::string& text) const {
  auto it = menus_.find(menu);
  if (it == menus_.end()) return std::nullopt;
  for (const auto& e : it->second.items) {
    if (!e.submenu && e.text == text) return e.id;
    if (e.submenu)
      if (auto id = MenuCommand(e.submenu, text)) return id;
  }
  return std::nullopt;
}

// Plays the messages of an opening menu to its owner: WM_INITMENUPOPUP, then WM_MEASUREITEM for
// each owner-drawn item, then, once the window is sized, WM_DRAWITEM for each. The caller has to
// pass the result to CloseMenuWindow.
MenuPaint SimWindows::PaintMenu(Handle menu, Hwnd owner, int x, int y, int position) {
  MenuPaint mp;
  mp.menu = menu;
  Deliver(owner, kWmInitMenuPopup, menu, MakeLParam(position, 0));
  // The owner may have destroyed the menu in its handler; the result then has no window and no DC.
  if (!HasMenu(menu)) return mp;
  // Copied after WM_INITMENUPOPUP, so items the owner adds there are included. Working on a copy
  // keeps the items and the heights in step if a later handler edits the menu.
  const std::vector<MenuEntry> items = menus_[menu].items;
  // As on Windows, an item that opens a sub-menu is identified to the owner by the sub-menu's
  // handle.
  auto itemId = [](const MenuEntry& e) { return static_cast<DWord>(e.submenu ? e.submenu : e.id); };
  std::vector<int> heights;
  int width = 0;
  for (const auto& e : items) {
    int w = 0, h = 0;
    if (e.flags & kMfOwnerDraw) {
      MeasureItem mi{kOdtMenu, itemId(e), 0, 0, e.itemData};
      // The owner writes its size through the pointer. The structure is a local, so the pointer is
      // valid during this call and must not be kept.
      Deliver(owner, kWmMeasureItem, 0, reinterpret_cast<LParam>(&mi));
      w = mi.itemWidth;
      h = mi.itemHeight;
    } else if (e.flags & kMfSeparator) {
      h = 9;
    } else {
      w = 7 * CharCount(e.text) + 20;
      h = 19;
    }
    heights.push_back(h);
    width = std::max(width, w);
  }
  int total = 0;
  for (int h : heights) total += h;
  // The extra width is added once to the widest item and not to each one, so all the items end up
  // equally wide.
  width += menuItemExtraWidth;
  mp.window = AddWindow("#32768", "", 0, true);
  Window& mw = windows_[mp.window];
  mw.style = kWsPopup;
  // The 6 covers the border on both sides. Items 19, 9 and 19 high add up to 47, so the window is
  // 53 high and the items start at 3, 22 and 31.
  mw.normalRect = mw.rect = Rect{x, y, x + width + 6, y + total + 6};
  // Not counted, because the system owns a menu's DC and the program need not release it.
  mp.dc = NewDc(SurfaceOf(mp.window), mp.window, false);
  int top = 3;
  for (size_t i = 0; i < items.size(); ++i) {
    const MenuEntry& e = items[i];
    const Rect rc{3, top, 3 + width, top + heights[i]};
    mp.itemRects.push_back(rc);
    top += heights[i];
    // Other items get their rectangle but leave no pixels.
    if (!(e.flags & kMfOwnerDraw)) continue;
    // The menu flags are translated one by one into the state bits the owner's drawing code tests.
    DWord state = 0;
    if (e.flags & kMfChecked) state |= kOdsChecked;
    if (e.flags & kMfGrayed) state |= kOdsGrayed;
    if (e.flags & kMfDisabled) state |= kOdsDisabled;
    DrawItem di{kOdtMenu, itemId(e), kOdaDrawEntire, state, menu, mp.dc, rc, e.itemData};
    Deliver(owner, kWmDrawItem, 0, reinterpret_cast<LParam>(&di));
  }
  menuPaints_.push_back(mp);
  return mp;
}

// Removes the menu window and retires its DC. The DC keeps its raster, so Picture(paint.dc) still
// works afterwards.
void SimWindows::CloseMenuWindow(const MenuPaint& paint) {
  if (dcs_.count(paint.dc)) dcs_[paint.dc].released = true;
  if (paint.window) RemoveWindow(paint.window);
}

MenuPaint SimWindows::ShowSubMenu(Hwnd owner, Handle menu, int position) {
  const Menu& m = MenuOf(menu);
  // Misuse by a test throws instead of returning an empty paint, so a wrong position is noticed at
  // once.
  if (position < 0 || position >= static_cast<int>(m.items.size()) ||
      !m.items[static_cast<size_t>(position)].submenu)
    throw std::invalid_argument("item " + Dec(position) + " of " + Hex(menu) + " is no sub-menu");
  const MenuPaint mp =
      PaintMenu(m.items[static_cast<size_t>(position)].submenu, owner, 0, 0, position);
  CloseMenuWindow(mp);
  return mp;
}

int SimWindows::TrackPopupMenu(Handle menu, DWord flags, int x, int y, Hwnd owner) {
  if (Record("TrackPopupMenu",
             Hx(menu) + ", " + Hx(flags) + ", " + Dec(x) + ", " + Dec(y) + ", " + Hx(owner)))
    return 0;
  const size_t line = journal_.size() - 1;
  if (!HasMenu(menu) || !HasWindow(owner)) {
    journal_[line].result = "0";
    return 0;
  }
  const MenuPaint mp = PaintMenu(menu, owner, x, y, 0);
  // The menu window is still open while the callback runs, so a test can inspect it and choose the
  // answer there. Without a callback the preset answer is returned.
  const int answer = onTrackPopupMenu ? onTrackPopupMenu(menu, owner) : trackPopupMenuAnswer;
  CloseMenuWindow(mp);
  journal_[line].result = Dec(answer);
  return answer;
}

// ---------------------------------------------------------------- tray, colour dialog

bool SimWindows::Shell_NotifyIconA(DWord message, const NotifyIconData& data) {
  if (Record("Shell_NotifyIconA", NimName(message) + ", " + NotifyText(data))) return false;
  // An icon is identified by its window and id together, so one window can own several icons.
  const auto key = std::make_pair(data.hwnd, data.uID);
  auto it = trayIcons_.find(key);
  bool ok = false;
  switch (message) {
    case kNimAdd:
      // Adding an icon that already exists fails and leaves the old data alone.
      if (it == trayIcons_.end()) {
        trayIcons_[key] = data;
        ok = true;
      }
      break;
    case kNimModify:
      if (it != trayIcons_.end()) {
        NotifyIconData& d = it->second;
        // Modifying takes over just the fields whose flag is set, so a tooltip update cannot clear
        // the icon. The stored flags accumulate and show which fields have ever been given.
        if (data.uFlags & kNifMessage) d.uCallbackMessage = data.uCallbackMessage;
        if (data.uFlags & kNifIcon) d.hIcon = data.hIcon;
        if (data.uFlags & kNifTip) d.szTip = data.szTip;
        d.uFlags |= data.uFlags;
        ok = true;
      }
      break;
    case kNimDelete:
      ok = trayIcons_.erase(key) != 0;
      break;
    default:
      break;
  }
  SetResult(Bool(ok));
  return ok;
}

std::vector<NotifyIconData> SimWindows::TrayIcons() const {
  std::vector<NotifyIconData> out;
  for (const auto& [k, d] : trayIcons_) out.push_back(d);
  return out;
}

bool SimWindows::ChooseColorA(Hwnd owner, DWord flags, DWord* color, DWord customColors[16]) {
  (void)customColors;
  if (Record("ChooseColorA", Hx(owner) + ", " + Hx(flags) + ", " + Hx(*color))) return false;
  // An unset answer plays the user pressing Cancel: the call returns false and the caller's colour
  // keeps its value.
  if (!chooseColorAnswer) {
    SetResult("FALSE");
    return false;
  }
  *color = *chooseColorAnswer;
  SetResult("TRUE " + Hx(*color));
  return true;
}

}  // namespace sim
