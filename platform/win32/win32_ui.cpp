// The user-interface half of the real backend: the program's windows with
// closures as procedures, the message loop, GDI painting, menus, the tray
// icon and the colour dialog, all over the wide API.
#include "platform/win32/native.h"
#include <commdlg.h>
#include <oleacc.h>
#include <shellapi.h>

#include <cstring>
#include <vector>

#include "platform/win32/handle_table.h"
#include "platform/win32/win32_api.h"

namespace win {

namespace {

// Portable handles are always 64 bits wide, while a native handle has the width of a pointer.
// Going through uintptr_t makes the narrowing explicit on a 32-bit build, where a direct cast
// would not fit.
HDC D(Hdc h) { return reinterpret_cast<HDC>(static_cast<uintptr_t>(h)); }
Hdc FromD(HDC h) { return static_cast<Hdc>(reinterpret_cast<uintptr_t>(h)); }
HGDIOBJ G(Handle h) { return reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(h)); }
Handle FromP(const void* p) { return static_cast<Handle>(reinterpret_cast<uintptr_t>(p)); }
HMENU M(Handle h) { return reinterpret_cast<HMENU>(static_cast<uintptr_t>(h)); }

RECT ToRect(const Rect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }
Rect FromRect(const RECT& r) {
  return Rect{static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right),
              static_cast<int>(r.bottom)};
}

// The numeric fields pass through unchanged, while the face name is converted and cut to the fixed
// array. GetNonClientMetrics values take the way back through FromLogFont.
LOGFONTW ToLogFont(const LogFont& f) {
  LOGFONTW lf{};
  lf.lfHeight = f.lfHeight;
  lf.lfWidth = f.lfWidth;
  lf.lfEscapement = f.lfEscapement;
  lf.lfOrientation = f.lfOrientation;
  lf.lfWeight = f.lfWeight;
  lf.lfItalic = f.lfItalic;
  lf.lfUnderline = f.lfUnderline;
  lf.lfStrikeOut = f.lfStrikeOut;
  lf.lfCharSet = f.lfCharSet;
  lf.lfOutPrecision = f.lfOutPrecision;
  lf.lfClipPrecision = f.lfClipPrecision;
  lf.lfQuality = f.lfQuality;
  lf.lfPitchAndFamily = f.lfPitchAndFamily;
  const WideText face = Widen(f.lfFaceName);
  // One element is left for the ending zero, which comes from the zeroed record and is not copied.
  // With room for 32 units, a name of 40 is cut to 31 and the last element stays zero.
  const size_t n = std::min<size_t>(face.size(), LF_FACESIZE - 1);
  std::memcpy(lf.lfFaceName, face.data(), n * sizeof(wchar_t));
  return lf;
}

LogFont FromLogFont(const LOGFONTW& lf) {
  LogFont f;
  f.lfHeight = lf.lfHeight;
  f.lfWidth = lf.lfWidth;
  f.lfEscapement = lf.lfEscapement;
  f.lfOrientation = lf.lfOrientation;
  f.lfWeight = lf.lfWeight;
  f.lfItalic = lf.lfItalic;
  f.lfUnderline = lf.lfUnderline;
  f.lfStrikeOut = lf.lfStrikeOut;
  f.lfCharSet = lf.lfCharSet;
  f.lfOutPrecision = lf.lfOutPrecision;
  f.lfClipPrecision = lf.lfClipPrecision;
  f.lfQuality = lf.lfQuality;
  f.lfPitchAndFamily = lf.lfPitchAndFamily;
  // The length is bounded by the array, so a name that fills all of it without an ending zero is
  // not read past its end.
  f.lfFaceName = Narrow(lf.lfFaceName, wcsnlen(lf.lfFaceName, LF_FACESIZE));
  return f;
}

// The closures of the program's windows. One thread runs the user interface,
// so plain globals serve; the thunk needs them without an object at hand.
HandleTable<HWND, WindowProc>& Procs() {
  // Built on first use, so the table exists however early the first window is made.
  static HandleTable<HWND, WindowProc> procs;
  return procs;
}
WindowProc g_pending;  // the closure of the window CreateWindowExW is making
// Kept apart from the closure because a caller may pass an empty one: the closure being null does
// not tell whether a window is being made.
bool g_hasPending = false;
// Names registered with Windows so far. RegisterOnce adds to the list and nothing takes a name
// out.
std::vector<WideText> g_classes;
// Holds the paint data of a window from BeginPaint until EndPaint, one record per window. The
// portable interface returns the DC alone, yet Windows wants the whole record back at the end.
HandleTable<HWND, PAINTSTRUCT> g_paints;
MSG g_last{};  // the message GetMessageA/PeekMessageA handed out last

// The one procedure Windows knows for the program's windows. It looks up the closure by handle and
// calls it, first turning a message whose lParam points at a native record into its portable
// counterpart. Those counterparts live on this stack frame, so a closure must copy what it wants
// to keep after it returns.
LRESULT CALLBACK Thunk(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto& procs = Procs();
  WindowProc* found = procs.Find(hwnd);
  if (!found) {
    // The first message of a new window (WM_GETMINMAXINFO or WM_NCCREATE)
    // arrives before CreateWindowExW returns: the pending closure is its own.
    if (!g_hasPending) return ::DefWindowProcW(hwnd, msg, wParam, lParam);
    // The slot is emptied at the first message, before the closure runs. A window created while
    // this one handles WM_CREATE can then use the slot for its own closure without disturbing this
    // one.
    found = &procs.Set(hwnd, std::move(g_pending));
    g_pending = nullptr;
    g_hasPending = false;
  }
  WindowProc proc = *found;  // the call may replace or remove it
  // An empty closure is a legal entry, left by a caller that passed none; the message then gets
  // the default treatment.
  if (!proc) return ::DefWindowProcW(hwnd, msg, wParam, lParam);
  LRESULT r = 0;
  const Hwnd h = FromH(hwnd);
  // The size goes both ways here: the closure sees what Windows proposes and its answer is copied
  // back below. The other records are handed over for reading and nothing is copied back from
  // them.
  if (msg == WM_MEASUREITEM && lParam) {
    auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    MeasureItem mi{m->CtlType, m->itemID, static_cast<int>(m->itemWidth),
                   static_cast<int>(m->itemHeight), static_cast<std::uint64_t>(m->itemData)};
    r = static_cast<LRESULT>(proc(h, msg, wParam, reinterpret_cast<LParam>(&mi)));
    m->itemWidth = static_cast<UINT>(mi.itemWidth);
    m->itemHeight = static_cast<UINT>(mi.itemHeight);
  } else if (msg == WM_DRAWITEM && lParam) {
    auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
    DrawItem di{d->CtlType,          d->itemID,
                d->itemAction,       d->itemState,
                FromP(d->hwndItem),  FromD(d->hDC),
                FromRect(d->rcItem), static_cast<std::uint64_t>(d->itemData)};
    r = static_cast<LRESULT>(proc(h, msg, wParam, reinterpret_cast<LParam>(&di)));
  } else if (msg == WM_COPYDATA && lParam) {
    const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    // Only the small record is rebuilt; data still points at the bytes Windows lent for this
    // message.
    CopyData cd{static_cast<std::uint64_t>(cds->dwData), cds->lpData,
                static_cast<std::size_t>(cds->cbData)};
    r = static_cast<LRESULT>(
        proc(h, msg, static_cast<WParam>(wParam), reinterpret_cast<LParam>(&cd)));
  } else if (msg == kWmDpiChanged && lParam) {
    // This is a copy of the rectangle Windows suggests, so changing it moves nothing. The closure
    // has to position the window itself.
    Rect suggested = FromRect(*reinterpret_cast<const RECT*>(lParam));
    r = static_cast<LRESULT>(
        proc(h, msg, static_cast<WParam>(wParam), reinterpret_cast<LParam>(&suggested)));
  } else {
    r = static_cast<LRESULT>(
        proc(h, msg, static_cast<WParam>(wParam), static_cast<LParam>(lParam)));
  }
  // This is the last message a window gets, so the entries go only after the closure has seen it.
  // Windows may reuse the handle value later; a closure left behind would then be found for the
  // new window, and the pending one would never be taken.
  if (msg == WM_NCDESTROY) {
    procs.Erase(hwnd);
    g_paints.Erase(hwnd);
  }
  return r;
}

HINSTANCE Instance() { return ::GetModuleHandleW(nullptr); }

// Registers a class the first time its name is asked for and answers true at once after that.
// Registering the same name again would fail, and with it every further window of that class.
bool RegisterOnce(const WideText& name) {
  for (const WideText& known : g_classes)
    if (known == name) return true;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  // Without this style Windows sends a second plain button-down in place of WM_LBUTTONDBLCLK.
  wc.style = CS_DBLCLKS;
  // Every class shares the thunk; what sets two windows apart is the closure stored under each
  // handle, not the class.
  wc.lpfnWndProc = Thunk;
  wc.hInstance = Instance();
  wc.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  // Windows accepts a system colour index plus one in place of a brush, since index 0 would look
  // like no brush at all. COLOR_BTNFACE is 15, so the value stored is 16.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1));
  wc.lpszClassName = name.c_str();
  if (!::RegisterClassExW(&wc)) return false;
  // Remembered only after success, so a failed registration is tried again at the next window.
  g_classes.push_back(name);
  return true;
}

// A 32-bit top-down DIB section holding a picture, selected into a memory DC.
}  // namespace

// ---------------------------------------------------------------- windows

Hwnd Win32Api::CreateWindowExA(DWord exStyle, Text className,
                               Text title, DWord style, int x, int y, int width,
                               int height, Hwnd parent, WindowProc proc) {
  const WideText cls = Widen(className);
  if (!RegisterOnce(cls)) return 0;
  // The closure must be in place before the call, because the first messages reach the thunk while
  // CreateWindowExW is still running. Thunk normally takes it from there.
  g_pending = std::move(proc);
  g_hasPending = true;
  HWND h = ::CreateWindowExW(exStyle, cls.c_str(), Widen(title).c_str(), style, x, y, width, height,
                             H(parent), nullptr, Instance(), nullptr);
  if (g_hasPending) {  // no message reached the window
    // Without a window there is nothing to attach the closure to, and it is dropped. Either way
    // the slot must end up empty, or the next unknown handle would claim a closure that is not its
    // own.
    if (h) Procs().Set(h, std::move(g_pending));
    g_pending = nullptr;
    g_hasPending = false;
  }
  return FromH(h);
}

bool Win32Api::DestroyWindow(Hwnd hwnd) { return ::DestroyWindow(H(hwnd)) != FALSE; }

WindowProc Win32Api::SetWindowLongPtrA(Hwnd hwnd, int index, WindowProc proc) {
  // The window procedure Windows calls stays the thunk; what it calls is the
  // closure, so the closure is what gets replaced.
  if (index != GWLP_WNDPROC) return WindowProc();
  // Only windows with an entry in the table can be given a new closure; for others the answer is
  // an empty one and nothing changes.
  WindowProc* found = Procs().Find(H(hwnd));
  if (!found) return WindowProc();
  // After the swap the parameter holds the former closure, which goes back to the caller so it can
  // be chained or restored. A message already under way finishes with the copy the thunk took; the
  // next one meets the new closure.
  std::swap(*found, proc);
  return proc;
}

LResult Win32Api::DefWindowProcA(Hwnd hwnd, DWord msg, WParam wParam, LParam lParam) {
  // The thunk hands these on in portable form; Windows has nothing to add.
  if (msg == WM_MEASUREITEM || msg == WM_DRAWITEM) return 0;
  return ::DefWindowProcW(H(hwnd), msg, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam));
}

// Waits for a message and returns false on WM_QUIT, which ends the caller's loop. GetMessageW
// answers 0 for WM_QUIT, -1 for an error and another value for the rest, so -1 has to be caught
// before the test for nonzero.
bool Win32Api::GetMessageA(Msg* msg) {
  MSG m{};
  const BOOL r = ::GetMessageW(&m, nullptr, 0, 0);
  if (r == -1) {  // an invalid argument; end the loop rather than spin
    *msg = Msg{0, WM_QUIT, 0, 0};
    return false;
  }
  // The portable message has no time or cursor position. The native one is kept so that
  // DispatchMessageA can send it on complete.
  g_last = m;
  *msg =
      Msg{FromH(m.hwnd), m.message, static_cast<WParam>(m.wParam), static_cast<LParam>(m.lParam)};
  return r != 0;
}

bool Win32Api::PeekMessageA(Msg* msg) {
  MSG m{};
  // Takes a message off the queue if there is one and never waits. Unlike GetMessageA it returns
  // true for WM_QUIT as well, so the caller has to look for that message itself.
  if (!::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) return false;
  g_last = m;
  *msg =
      Msg{FromH(m.hwnd), m.message, static_cast<WParam>(m.wParam), static_cast<LParam>(m.lParam)};
  return true;
}

void Win32Api::DispatchMessageA(const Msg& msg) {
  MSG m = g_last;  // keeps the time and cursor position of the real message
  // The kept message is used only if all four portable fields still match. They differ when the
  // caller changed or made up the message, or when a nested loop has fetched another one since.
  if (FromH(m.hwnd) != msg.hwnd || m.message != msg.message ||
      static_cast<WParam>(m.wParam) != msg.wParam || static_cast<LParam>(m.lParam) != msg.lParam) {
    m = MSG{};
    m.hwnd = H(msg.hwnd);
    m.message = msg.message;
    m.wParam = static_cast<WPARAM>(msg.wParam);
    m.lParam = static_cast<LPARAM>(msg.lParam);
    // The nearest available values: time and position of the last message this thread fetched.
    m.time = static_cast<DWORD>(::GetMessageTime());
    const DWORD pos = ::GetMessagePos();
    // Each half is a signed 16-bit number, since monitors left of or above the primary one have
    // negative coordinates. A low word of 0xFF9C must come out as -100, not 65436.
    m.pt.x = static_cast<short>(LOWORD(pos));
    m.pt.y = static_cast<short>(HIWORD(pos));
  }
  ::TranslateMessage(&m);
  ::DispatchMessageW(&m);
}

void Win32Api::PostQuitMessage(int exitCode) { ::PostQuitMessage(exitCode); }

bool Win32Api::SetWindowTextA(Hwnd hwnd, Text text) {
  return ::SetWindowTextW(H(hwnd), Widen(text).c_str()) != FALSE;
}

bool Win32Api::GetWindowPlacement(Hwnd hwnd, WindowPlacement* placement) {
  WINDOWPLACEMENT wp{};
  // Windows checks this field on input and refuses the call if it is not set. The caller's record
  // is written only after success.
  wp.length = sizeof wp;
  if (!::GetWindowPlacement(H(hwnd), &wp)) return false;
  placement->length = wp.length;
  placement->flags = wp.flags;
  placement->showCmd = wp.showCmd;
  placement->ptMinPosition =
      Point{static_cast<int>(wp.ptMinPosition.x), static_cast<int>(wp.ptMinPosition.y)};
  placement->ptMaxPosition =
      Point{static_cast<int>(wp.ptMaxPosition.x), static_cast<int>(wp.ptMaxPosition.y)};
  placement->rcNormalPosition = FromRect(wp.rcNormalPosition);
  return true;
}

bool Win32Api::SetWindowPlacement(Hwnd hwnd, const WindowPlacement& placement) {
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;  // Windows insists on its own size, whatever the caller set
  wp.flags = placement.flags;
  wp.showCmd = placement.showCmd;
  wp.ptMinPosition = POINT{placement.ptMinPosition.x, placement.ptMinPosition.y};
  wp.ptMaxPosition = POINT{placement.ptMaxPosition.x, placement.ptMaxPosition.y};
  wp.rcNormalPosition = ToRect(placement.rcNormalPosition);
  return ::SetWindowPlacement(H(hwnd), &wp) != FALSE;
}

bool Win32Api::IsIconic(Hwnd hwnd) { return ::IsIconic(H(hwnd)) != FALSE; }

bool Win32Api::GetClientRect(Hwnd hwnd, Rect* rect) {
  RECT r{};
  if (!::GetClientRect(H(hwnd), &r)) return false;
  *rect = FromRect(r);
  return true;
}

bool Win32Api::GetWindowRect(Hwnd hwnd, Rect* rect) {
  RECT r{};
  if (!::GetWindowRect(H(hwnd), &r)) return false;
  *rect = FromRect(r);
  return true;
}

// The rectangle goes in as the wanted client area and comes back as the window around it. On
// failure it keeps its old value.
bool Win32Api::AdjustWindowRectEx(Rect* rect, DWord style, bool menu, DWord exStyle) {
  RECT r = ToRect(*rect);
  if (!::AdjustWindowRectEx(&r, style, menu ? TRUE : FALSE, exStyle)) return false;
  *rect = FromRect(r);
  return true;
}

bool Win32Api::MoveWindow(Hwnd hwnd, int x, int y, int width, int height, bool repaint) {
  return ::MoveWindow(H(hwnd), x, y, width, height, repaint ? TRUE : FALSE) != FALSE;
}

bool Win32Api::InvalidateRect(Hwnd hwnd, const Rect* rect, bool erase) {
  RECT r{};
  // A null rectangle stands for the whole client area and must reach Windows as null; the empty r
  // would invalidate nothing.
  if (rect) r = ToRect(*rect);
  return ::InvalidateRect(H(hwnd), rect ? &r : nullptr, erase ? TRUE : FALSE) != FALSE;
}

bool Win32Api::GetCursorPos(Point* point) {
  POINT p{};
  if (!::GetCursorPos(&p)) return false;
  *point = Point{static_cast<int>(p.x), static_cast<int>(p.y)};
  return true;
}

// The id is passed as a resource ordinal, not a name. With instance 0 it picks a system cursor,
// for example kIdcArrow, 32512.
Handle Win32Api::LoadCursorA(Handle instance, int cursorId) {
  return FromP(::LoadCursorW(reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(instance)),
                             MAKEINTRESOURCEW(cursorId)));
}

Handle Win32Api::SetCursor(Handle cursor) {
  return FromP(::SetCursor(reinterpret_cast<HCURSOR>(static_cast<uintptr_t>(cursor))));
}

int Win32Api::GetSystemMetrics(int index) { return ::GetSystemMetrics(index); }

DWord Win32Api::GetSysColor(int index) { return ::GetSysColor(index); }

// The item data Windows' screen reader support reads must be laid out as
// its own record.
static_assert(sizeof(MsaaMenuInfo) == sizeof(MSAAMENUINFO) &&
                  offsetof(MsaaMenuInfo, cchWText) == offsetof(MSAAMENUINFO, cchWText) &&
                  offsetof(MsaaMenuInfo, pszWText) == offsetof(MSAAMENUINFO, pszWText) &&
                  kMsaaMenuSignature == static_cast<DWord>(MSAA_MENU_SIG),
              "MSAAMENUINFO");

// The result says whether the setting could be read, not whether high contrast is on. For that the
// caller tests kHcfHighContrastOn in the flags.
bool Win32Api::GetHighContrast(DWord* flags) {
  HIGHCONTRASTW hc{};
  hc.cbSize = sizeof(hc);
  if (!::SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof(hc), &hc, 0)) return false;
  if (flags) *flags = hc.dwFlags;
  return true;
}

bool Win32Api::SystemParametersInfoA(DWord action, DWord uiParam, NonClientMetrics* metrics,
                                     DWord winIni) {
  // The size for older Windows is taken as the offset of iPaddedBorderWidth, which is right only
  // while that field is the last one in the record.
  static_assert(
      sizeof(NONCLIENTMETRICSW) == offsetof(NONCLIENTMETRICSW, iPaddedBorderWidth) + sizeof(int),
      "the wide record of Vista and later");
  if (action != SPI_GETNONCLIENTMETRICS || !metrics) return false;
  // The caller sized the narrow record; the wide one has the same fields.
  auto wideSize = [](DWord narrow) -> UINT {
    // The wide record is larger because each of its five fonts has 32 two-byte units for the name
    // instead of 32 bytes. A narrow 344 becomes 504, and 340 becomes 500, which leaves out the
    // four bytes of the last field.
    if (narrow == kNonClientMetricsSize) return sizeof(NONCLIENTMETRICSW);
    if (narrow == kNonClientMetricsSizeBeforeVista)
      return offsetof(NONCLIENTMETRICSW, iPaddedBorderWidth);
    return 0;  // no record Windows knows: it refuses
  };
  NONCLIENTMETRICSW ncm{};
  // The size also selects the layout Windows fills in. An unknown size gives 0 and the call is
  // refused below, with the caller's values untouched.
  ncm.cbSize = wideSize(metrics->cbSize);
  if (!ncm.cbSize ||
      !::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, wideSize(uiParam), &ncm, winIni))
    return false;
  metrics->iBorderWidth = ncm.iBorderWidth;
  metrics->iScrollWidth = ncm.iScrollWidth;
  metrics->iScrollHeight = ncm.iScrollHeight;
  metrics->iCaptionWidth = ncm.iCaptionWidth;
  metrics->iCaptionHeight = ncm.iCaptionHeight;
  metrics->lfCaptionFont = FromLogFont(ncm.lfCaptionFont);
  metrics->iSmCaptionWidth = ncm.iSmCaptionWidth;
  metrics->iSmCaptionHeight = ncm.iSmCaptionHeight;
  metrics->lfSmCaptionFont = FromLogFont(ncm.lfSmCaptionFont);
  metrics->iMenuWidth = ncm.iMenuWidth;
  metrics->iMenuHeight = ncm.iMenuHeight;
  metrics->lfMenuFont = FromLogFont(ncm.lfMenuFont);
  metrics->lfStatusFont = FromLogFont(ncm.lfStatusFont);
  metrics->lfMessageFont = FromLogFont(ncm.lfMessageFont);
  // A caller with the shorter record did not ask for this field, and Windows did not fill it in.
  if (metrics->cbSize == kNonClientMetricsSize)
    metrics->iPaddedBorderWidth = ncm.iPaddedBorderWidth;
  return true;
}

// ---------------------------------------------------------------- painting

Hdc Win32Api::BeginPaint(Hwnd hwnd, Rect* paintRect) {
  PAINTSTRUCT ps{};
  HDC dc = ::BeginPaint(H(hwnd), &ps);
  g_paints.Set(H(hwnd), ps);  // after the call: a paint inside it may add another
  // The rectangle is optional; the DC and the stored record do not depend on it.
  if (paintRect) *paintRect = FromRect(ps.rcPaint);
  return FromD(dc);
}

void Win32Api::EndPaint(Hwnd hwnd) {
  // Without a matching BeginPaint, or once WM_NCDESTROY has cleared the entry, there is nothing to
  // end and the call does nothing.
  PAINTSTRUCT* ps = g_paints.Find(H(hwnd));
  if (!ps) return;
  ::EndPaint(H(hwnd), ps);
  // The pointer above leads into the table, so the record may go only after Windows has used it.
  g_paints.Erase(H(hwnd));
}

Hdc Win32Api::GetDC(Hwnd hwnd) { return FromD(::GetDC(H(hwnd))); }

int Win32Api::ReleaseDC(Hwnd hwnd, Hdc dc) { return ::ReleaseDC(H(hwnd), D(dc)); }

int Win32Api::GetDeviceCaps(Hdc dc, int index) { return ::GetDeviceCaps(D(dc), index); }

Hwnd Win32Api::WindowFromDC(Hdc dc) { return FromH(::WindowFromDC(D(dc))); }

// Returns the kind of clip region, where kNullRegion (1) means that nothing is visible. The
// rectangle is written whatever the kind.
int Win32Api::GetClipBox(Hdc dc, Rect* rect) {
  RECT r{};
  const int kind = ::GetClipBox(D(dc), &r);
  *rect = FromRect(r);
  return kind;
}

// The caller owns the font and frees it with DeleteObject, once it is no longer selected into a
// DC. The same goes for the brushes, pens and bitmaps made below.
Handle Win32Api::CreateFontIndirectA(const LogFont& font) {
  const LOGFONTW lf = ToLogFont(font);
  return FromP(::CreateFontIndirectW(&lf));
}

Handle Win32Api::CreateSolidBrush(DWord color) { return FromP(::CreateSolidBrush(color)); }

Handle Win32Api::CreatePen(int style, int width, DWord color) {
  return FromP(::CreatePen(style, width, color));
}

// Returns the object that was selected before. The caller needs it to put the DC back as it was
// before deleting its own object.
Handle Win32Api::SelectObject(Hdc dc, Handle object) {
  return FromP(::SelectObject(D(dc), G(object)));
}

bool Win32Api::DeleteObject(Handle object) { return ::DeleteObject(G(object)) != FALSE; }

int Win32Api::FillRect(Hdc dc, const Rect& rect, Handle brush) {
  const RECT r = ToRect(rect);
  return ::FillRect(D(dc), &r, static_cast<HBRUSH>(G(brush)));
}

bool Win32Api::MoveToEx(Hdc dc, int x, int y) { return ::MoveToEx(D(dc), x, y, nullptr) != FALSE; }

bool Win32Api::LineTo(Hdc dc, int x, int y) { return ::LineTo(D(dc), x, y) != FALSE; }

int Win32Api::SetBkMode(Hdc dc, int mode) { return ::SetBkMode(D(dc), mode); }

DWord Win32Api::SetTextColor(Hdc dc, DWord color) { return ::SetTextColor(D(dc), color); }

DWord Win32Api::SetBkColor(Hdc dc, DWord color) { return ::SetBkColor(D(dc), color); }

bool Win32Api::ExtTextOutA(Hdc dc, int x, int y, DWord options, const Rect* clip,
                           Text text) {
  const WideText w = Widen(text);
  RECT r{};
  if (clip) r = ToRect(*clip);
  // The count is in UTF-16 units after conversion, not in bytes of the UTF-8 text: an accented
  // letter of two bytes counts as one.
  return ::ExtTextOutW(D(dc), x, y, options, clip ? &r : nullptr, w.c_str(),
                       static_cast<UINT>(w.size()), nullptr) != FALSE;
}

int Win32Api::DrawTextA(Hdc dc, Text text, Rect* rect, DWord format) {
  WideText w = Widen(text);
  // The rectangle goes both ways: with kDtCalcRect Windows draws nothing and returns the space the
  // text needs in it. Without a copy back, measuring would have no effect for the caller.
  RECT r = ToRect(*rect);
  const int height = ::DrawTextW(D(dc), w.data(), static_cast<int>(w.size()), &r, format);
  *rect = FromRect(r);
  return height;
}

bool Win32Api::GetTextExtentPoint32A(Hdc dc, Text text, Size* size) {
  const WideText w = Widen(text);
  SIZE s{};
  if (!::GetTextExtentPoint32W(D(dc), w.c_str(), static_cast<int>(w.size()), &s)) return false;
  *size = Size{static_cast<int>(s.cx), static_cast<int>(s.cy)};
  return true;
}

bool Win32Api::IntersectClipRect(Hdc dc, const Rect& rect) {
  // Windows answers with the kind of the new region. An empty one, kNullRegion, is still a
  // success; only ERROR makes this false.
  return ::IntersectClipRect(D(dc), rect.left, rect.top, rect.right, rect.bottom) != ERROR;
}

int Win32Api::SaveDC(Hdc dc) { return ::SaveDC(D(dc)); }

// A positive number is a level that SaveDC returned, and levels saved after it are dropped too. A
// negative one counts back from the current state, so -1 undoes the latest SaveDC.
bool Win32Api::RestoreDC(Hdc dc, int saved) { return ::RestoreDC(D(dc), saved) != FALSE; }

// A new memory DC holds a bitmap of a single monochrome pixel, so a real bitmap has to be selected
// before drawing into it.
Hdc Win32Api::CreateCompatibleDC(Hdc dc) { return FromD(::CreateCompatibleDC(D(dc))); }

bool Win32Api::DeleteDC(Hdc dc) { return ::DeleteDC(D(dc)) != FALSE; }

Handle Win32Api::CreateBitmap(int width, int height, DWord planes, DWord bitsPerPixel,
                              const void* bits) {
  return FromP(::CreateBitmap(width, height, planes, bitsPerPixel, bits));
}

// The two headers have different jobs: the first describes the bitmap to make, the second how the
// given bits are laid out. The bits are read only when init has kCbmInit; otherwise the bitmap
// starts without defined contents.
Handle Win32Api::CreateDIBitmap(Hdc dc, const BitmapInfoHeader& header, DWord init,
                                const void* bits, const BitmapInfoHeader& info, DWord usage) {
  auto native = [](const BitmapInfoHeader& h) {
    BITMAPINFOHEADER b{};
    // The native size is used whatever biSize the caller left in its record.
    b.biSize = sizeof b;
    b.biWidth = h.biWidth;
    b.biHeight = h.biHeight;
    b.biPlanes = h.biPlanes;
    b.biBitCount = h.biBitCount;
    b.biCompression = h.biCompression;
    b.biSizeImage = h.biSizeImage;
    b.biXPelsPerMeter = h.biXPelsPerMeter;
    b.biYPelsPerMeter = h.biYPelsPerMeter;
    b.biClrUsed = h.biClrUsed;
    b.biClrImportant = h.biClrImportant;
    return b;
  };
  const BITMAPINFOHEADER h = native(header);
  // The record has room for one colour entry, which stays zero. That suits pictures without a
  // colour table; a palette format would need more entries than this.
  BITMAPINFO bmi{};
  bmi.bmiHeader = native(info);
  return FromP(::CreateDIBitmap(D(dc), &h, init, bits, &bmi, usage));
}

bool Win32Api::BitBlt(Hdc dest, int x, int y, int width, int height, Hdc source, int sourceX,
                      int sourceY, DWord rop) {
  return ::BitBlt(D(dest), x, y, width, height, D(source), sourceX, sourceY, rop) != FALSE;
}

// Copies with scaling and skips source pixels of the transparent colour, so what is already at the
// destination shows through there.
bool Win32Api::GdiTransparentBlt(Hdc dest, int x, int y, int width, int height, Hdc source,
                                 int sourceX, int sourceY, int sourceWidth, int sourceHeight,
                                 DWord transparent) {
  return ::GdiTransparentBlt(D(dest), x, y, width, height, D(source), sourceX, sourceY, sourceWidth,
                             sourceHeight, transparent) != FALSE;
}

Handle Win32Api::CreateIconIndirect(const IconInfo& info) {
  ICONINFO ii{};
  ii.fIcon = info.fIcon ? TRUE : FALSE;
  ii.xHotspot = info.xHotspot;
  ii.yHotspot = info.yHotspot;
  // Windows copies both bitmaps into the icon. The caller still owns its own and deletes them; the
  // icon itself goes through DestroyIcon.
  ii.hbmMask = static_cast<HBITMAP>(G(info.hbmMask));
  ii.hbmColor = static_cast<HBITMAP>(G(info.hbmColor));
  return FromP(::CreateIconIndirect(&ii));
}

bool Win32Api::DestroyIcon(Handle icon) {
  return ::DestroyIcon(reinterpret_cast<HICON>(static_cast<uintptr_t>(icon))) != FALSE;
}

// ---------------------------------------------------------------- menus

Handle Win32Api::CreatePopupMenu() { return FromP(::CreatePopupMenu()); }

bool Win32Api::AppendMenuA(Handle menu, DWord flags, std::uint64_t idOrSubmenu,
                           std::uint64_t itemData, Text text) {
  const UINT_PTR id = static_cast<UINT_PTR>(idOrSubmenu);
  // Windows has one parameter for both text and item data, so an owner-drawn item cannot have its
  // text stored here and the text argument is ignored.
  if (flags & MF_OWNERDRAW) {
    // An owner-drawn item's "new item" is the value Windows hands back as
    // itemData in WM_MEASUREITEM and WM_DRAWITEM.
    return ::AppendMenuW(M(menu), flags, id,
                         reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(itemData))) != FALSE;
  }
  const WideText w = Widen(text);
  if (!::AppendMenuW(M(menu), flags, id, (flags & MF_SEPARATOR) ? nullptr : w.c_str()))
    return false;
  // For a text item that parameter is taken by the text, so the data needs a second call. The new
  // item is the last one: in a menu that now has five items its position is 4. Position is used
  // because ids need not be unique, separators being an example.
  if (itemData) {
    MENUITEMINFOW mii{};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_DATA;
    mii.dwItemData = static_cast<ULONG_PTR>(itemData);
    ::SetMenuItemInfoW(M(menu), static_cast<UINT>(::GetMenuItemCount(M(menu)) - 1), TRUE, &mii);
  }
  return true;
}

bool Win32Api::DestroyMenu(Handle menu) { return ::DestroyMenu(M(menu)) != FALSE; }

// Returns kMenuStateNone when there is no such item. For an item that opens a submenu the low byte
// has the flags and the next byte the number of entries: 0x0510 is a popup (0x10) with five.
DWord Win32Api::GetMenuState(Handle menu, DWord idOrPosition, DWord flags) {
  return ::GetMenuState(M(menu), idOrPosition, flags);
}

// TPM_RETURNCMD is added whatever the caller passes, so the result is the id of the chosen item,
// or 0 if the menu was dismissed. Without it Windows would return a mere success flag and post
// WM_COMMAND to the owner.
int Win32Api::TrackPopupMenu(Handle menu, DWord flags, int x, int y, Hwnd owner) {
  return static_cast<int>(
      ::TrackPopupMenu(M(menu), flags | TPM_RETURNCMD, x, y, 0, H(owner), nullptr));
}

// ---------------------------------------------------------------- tray, colour dialog

bool Win32Api::Shell_NotifyIconA(DWord message, const NotifyIconData& data) {
  NOTIFYICONDATAW nid{};
  // The Windows 2000 layout: it has every field used here, and older shells
  // refuse the larger records of later versions.
  nid.cbSize = NOTIFYICONDATAW_V2_SIZE;
  nid.hWnd = H(data.hwnd);
  nid.uID = data.uID;
  // These flags tell the shell which of the other fields count, so a tip has an effect only
  // together with kNifTip.
  nid.uFlags = data.uFlags;
  nid.uCallbackMessage = data.uCallbackMessage;
  nid.hIcon = reinterpret_cast<HICON>(static_cast<uintptr_t>(data.hIcon));
  // No tip, no conversion: the removal on the crash path passes none and
  // must not allocate.
  if (!data.szTip.empty()) {
    const WideText tip = Widen(data.szTip);
    // A longer tip is cut so that the last element keeps the zero from the initialisation: 127
    // units at most in an array of 128.
    const size_t n = std::min<size_t>(tip.size(), sizeof nid.szTip / sizeof nid.szTip[0] - 1);
    std::memcpy(nid.szTip, tip.data(), n * sizeof(wchar_t));
  }
  return ::Shell_NotifyIconW(message, &nid) != FALSE;
}

// The colour goes both ways: it is the initial choice when flags has kCcRgbInit, and receives the
// result. The dialog also writes the user's custom colours back into the array of 16, so the
// caller should keep it between calls.
bool Win32Api::ChooseColorA(Hwnd owner, DWord flags, DWord* color, DWord customColors[16]) {
  static_assert(sizeof(COLORREF) == sizeof(DWord), "custom colours are passed as they are");
  CHOOSECOLORW cc{};
  cc.lStructSize = sizeof cc;
  cc.hwndOwner = H(owner);
  cc.rgbResult = *color;
  cc.lpCustColors = reinterpret_cast<COLORREF*>(customColors);
  cc.Flags = flags;
  // Only the colour commands need comdlg32, and importing it would load it
  // (and the printing DLLs it brings) at every start: fetch it on first use.
  using ChooseColorProc = BOOL(WINAPI*)(CHOOSECOLORW*);
  // Looked up once and kept for the life of the program. A failed lookup is kept as null as well,
  // and later calls then return false without trying again.
  static const auto choose = [] {
    const HMODULE comdlg32 = LoadSystemLibrary(L"comdlg32.dll");
    return comdlg32 ? reinterpret_cast<ChooseColorProc>(
                          reinterpret_cast<void (*)()>(::GetProcAddress(comdlg32, "ChooseColorW")))
                    : nullptr;
  }();
  // False covers both a missing dialog function and a user who cancels; the caller's colour is
  // unchanged in either case.
  if (!choose || !choose(&cc)) return false;
  *color = cc.rgbResult;
  return true;
}

}  // namespace win
