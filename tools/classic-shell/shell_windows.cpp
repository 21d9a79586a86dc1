/*
 * Builds, paints and tears down the desktop and taskbar windows of the chosen shell layout.
 * InitShellResources has to run once before the first Build: it makes the fonts, icons and window
 * classes that the rebuilt windows share. Build creates the top-level windows hidden, fills them
 * with children and then shows them in a fixed z-order; Destroy takes them down so that Build can
 * run again. The window procedures learn about the current tree from globals such as g_tray and
 * g_desktopHost, which the builders set and Destroy clears.
 */
#include "shell_windows.h"

#include "tray_relay.h"

#include <cwchar>
#include <string>

namespace classic_shell {

namespace {

const COLORREF kTeal = RGB(0, 128, 128);
const int kTaskbarHeight = 28;
// Wine's taskbar is 20 px high; its tray icons grow leftwards from the right
// edge. That corner stays uncovered so they can be seen and clicked, and
// nothing of ours lies over the rest of Wine's taskbar but our own taskbar.
const int kWineTrayWidth = 76;
const int kWineTaskbarHeight = 20;
// The notification area: its icons' toolbar, then the clock.
const int kTrayIconsWidth = 24;
const int kClockWidth = 66;
// 2 + 24 + 66 + 2 = 94 px, with a 2 px margin at each end.
const int kNotifyWidth = 2 + kTrayIconsWidth + kClockWidth + 2;
// The start button spans 2 to 58, which leaves a gap of 4 px before the rebar.
const int kRebarLeft = 62;

const UINT_PTR kClockTimer = 1;
const int kStartButtonId = 100;

HINSTANCE g_instance;
TrayRelay* g_relay;
HFONT g_font, g_boldFont;
HBRUSH g_tealBrush;
WNDPROC g_buttonProc;  // the system "Button" procedure, under the round start button

// Of the incarnation that is up: the taskbar, and the desktop window that
// continues it above Wine's tray corner.
HWND g_tray, g_desktopHost;
RECT g_corner;  // that strip, in desktop coordinates
// The time as BridgeProc last painted it; its timer repaints only when the current text differs.
std::wstring g_bridgeTime;

// The system's application icon, shared: never destroyed.
HICON FallbackIcon(int size) {
  return static_cast<HICON>(
      LoadImageW(nullptr, MAKEINTRESOURCEW(32512), IMAGE_ICON, size, size, LR_SHARED));
}

// Tries the ids in order up to the closing 0 and returns the first icon that loads, or the shared
// fallback. The caller owns a loaded icon but must not destroy the fallback, so it has to tell the
// two apart.
HICON ShellIcon(const int* ids, int size) {
  HMODULE shell32 = GetModuleHandleW(L"shell32.dll");
  if (!shell32) shell32 = LoadLibraryW(L"shell32.dll");
  for (const int* id = ids; *id; ++id) {
    HICON icon = static_cast<HICON>(
        LoadImageW(shell32, MAKEINTRESOURCEW(*id), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
    if (icon) return icon;
  }
  return FallbackIcon(size);
}

// A copy goes into the list; the loaded icon is freed, so restarts leak none.
void AddShellIcon(HIMAGELIST list, const int* ids, int size) {
  HICON icon = ShellIcon(ids, size);
  ImageList_AddIcon(list, icon);
  // With LR_SHARED the same size gives the same handle again, so this comparison recognises the
  // fallback.
  if (icon != FallbackIcon(size)) DestroyIcon(icon);
}

// Resource ids in Wine's shell32, first choice first.
const int kIconMyComputer[] = {16, 15, 0};
const int kIconMyDocuments[] = {235, 4, 0};
const int kIconNetwork[] = {18, 17, 0};
const int kIconRecycleBin[] = {32, 33, 31, 0};
const int kIconBrowser[] = {512, 14, 13, 0};
const int kIconDesktop[] = {35, 34, 0};
const int kIconFolder[] = {4, 3, 0};
const int kIconDocument[] = {1, 0};

struct Item {
  const wchar_t* label;
  const int* icon;
};
const Item kDesktopItems[] = {
    {L"My Documents", kIconMyDocuments},  {L"My Computer", kIconMyComputer},
    {L"My Network Places", kIconNetwork}, {L"Recycle Bin", kIconRecycleBin},
    {L"Internet Explorer", kIconBrowser},
};
const Item kTasks[] = {
    {L"Inbox - Outlook Express", kIconDocument},
    {L"My Documents", kIconFolder},
    {L"Untitled - Notepad", kIconDocument},
};
const Item kQuickLaunch[] = {
    {L"Launch Internet Explorer Browser", kIconBrowser},
    {L"Show Desktop", kIconDesktop},
    {L"Launch Outlook Express", kIconDocument},
};
// Must equal the number of entries in kTasks, because the loops index both kTasks and g_taskIcons
// up to it.
const int kTaskCount = 3;
HICON g_taskIcons[kTaskCount];  // 16 px, drawn by the task lists that paint themselves

bool IsChildWindow(HWND hwnd) { return (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) != 0; }

// An opaque ExtTextOut without text fills the rectangle with the background colour, so there is no
// brush to create and free. The DC keeps that background colour afterwards.
void Fill(HDC dc, const RECT& r, COLORREF c) {
  SetBkColor(dc, c);
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

// The four-coloured flag of the start button, drawn rather than loaded so
// it does not depend on which icons Wine ships.
void DrawFlag(HDC dc, int x, int y) {
  const COLORREF colors[4] = {RGB(255, 0, 0), RGB(0, 160, 0), RGB(0, 0, 255), RGB(255, 200, 0)};
  for (int q = 0; q < 4; ++q) {
    // The remainder picks the column and the quotient the row. Each quarter is 7 by 6 px with a 1
    // px gap, so q = 3 starts at x + 8, y + 7.
    int qx = x + (q % 2) * 8, qy = y + (q / 2) * 7;
    for (int col = 0; col < 7; ++col) {
      // Columns 2 to 5 sit one pixel lower than columns 0, 1 and 6.
      int wave = (col < 2 || col > 5) ? 0 : 1;  // a slight wave
      RECT r = {qx + col, qy + wave, qx + col + 1, qy + wave + 6};
      Fill(dc, r, colors[q]);
    }
  }
}

// The later shells' logo: four panes of one colour, centred in r.
void DrawPanes(HDC dc, const RECT& r, COLORREF color) {
  // Two panes of 6 px and a gap of 2 make 14, so the logo starts 7 px left of and above the
  // centre.
  int x = (r.left + r.right) / 2 - 7, y = (r.top + r.bottom) / 2 - 7;
  for (int q = 0; q < 4; ++q) {
    RECT pane = {x + (q % 2) * 8, y + (q / 2) * 8, x + (q % 2) * 8 + 6, y + (q / 2) * 8 + 6};
    Fill(dc, pane, color);
  }
}

void DrawStartButton(const DRAWITEMSTRUCT* di) {
  HDC dc = di->hDC;
  RECT r = di->rcItem;
  bool pressed = (di->itemState & ODS_SELECTED) != 0;
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(dc, &r, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  // While the button is pressed, flag and label move one pixel right and down together with the
  // sunken edge.
  int shift = pressed ? 1 : 0;
  DrawFlag(dc, r.left + 5 + shift, r.top + (r.bottom - r.top - 13) / 2 + shift);
  HGDIOBJ old = SelectObject(dc, g_boldFont);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  RECT t = {r.left + 23 + shift, r.top + shift, r.right - 3 + shift, r.bottom + shift};
  DrawTextW(dc, L"Start", -1, &t, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  // The DC is lent by the button for this message, so it gets its own font back.
  SelectObject(dc, old);
  if (di->itemState & ODS_FOCUS) {
    RECT f = r;
    InflateRect(&f, -4, -4);
    DrawFocusRect(dc, &f);
  }
}

// Task buttons side by side, for the task lists that are not common controls.
void DrawTaskButtons(HDC dc, const RECT& client) {
  // The buttons share the width but grow to 160 px at most: 300 px gives three of 100, while 600
  // px gives three of 160 and leaves the rest empty. Each is drawn 2 px narrower than its share,
  // as a gap.
  int width = (client.right - client.left) / kTaskCount;
  if (width > 160) width = 160;
  HGDIOBJ old = SelectObject(dc, g_font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  for (int i = 0; i < kTaskCount; ++i) {
    RECT b = {client.left + i * width, client.top, client.left + (i + 1) * width - 2,
              client.bottom};
    DrawEdge(dc, &b, EDGE_RAISED, BF_RECT);
    DrawIconEx(dc, b.left + 4, (b.top + b.bottom) / 2 - 8, g_taskIcons[i], 16, 16, 0, nullptr,
               DI_NORMAL);
    RECT t = {b.left + 24, b.top, b.right - 3, b.bottom};
    DrawTextW(dc, kTasks[i].label, -1, &t, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS);
  }
  SelectObject(dc, old);
}

std::wstring TimeText() {
  wchar_t text[64];
  // A null time means the current local time. If formatting fails the clock still shows something.
  if (!GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, nullptr, nullptr, text, 64))
    wcscpy(text, L"12:00 PM");
  return text;
}

// Called each second although the text changes once a minute, so it compares first and spares the
// clock needless repaints. The time is kept as the window's text, which ClockProc paints and other
// programs can read.
void UpdateClock(HWND clock) {
  std::wstring text = TimeText();
  wchar_t old[64] = L"";
  GetWindowTextW(clock, old, 64);
  if (text != old) {
    SetWindowTextW(clock, text.c_str());
    InvalidateRect(clock, nullptr, TRUE);
  }
}

// ------------------------------------------------------------ window procedures

// Every WM_PAINT here paints the whole client area between BeginPaint and
// EndPaint; `draw` gets the DC and the client rectangle.
template <class Draw>
LRESULT PaintWith(HWND hwnd, Draw draw) {
  PAINTSTRUCT ps;
  // BeginPaint marks the area as painted and has the background erased with the class brush;
  // without it Windows would keep sending WM_PAINT.
  HDC dc = BeginPaint(hwnd, &ps);
  RECT r;
  GetClientRect(hwnd, &r);
  draw(dc, r);
  EndPaint(hwnd, &ps);
  return 0;
}

// Progman, and "WorkerW" both as a desktop of its own and as a plain child.
LRESULT CALLBACK DesktopProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // A child WorkerW needs no special treatment: what follows keeps a top-level desktop at the
  // bottom and paints the strip over Wine's tray corner.
  if (IsChildWindow(hwnd)) return DefWindowProcW(hwnd, msg, wp, lp);
  switch (msg) {
    case WM_WINDOWPOSCHANGING: {
      // The desktop stays behind every other window.
      auto* pos = reinterpret_cast<WINDOWPOS*>(lp);
      // Whatever place was asked for is replaced, so a click or another program cannot raise the
      // desktop. With SWP_NOZORDER the order does not change and the field is ignored.
      if (!(pos->flags & SWP_NOZORDER)) pos->hwndInsertAfter = HWND_BOTTOM;
      return 0;
    }
    case WM_PAINT: {
      return PaintWith(hwnd, [&](HDC dc, RECT&) {
        // Above Wine's tray corner our taskbar is continued, while it is shown.
        if (hwnd == g_desktopHost && g_tray && IsWindowVisible(g_tray)) {
          FillRect(dc, &g_corner, GetSysColorBrush(COLOR_BTNFACE));
          DrawEdge(dc, &g_corner, BDR_RAISEDINNER, BF_TOP);
        }
      });
    }
    case WM_MOUSEACTIVATE:
      // The click is still delivered, but the program in use keeps the focus.
      return MA_NOACTIVATE;
    case WM_CLOSE:
      return 0;  // the desktop is not closed by Alt+F4
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

// SHELLDLL_DefView and MSTaskSwWClass: their one child fills them.
LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_SIZE) {
    // The rebar resizes MSTaskSwWClass to fit its band, and the task list inside has to follow.
    // The first WM_SIZE comes during creation, when there is no child yet.
    if (HWND child = GetWindow(hwnd, GW_CHILD))
      MoveWindow(child, 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

// Shell_TrayWnd and Shell_SecondaryTrayWnd.
LRESULT CALLBACK TrayProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COPYDATA:
      // The sender is waiting in SendMessage, so the relay's result is what it gets back.
      return g_relay->Relay(wp, reinterpret_cast<const COPYDATASTRUCT*>(lp));
    case WM_DRAWITEM: {
      auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
      // Only the 2000 and XP start button is owner-drawn and asks its parent to paint it.
      if (di->CtlID == kStartButtonId) {
        DrawStartButton(di);
        return TRUE;
      }
      break;
    }
    case WM_PAINT: {
      return PaintWith(hwnd, [&](HDC dc, RECT& r) {
        DrawEdge(dc, &r, BDR_RAISEDINNER, BF_TOP);  // the light line along the top
      });
    }
    case WM_SHOWWINDOW:
      // DesktopProc draws the strip only while the taskbar is visible, so it must be repainted
      // when that changes. This message comes before the change, but the WM_PAINT it causes comes
      // later and sees the new state. The second taskbar shares this procedure and has no strip,
      // hence the test of hwnd.
      if (hwnd == g_tray && g_desktopHost) InvalidateRect(g_desktopHost, &g_corner, TRUE);
      break;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_CLOSE:
      return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT CALLBACK NotifyProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    return PaintWith(hwnd, [&](HDC dc, RECT& r) { DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT); });
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

// TrayClockWClass and ClockButton: the time as their text.
LRESULT CALLBACK ClockProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_TIMER:
      if (wp == kClockTimer) UpdateClock(hwnd);
      return 0;
    case WM_PAINT: {
      return PaintWith(hwnd, [&](HDC dc, RECT& r) {
        wchar_t text[64] = L"";
        GetWindowTextW(hwnd, text, 64);
        HGDIOBJ old = SelectObject(dc, g_font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        DrawTextW(dc, text, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        SelectObject(dc, old);
      });
    }
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT CALLBACK TaskListProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    return PaintWith(hwnd, [&](HDC dc, RECT& r) { DrawTaskButtons(dc, r); });
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

// The start button of class "Start" (Windows 10 and 11).
LRESULT CALLBACK StartProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    return PaintWith(hwnd, [&](HDC dc, RECT& r) { DrawPanes(dc, r, RGB(0, 120, 215)); });
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

// The round start button of Windows 7: a "Button" that paints itself.
LRESULT CALLBACK OrbProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT: {
      return PaintWith(hwnd, [&](HDC dc, RECT& r) {
        FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
        HBRUSH green = CreateSolidBrush(RGB(20, 120, 60));
        HGDIOBJ oldBrush = SelectObject(dc, green);
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
        // The circle keeps 1 px free above and below: in a window of 58 by 28 its diameter is 26
        // and it starts at x = 16.
        int d = r.bottom - r.top - 2, x = (r.left + r.right - d) / 2;
        Ellipse(dc, x, r.top + 1, x + d, r.top + 1 + d);
        // The old objects go back first, because a brush must not be deleted while it is selected
        // into a DC.
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        DeleteObject(green);
        DrawFlag(dc, (r.left + r.right) / 2 - 7, (r.top + r.bottom) / 2 - 7);
      });
    }
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
  }
  return CallWindowProcW(g_buttonProc, hwnd, msg, wp, lp);
}

// Windows 11: the XAML taskbar, drawn over the old children, which stay
// underneath it and show nothing whatever their visible flag says.
LRESULT CALLBACK BridgeProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_TIMER:
      // No erasing is asked for, since WM_PAINT fills the whole area itself; that avoids flicker.
      if (wp == kClockTimer && TimeText() != g_bridgeTime) InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_PAINT: {
      return PaintWith(hwnd, [&](HDC dc, RECT& r) {
        Fill(dc, r, RGB(238, 238, 242));
        RECT line = {r.left, r.top, r.right, r.top + 1};
        Fill(dc, line, RGB(200, 200, 205));
        // Start and the task icons in the middle, the time on the right.
        int cell = 36, count = 1 + kTaskCount;
        // Four cells of 36 px are centred as one group: in a bar 948 px wide they start at (948 -
        // 144) / 2 = 402. Start takes the first cell, and the first task icon lies at 402 + 36 +
        // 10 = 448.
        int x = (r.right - r.left - cell * count) / 2;
        RECT start = {x, r.top, x + cell, r.bottom};
        DrawPanes(dc, start, RGB(0, 103, 192));
        for (int i = 0; i < kTaskCount; ++i) {
          int ix = x + cell * (i + 1) + (cell - 16) / 2;
          DrawIconEx(dc, ix, (r.top + r.bottom) / 2 - 8, g_taskIcons[i], 16, 16, 0, nullptr,
                     DI_NORMAL);
        }
        // Stored as it is painted, so the timer compares against what is really on screen.
        g_bridgeTime = TimeText();
        RECT t = {r.right - 80, r.top, r.right - 6, r.bottom};
        HGDIOBJ old = SelectObject(dc, g_font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 0));
        DrawTextW(dc, g_bridgeTime.c_str(), -1, &t, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
        SelectObject(dc, old);
      });
    }
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

// Registered once per process; the classes outlive Destroy, so a rebuild finds them again.
void Register(const wchar_t* name, WNDPROC proc, HBRUSH background) {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = proc;
  wc.hInstance = g_instance;
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
  // Every parent paints its background, so a hidden child leaves nothing behind.
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  RegisterClassExW(&wc);
}

// Makes a child that is visible from the start, though nothing shows until its top-level window
// does. For a child window the menu parameter carries the id. The shared font is set here, so
// CreateFonts has to come first.
HWND Child(DWORD exStyle, const wchar_t* cls, const wchar_t* title, DWORD style, int x, int y,
           int w, int h, HWND parent, int id = 0) {
  HWND hwnd =
      CreateWindowExW(exStyle, cls, title, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), g_instance, nullptr);
  if (g_font) SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(g_font), FALSE);
  return hwnd;
}

HWND Clock(const wchar_t* cls, int x, int y, int w, int h, HWND parent, int id) {
  HWND clock = Child(0, cls, L"", 0, x, y, w, h, parent, id);
  // Sets the text at once, or the clock would stay blank until the first timer tick. The timer
  // belongs to the window and ends with it.
  UpdateClock(clock);
  SetTimer(clock, kClockTimer, 1000, nullptr);
  return clock;
}

void CreateFonts() {
  NONCLIENTMETRICSW ncm = {};
  // The size tells Windows which version of the structure this is; without it the call fails and
  // the font data stays zero.
  ncm.cbSize = sizeof ncm;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0);
  g_font = CreateFontIndirectW(&ncm.lfMessageFont);
  LOGFONTW bold = ncm.lfMessageFont;
  bold.lfWeight = FW_BOLD;
  g_boldFont = CreateFontIndirectW(&bold);
}

}  // namespace

// Ignores case, so "XP" works like "xp". An unknown name returns false and leaves *layout as it
// was.
bool ParseLayout(const wchar_t* name, Layout* layout) {
  struct Named {
    const wchar_t* name;
    Layout layout;
  };
  static const Named names[] = {{L"2000", Layout::k2000},
                                {L"xp", Layout::kXP},
                                {L"7", Layout::k7},
                                {L"10", Layout::k10},
                                {L"11", Layout::k11}};
  for (const Named& n : names) {
    if (_wcsicmp(name, n.name) == 0) {
      *layout = n.layout;
      return true;
    }
  }
  return false;
}

const char* LayoutName(Layout layout) {
  switch (layout) {
    case Layout::k2000:
      return "2000";
    case Layout::kXP:
      return "xp";
    case Layout::k7:
      return "7";
    case Layout::k10:
      return "10";
    case Layout::k11:
      return "11";
  }
  return "?";
}

// Call once, before the first Build. The instance has to be stored before Register uses it, and
// the icons loaded here are kept for the later incarnations.
void InitShellResources(HINSTANCE instance, TrayRelay* relay) {
  g_instance = instance;
  g_relay = relay;
  CreateFonts();
  for (int i = 0; i < kTaskCount; ++i) g_taskIcons[i] = ShellIcon(kTasks[i].icon, 16);

  g_tealBrush = CreateSolidBrush(kTeal);
  HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
  Register(L"Progman", DesktopProc, g_tealBrush);
  Register(L"WorkerW", DesktopProc, g_tealBrush);
  Register(L"SHELLDLL_DefView", HostProc, g_tealBrush);
  Register(L"Shell_TrayWnd", TrayProc, face);
  Register(L"Shell_SecondaryTrayWnd", TrayProc, face);
  Register(L"TrayNotifyWnd", NotifyProc, face);
  Register(L"TrayClockWClass", ClockProc, face);
  Register(L"ClockButton", ClockProc, face);
  Register(L"MSTaskSwWClass", HostProc, face);
  Register(L"MSTaskListWClass", TaskListProc, face);
  Register(L"Start", StartProc, face);
  // No background brush: BridgeProc paints its whole area, and erasing first would only flicker.
  Register(L"Windows.UI.Composition.DesktopWindowContentBridge", BridgeProc, nullptr);
}

void ShellWindows::Build(const ShellOptions& options) {
  // Read at each build, so a restart adapts to a changed screen size.
  const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
  HWND progman = BuildDesktop(options, cx, cy);
  // Has to be set before BuildTaskbar, which gives this title to the Windows 7 start button.
  orbTitle_ = options.orbTitle;
  HWND tray = BuildTaskbar(options.layout, cx, cy);
  HWND secondary = options.layout == Layout::k10 ? BuildSecondaryTaskbar(cx) : nullptr;

  // When a WorkerW hosts the desktop, Progman stays hidden; otherwise g_desktopHost is Progman
  // itself and the next call shows the same window again.
  ShowWindow(progman, options.desktopInWorkerW ? SW_HIDE : SW_SHOWNOACTIVATE);
  ShowWindow(g_desktopHost, SW_SHOWNOACTIVATE);
  SetWindowPos(g_desktopHost, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // Each window goes to the top of the topmost ones in turn, so the round button, coming last,
  // ends up above the taskbar. The second taskbar exists only for 10 and the button only for 7, so
  // null entries are skipped.
  for (HWND bar : {tray, secondary, orb_}) {
    if (!bar) continue;
    ShowWindow(bar, SW_SHOWNOACTIVATE);
    SetWindowPos(bar, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  // Paints now instead of waiting for the message loop, so the shell is on screen when Build
  // returns.
  UpdateWindow(g_desktopHost);
  UpdateWindow(tray);
}

// Returns Progman even when a WorkerW hosts the icons; that host is left in g_desktopHost, and
// Build decides which of the two to show.
HWND ShellWindows::BuildDesktop(const ShellOptions& options, int cx, int cy) {
  const Layout layout = options.layout;
  // Under Wine the desktop window would cover Wine's taskbar, so it stops
  // above it; the icon view covers the work area between our taskbars.
  const int height = cy - kWineTaskbarHeight, workBottom = cy - kTaskbarHeight;
  const int workTop = layout == Layout::k10 ? kTaskbarHeight : 0;  // below the second taskbar
  // On a 1024 by 768 screen this is x 948 to 1024 and y 740 to 748: the part of our taskbar's
  // height that lies above Wine's 20 px bar.
  g_corner = {cx - kWineTrayWidth, workBottom, cx, height};

  HWND progman =
      CreateWindowExW(WS_EX_TOOLWINDOW, L"Progman", L"Program Manager", WS_POPUP | WS_CLIPCHILDREN,
                      0, 0, cx, height, nullptr, nullptr, g_instance, nullptr);
  topLevel_.push_back(progman);
  HWND host = progman;
  if (options.desktopInWorkerW) {
    // Progman stays, empty and out of sight; the desktop is drawn by the WorkerW.
    host = CreateWindowExW(WS_EX_TOOLWINDOW, L"WorkerW", L"", WS_POPUP | WS_CLIPCHILDREN, 0, 0, cx,
                           height, nullptr, nullptr, g_instance, nullptr);
    topLevel_.push_back(host);
  }
  g_desktopHost = host;
  HWND defView = Child(0, L"SHELLDLL_DefView", L"", WS_CLIPCHILDREN, 0, workTop, cx,
                       workBottom - workTop, host);
  // LVS_SHAREIMAGELISTS keeps the list view from freeing its image list when it is destroyed;
  // images_ owns the list and Destroy frees it.
  HWND listView =
      Child(0, WC_LISTVIEWW, layout == Layout::k2000 ? L"" : L"FolderView",
            LVS_ICON | LVS_ALIGNLEFT | LVS_AUTOARRANGE | LVS_SINGLESEL | LVS_SHAREIMAGELISTS, 0, 0,
            cx, workBottom - workTop, defView, 1);
  if (layout == Layout::k11)  // the wallpaper's WorkerW, behind the icon view
    Child(0, L"WorkerW", L"", 0, 0, 0, cx, workBottom, progman);

  HIMAGELIST images = ImageList_Create(32, 32, ILC_COLOR32 | ILC_MASK, 8, 4);
  images_.push_back(images);
  for (const Item& item : kDesktopItems) AddShellIcon(images, item.icon, 32);
  SendMessageW(listView, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
  // The desktop's look of the time: white labels on the desktop colour.
  SendMessageW(listView, LVM_SETBKCOLOR, 0, kTeal);
  SendMessageW(listView, LVM_SETTEXTBKCOLOR, 0, kTeal);
  SendMessageW(listView, LVM_SETTEXTCOLOR, 0, RGB(255, 255, 255));
  SendMessageW(listView, LVM_SETICONSPACING, 0, MAKELPARAM(90, 75));
  int index = 0;
  for (const Item& item : kDesktopItems) {
    LVITEMW lvi = {};
    lvi.mask = LVIF_TEXT | LVIF_IMAGE;
    lvi.iItem = index;
    // The icons were added in the order of kDesktopItems, so item n uses image n.
    lvi.iImage = index;
    lvi.pszText = const_cast<wchar_t*>(item.label);
    SendMessageW(listView, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&lvi));
    ++index;
  }
  return progman;
}

// Creates the bar and its children from left to right. On a 1024 by 768 screen the bar starts at y
// = 740, is 948 px wide to leave Wine's tray corner free, and its children are 22 px high.
HWND ShellWindows::BuildTaskbar(Layout layout, int cx, int cy) {
  const int top = cy - kTaskbarHeight;
  const int width = cx - kWineTrayWidth;
  const int inner = kTaskbarHeight - 6;
  // Children with this style do not paint where a sibling above covers them, so the old Windows 11
  // parts cannot draw over the bridge.
  const DWORD under = layout == Layout::k11 ? WS_CLIPSIBLINGS : 0;  // below the XAML content
  HWND tray = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, L"Shell_TrayWnd", L"",
                              WS_POPUP | WS_CLIPCHILDREN, 0, top, width, kTaskbarHeight, nullptr,
                              nullptr, g_instance, nullptr);
  topLevel_.push_back(tray);
  taskbars_.push_back(tray);
  g_tray = tray;

  // Windows 7 gets no start button among the children; its round one is made further down as a
  // window of its own.
  if (layout == Layout::k2000 || layout == Layout::kXP)
    Child(0, L"Button", L"Start", BS_OWNERDRAW, 2, 3, 56, inner, tray, kStartButtonId);
  else if (layout == Layout::k10 || layout == Layout::k11)
    Child(0, L"Start", L"Start", under, 2, 3, 56, inner, tray, kStartButtonId);

  // With a bar of 948 px this is 948 - 62 - 94 - 4 = 788, so the rebar ends at 850, 4 px before
  // the notification area at 854.
  const int rebarWidth = width - kRebarLeft - kNotifyWidth - 4;
  // CCS_NORESIZE and CCS_NOPARENTALIGN make the control keep the position given here; a common
  // control would otherwise align itself with its parent's edge.
  HWND rebar = Child(0, REBARCLASSNAMEW, L"",
                     WS_CLIPCHILDREN | WS_CLIPSIBLINGS | RBS_BANDBORDERS | RBS_VARHEIGHT |
                         CCS_NODIVIDER | CCS_NORESIZE | CCS_NOPARENTALIGN,
                     kRebarLeft, 2, rebarWidth, kTaskbarHeight - 3, tray, 101);

  // Quick launch first: it is the rebar's first toolbar. Windows 7 has it
  // because the user added it; 10 and 11 go without.
  HWND quickLaunch = nullptr;
  if (layout != Layout::k10 && layout != Layout::k11) {
    quickLaunch = Child(0, TOOLBARCLASSNAMEW, L"Quick Launch",
                        TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_NORESIZE | CCS_NODIVIDER |
                            CCS_NOPARENTALIGN | TBSTYLE_TRANSPARENT,
                        0, 0, 80, inner, rebar, 102);
    // Tells the toolbar which TBBUTTON layout is used, and must come before buttons are added.
    SendMessageW(quickLaunch, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    HIMAGELIST small = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 4, 2);
    // A toolbar does not free its image list, so it is noted here for Destroy.
    images_.push_back(small);
    for (const Item& t : kQuickLaunch) AddShellIcon(small, t.icon, 16);
    SendMessageW(quickLaunch, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(small));
    TBBUTTON buttons[3] = {};
    for (int i = 0; i < 3; ++i) {
      buttons[i].iBitmap = i;
      buttons[i].idCommand = 200 + i;
      buttons[i].fsState = TBSTATE_ENABLED;
      buttons[i].fsStyle = BTNS_BUTTON;
    }
    SendMessageW(quickLaunch, TB_ADDBUTTONSW, 3, reinterpret_cast<LPARAM>(buttons));
  }

  const int bandLeft = quickLaunch ? 86 : 0;
  HWND taskSw = Child(0, L"MSTaskSwWClass", L"Running Applications", WS_CLIPCHILDREN, 0, 0,
                      rebarWidth - 100, inner, rebar, 103);
  // The task list is made before its host joins the rebar, so that it follows when the band gives
  // the host its final size.
  BuildTaskButtons(layout, taskSw, rebarWidth - 100, inner, under);

  REBARBANDINFOW band = {};
  band.cbSize = sizeof band;
  band.fMask = RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_SIZE | RBBIM_STYLE;
  band.fStyle = RBBS_CHILDEDGE | RBBS_GRIPPERALWAYS;
  band.cyMinChild = inner - 2;
  if (quickLaunch) {
    band.hwndChild = quickLaunch;
    band.cxMinChild = 72;
    band.cx = bandLeft;
    // Index -1 appends, so the order of these two calls puts quick launch to the left of the
    // tasks.
    SendMessageW(rebar, RB_INSERTBANDW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&band));
  }
  band.hwndChild = taskSw;
  band.cxMinChild = 100;
  // Takes what quick launch leaves: 788 - 86 = 702 px, or all 788 where there is no quick launch.
  band.cx = rebarWidth - bandLeft;
  SendMessageW(rebar, RB_INSERTBANDW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&band));

  // The clock; Wine's tray icons follow to its right, in Wine's taskbar.
  const int notifyLeft = width - kNotifyWidth;
  HWND notify = Child(0, L"TrayNotifyWnd", L"", WS_CLIPCHILDREN | under, notifyLeft, 3,
                      kNotifyWidth, inner, tray, 105);
  BuildTrayIcons(layout, notify, inner - 4);
  // On Windows 11 the bridge paints the time, so no clock window is made.
  if (layout != Layout::k11)
    Clock(L"TrayClockWClass", 2 + kTrayIconsWidth, 2, kClockWidth, inner - 4, notify, 106);

  if (layout == Layout::k11) {
    HWND bridge = Child(0, L"Windows.UI.Composition.DesktopWindowContentBridge", L"",
                        WS_CLIPSIBLINGS, 0, 0, width, kTaskbarHeight, tray, 107);
    // Created last but meant to cover the other children, so it is raised explicitly.
    SetWindowPos(bridge, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetTimer(bridge, kClockTimer, 1000, nullptr);
  }

  // Windows 7's round start button: a window of its own over the taskbar's
  // left end, of the taskbar's thread; owned by it, so it stays above it.
  if (layout == Layout::k7) {
    HWND orb = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, L"Button", orbTitle_.c_str(),
                               WS_POPUP | BS_PUSHBUTTON, 0, top, 58, kTaskbarHeight, tray, nullptr,
                               g_instance, nullptr);
    // The call returns the procedure it replaces, which OrbProc needs for the messages it does not
    // handle.
    g_buttonProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(orb, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(OrbProc)));
    // Listed after its owner, the taskbar, so that Destroy, going backwards, reaches it first.
    topLevel_.push_back(orb);
    orb_ = orb;
  }

  return tray;
}

// The notification area's icons: a toolbar of its own, in a pager from XP on
// (Windows 11 keeps them under its XAML content). Its one icon stands for the
// icons; the programs' real tray icons show in Wine's own taskbar.
void ShellWindows::BuildTrayIcons(Layout layout, HWND notify, int height) {
  HWND parent = notify;
  int x = 2;
  if (layout != Layout::k2000) {
    parent = Child(0, WC_PAGESCROLLERW, L"", 0, 2, 2, kTrayIconsWidth, height, notify, 107);
    x = 0;
  }
  HWND icons =
      Child(0, TOOLBARCLASSNAMEW, L"Notification Area",
            TBSTYLE_FLAT | CCS_NORESIZE | CCS_NODIVIDER | CCS_NOPARENTALIGN | TBSTYLE_TRANSPARENT,
            x, x, kTrayIconsWidth, height, parent, 108);
  SendMessageW(icons, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  HIMAGELIST small = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1);
  images_.push_back(small);
  AddShellIcon(small, kIconNetwork, 16);
  SendMessageW(icons, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(small));
  TBBUTTON button = {};
  button.iBitmap = 0;
  button.idCommand = 400;
  button.fsState = TBSTATE_ENABLED;
  button.fsStyle = BTNS_BUTTON;
  SendMessageW(icons, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&button));
}

// Picks the control by layout: a tab control for 2000, a toolbar for XP, and for the rest a window
// that paints its own buttons. Each fills taskSw and has the id 104.
void ShellWindows::BuildTaskButtons(Layout layout, HWND taskSw, int width, int height,
                                    DWORD under) {
  if (layout == Layout::k2000) {
    HWND tabs = Child(0, WC_TABCONTROLW, L"Tasks",
                      TCS_BUTTONS | TCS_FIXEDWIDTH | TCS_SINGLELINE | TCS_FOCUSNEVER, 0, 0, width,
                      height, taskSw, 104);
    HIMAGELIST taskIcons = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 4, 2);
    images_.push_back(taskIcons);
    // The list takes copies, so g_taskIcons stay valid for the next build after Destroy frees this
    // list.
    for (HICON icon : g_taskIcons) ImageList_AddIcon(taskIcons, icon);
    SendMessageW(tabs, TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(taskIcons));
    SendMessageW(tabs, TCM_SETITEMSIZE, 0, MAKELPARAM(160, height - 2));
    for (int i = 0; i < kTaskCount; ++i) {
      TCITEMW item = {};
      item.mask = TCIF_TEXT | TCIF_IMAGE;
      item.pszText = const_cast<wchar_t*>(kTasks[i].label);
      item.iImage = i;
      SendMessageW(tabs, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
    }
  } else if (layout == Layout::kXP) {
    HWND buttons = Child(0, TOOLBARCLASSNAMEW, L"Running Applications",
                         TBSTYLE_FLAT | TBSTYLE_LIST | CCS_NORESIZE | CCS_NODIVIDER |
                             CCS_NOPARENTALIGN | TBSTYLE_TRANSPARENT,
                         0, 0, width, height, taskSw, 104);
    SendMessageW(buttons, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    HIMAGELIST taskIcons = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 4, 2);
    images_.push_back(taskIcons);
    for (HICON icon : g_taskIcons) ImageList_AddIcon(taskIcons, icon);
    SendMessageW(buttons, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(taskIcons));
    // Minimum and maximum are equal, which fixes the button width at 150 px.
    SendMessageW(buttons, TB_SETBUTTONWIDTH, 0, MAKELPARAM(150, 150));
    TBBUTTON tb[kTaskCount] = {};
    for (int i = 0; i < kTaskCount; ++i) {
      tb[i].iBitmap = i;
      tb[i].idCommand = 300 + i;
      tb[i].fsState = TBSTATE_ENABLED;
      // In a check group, pressing one button releases the one that was down, as with the active
      // task.
      tb[i].fsStyle = BTNS_BUTTON | BTNS_CHECKGROUP;
      tb[i].iString = reinterpret_cast<INT_PTR>(kTasks[i].label);
    }
    SendMessageW(buttons, TB_ADDBUTTONSW, kTaskCount, reinterpret_cast<LPARAM>(tb));
  } else {
    // Needs no items or image list: TaskListProc draws straight from kTasks and g_taskIcons.
    Child(0, L"MSTaskListWClass", L"Running Applications", under, 0, 0, width, height, taskSw, 104);
  }
}

// Windows 10's taskbar of a second monitor, here a strip along the top.
HWND ShellWindows::BuildSecondaryTaskbar(int cx) {
  const int inner = kTaskbarHeight - 6;
  // Uses the full screen width, since Wine's tray corner is at the bottom and nothing has to stay
  // free here.
  HWND secondary = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, L"Shell_SecondaryTrayWnd", L"",
                                   WS_POPUP | WS_CLIPCHILDREN, 0, 0, cx, kTaskbarHeight, nullptr,
                                   nullptr, g_instance, nullptr);
  topLevel_.push_back(secondary);
  taskbars_.push_back(secondary);
  Child(0, L"Start", L"Start", 0, 2, 3, 56, inner, secondary, kStartButtonId);
  const int clockWidth = 76;
  // On a screen 1024 px wide this is 1024 - 62 - 76 - 8 = 878, so it ends at 940, 4 px before the
  // clock at 944.
  HWND worker = Child(0, L"WorkerW", L"", WS_CLIPCHILDREN, kRebarLeft, 3,
                      cx - kRebarLeft - clockWidth - 8, inner, secondary, 101);
  Child(0, L"MSTaskListWClass", L"Running Applications", 0, 0, 0, cx - kRebarLeft - clockWidth - 8,
        inner, worker, 102);
  Clock(L"ClockButton", cx - clockWidth - 4, 3, clockWidth, inner, secondary, 103);
  return secondary;
}

// Leaves fonts, icons and window classes alone, because the next Build uses them again. The lists
// end up empty, so a second call in a row destroys nothing.
void ShellWindows::Destroy() {
  // Cleared first, so that messages arriving while the windows go do not lead to handles that are
  // about to die.
  g_tray = g_desktopHost = nullptr;
  // Backwards, so the round button goes before the taskbar that owns it; destroying the owner
  // first would take the button along and leave a dead handle in the list. Children and their
  // timers go with their parents.
  for (auto it = topLevel_.rbegin(); it != topLevel_.rend(); ++it) DestroyWindow(*it);
  // Only after the windows, which draw from these lists as long as they exist.
  for (HIMAGELIST images : images_) ImageList_Destroy(images);
  topLevel_.clear();
  taskbars_.clear();
  orb_ = nullptr;
  images_.clear();
}

namespace {

BOOL CALLBACK ShowIfHidden(HWND hwnd, LPARAM shown) {
  // Tests the window's own style, not IsWindowVisible, which is also false for a child whose
  // parent is hidden and would count it wrongly.
  if (!(GetWindowLongW(hwnd, GWL_STYLE) & WS_VISIBLE)) {
    ShowWindow(hwnd, SW_SHOWNA);
    ++*reinterpret_cast<int*>(shown);
  }
  return TRUE;
}

}  // namespace

// Returns how many windows had to be shown: 2 if a program had hidden the clock and the rebar.
// EnumChildWindows reaches nested children too, but not the taskbar itself. The round button is no
// child of the taskbar and is checked separately.
int ShellWindows::ShowTaskbarChildren() {
  int shown = 0;
  for (HWND bar : taskbars_) EnumChildWindows(bar, ShowIfHidden, reinterpret_cast<LPARAM>(&shown));
  if (orb_) ShowIfHidden(orb_, reinterpret_cast<LPARAM>(&shown));
  return shown;
}

}  // namespace classic_shell
