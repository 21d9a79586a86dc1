// classic-shell: a Windows 2000-like shell for the Wine virtual desktop.
//
// It builds the window tree the shell of that era had, with the same classes
// and the same parent/child chains, so that a program which finds the desktop
// list view, the taskbar, the clock, the task buttons, the quick launch bar
// and the start button by class name finds them here. Wine's own taskbar
// stays underneath; its tray corner is left uncovered so its icons remain
// visible and clickable, and tray traffic sent to this taskbar is passed on
// to Wine's.
#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>

namespace {

const COLORREF kTeal = RGB(0, 128, 128);
const int kTaskbarHeight = 28;
// Wine's taskbar is 20 px high; its tray icons grow leftwards from the right
// edge. That corner stays uncovered so they can be seen and clicked, and
// nothing of ours lies over the rest of Wine's taskbar but our own taskbar.
const int kWineTrayWidth = 76;
const int kWineTaskbarHeight = 20;
const int kNotifyWidth = 70;

const UINT_PTR kClockTimer = 1;

HINSTANCE g_instance;
HWND g_progman, g_defView, g_listView;
HWND g_tray, g_start, g_rebar, g_taskSw, g_tabs, g_quickLaunch, g_notify, g_clock;
HFONT g_font, g_boldFont;
HBRUSH g_tealBrush;
RECT g_corner;  // the strip of the desktop above Wine's tray corner

HICON ShellIcon(const int* ids, int size) {
  HMODULE shell32 = GetModuleHandleW(L"shell32.dll");
  if (!shell32) shell32 = LoadLibraryW(L"shell32.dll");
  for (const int* id = ids; *id; ++id) {
    HICON icon = static_cast<HICON>(
        LoadImageW(shell32, MAKEINTRESOURCEW(*id), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
    if (icon) return icon;
  }
  return static_cast<HICON>(
      LoadImageW(nullptr, MAKEINTRESOURCEW(32512), IMAGE_ICON, size, size, LR_SHARED));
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

struct DesktopItem {
  const wchar_t* label;
  const int* icon;
};
const DesktopItem kDesktopItems[] = {
    {L"My Documents", kIconMyDocuments},     {L"My Computer", kIconMyComputer},
    {L"My Network Places", kIconNetwork},    {L"Recycle Bin", kIconRecycleBin},
    {L"Internet Explorer", kIconBrowser},
};

struct TaskItem {
  const wchar_t* label;
  const int* icon;
};
const TaskItem kTasks[] = {
    {L"Inbox - Outlook Express", kIconDocument},
    {L"My Documents", kIconFolder},
    {L"Untitled - Notepad", kIconDocument},
};
const TaskItem kQuickLaunch[] = {
    {L"Launch Internet Explorer Browser", kIconBrowser},
    {L"Show Desktop", kIconDesktop},
    {L"Launch Outlook Express", kIconDocument},
};

void Fill(HDC dc, const RECT& r, COLORREF c) {
  SetBkColor(dc, c);
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

// The four-coloured flag of the start button, drawn rather than loaded so
// it does not depend on which icons Wine ships.
void DrawFlag(HDC dc, int x, int y) {
  const COLORREF colors[4] = {RGB(255, 0, 0), RGB(0, 160, 0), RGB(0, 0, 255), RGB(255, 200, 0)};
  for (int q = 0; q < 4; ++q) {
    int qx = x + (q % 2) * 8, qy = y + (q / 2) * 7;
    for (int col = 0; col < 7; ++col) {
      int wave = (col < 2 || col > 5) ? 0 : 1;  // a slight wave
      RECT r = {qx + col, qy + wave, qx + col + 1, qy + wave + 6};
      Fill(dc, r, colors[q]);
    }
  }
}

void DrawStartButton(const DRAWITEMSTRUCT* di) {
  HDC dc = di->hDC;
  RECT r = di->rcItem;
  bool pressed = (di->itemState & ODS_SELECTED) != 0;
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(dc, &r, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  int shift = pressed ? 1 : 0;
  DrawFlag(dc, r.left + 5 + shift, r.top + (r.bottom - r.top - 13) / 2 + shift);
  HGDIOBJ old = SelectObject(dc, g_boldFont);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  RECT t = {r.left + 23 + shift, r.top + shift, r.right - 3 + shift, r.bottom + shift};
  DrawTextW(dc, L"Start", -1, &t, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  SelectObject(dc, old);
  if (di->itemState & ODS_FOCUS) {
    RECT f = r;
    InflateRect(&f, -4, -4);
    DrawFocusRect(dc, &f);
  }
}

BOOL CALLBACK FindForeignTray(HWND w, LPARAM found) {
  wchar_t cls[64];
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  if (pid != GetCurrentProcessId() && GetClassNameW(w, cls, 64) &&
      wcscmp(cls, L"Shell_TrayWnd") == 0) {
    *reinterpret_cast<HWND*>(found) = w;
    return FALSE;
  }
  return TRUE;
}

// Wine's own taskbar: the "Shell_TrayWnd" that belongs to another process.
HWND WineTray() {
  static HWND cached;
  if (cached && IsWindow(cached)) return cached;
  cached = nullptr;
  EnumWindows(FindForeignTray, reinterpret_cast<LPARAM>(&cached));
  return cached;
}

void UpdateClock() {
  wchar_t text[64];
  if (!GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, nullptr, nullptr, text, 64))
    wcscpy(text, L"12:00 PM");
  wchar_t old[64] = L"";
  GetWindowTextW(g_clock, old, 64);
  if (wcscmp(old, text) != 0) {
    SetWindowTextW(g_clock, text);
    InvalidateRect(g_clock, nullptr, TRUE);
  }
}

LRESULT CALLBACK ProgmanProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_WINDOWPOSCHANGING: {
      // The desktop stays behind every other window.
      auto* pos = reinterpret_cast<WINDOWPOS*>(lp);
      if (!(pos->flags & SWP_NOZORDER)) pos->hwndInsertAfter = HWND_BOTTOM;
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      // Above Wine's tray corner our taskbar is continued, while it is shown.
      if (g_tray && IsWindowVisible(g_tray)) {
        FillRect(dc, &g_corner, GetSysColorBrush(COLOR_BTNFACE));
        DrawEdge(dc, &g_corner, BDR_RAISEDINNER, BF_TOP);
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_CLOSE:
      return 0;  // the desktop is not closed by Alt+F4
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT CALLBACK DefViewProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_SIZE && g_listView)
    MoveWindow(g_listView, 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
  return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT CALLBACK TrayProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COPYDATA: {
      // Shell_NotifyIcon finds this taskbar first; Wine's taskbar owns the icons.
      HWND wine = WineTray();
      if (!wine) return FALSE;
      return SendMessageW(wine, WM_COPYDATA, wp, lp);
    }
    case WM_DRAWITEM: {
      auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
      if (di->hwndItem == g_start) {
        DrawStartButton(di);
        return TRUE;
      }
      break;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT r;
      GetClientRect(hwnd, &r);
      DrawEdge(dc, &r, BDR_RAISEDINNER, BF_TOP);  // the light line along the top
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_SHOWWINDOW:
      InvalidateRect(g_progman, &g_corner, TRUE);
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
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT CALLBACK ClockProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_TIMER:
      if (wp == kClockTimer) UpdateClock();
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT r;
      GetClientRect(hwnd, &r);
      wchar_t text[64] = L"";
      GetWindowTextW(hwnd, text, 64);
      HGDIOBJ old = SelectObject(dc, g_font);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
      DrawTextW(dc, text, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
      SelectObject(dc, old);
      EndPaint(hwnd, &ps);
      return 0;
    }
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT CALLBACK TaskSwProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_SIZE && g_tabs) MoveWindow(g_tabs, 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
  return DefWindowProcW(hwnd, msg, wp, lp);
}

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

HWND Child(DWORD exStyle, const wchar_t* cls, const wchar_t* title, DWORD style, int x, int y,
           int w, int h, HWND parent, int id = 0) {
  HWND hwnd = CreateWindowExW(exStyle, cls, title, WS_CHILD | WS_VISIBLE | style, x, y, w, h,
                              parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                              g_instance, nullptr);
  if (g_font) SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(g_font), FALSE);
  return hwnd;
}

void CreateFonts() {
  NONCLIENTMETRICSW ncm = {};
  ncm.cbSize = sizeof ncm;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0);
  g_font = CreateFontIndirectW(&ncm.lfMessageFont);
  LOGFONTW bold = ncm.lfMessageFont;
  bold.lfWeight = FW_BOLD;
  g_boldFont = CreateFontIndirectW(&bold);
}

void CreateDesktop(int cx, int cy) {
  // Under Wine the desktop window would cover Wine's taskbar, so it stops
  // above it; the icon view covers the work area above our taskbar.
  const int height = cy - kWineTaskbarHeight, work = cy - kTaskbarHeight;
  g_corner = {cx - kWineTrayWidth, work, cx, height};
  g_progman = CreateWindowExW(WS_EX_TOOLWINDOW, L"Progman", L"Program Manager",
                              WS_POPUP | WS_CLIPCHILDREN, 0, 0, cx, height, nullptr, nullptr,
                              g_instance, nullptr);
  g_defView = Child(0, L"SHELLDLL_DefView", L"", WS_CLIPCHILDREN, 0, 0, cx, work, g_progman);
  g_listView = Child(0, WC_LISTVIEWW, L"",
                     LVS_ICON | LVS_ALIGNLEFT | LVS_AUTOARRANGE | LVS_SINGLESEL |
                         LVS_SHAREIMAGELISTS,
                     0, 0, cx, work, g_defView, 1);

  HIMAGELIST images = ImageList_Create(32, 32, ILC_COLOR32 | ILC_MASK, 8, 4);
  for (const DesktopItem& item : kDesktopItems) ImageList_AddIcon(images, ShellIcon(item.icon, 32));
  SendMessageW(g_listView, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(images));

  // The desktop's look of the time: white labels on the desktop colour.
  SendMessageW(g_listView, LVM_SETBKCOLOR, 0, kTeal);
  SendMessageW(g_listView, LVM_SETTEXTBKCOLOR, 0, kTeal);
  SendMessageW(g_listView, LVM_SETTEXTCOLOR, 0, RGB(255, 255, 255));
  SendMessageW(g_listView, LVM_SETICONSPACING, 0, MAKELPARAM(90, 75));

  int index = 0;
  for (const DesktopItem& item : kDesktopItems) {
    LVITEMW lvi = {};
    lvi.mask = LVIF_TEXT | LVIF_IMAGE;
    lvi.iItem = index;
    lvi.iImage = index;
    lvi.pszText = const_cast<wchar_t*>(item.label);
    SendMessageW(g_listView, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&lvi));
    ++index;
  }
}

void CreateTaskbar(int cx, int cy) {
  const int top = cy - kTaskbarHeight;
  const int width = cx - kWineTrayWidth;
  g_tray = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, L"Shell_TrayWnd", L"",
                           WS_POPUP | WS_CLIPCHILDREN, 0, top, width, kTaskbarHeight, nullptr,
                           nullptr, g_instance, nullptr);

  const int inner = kTaskbarHeight - 6;
  g_start = Child(0, L"Button", L"Start", BS_OWNERDRAW, 2, 3, 56, inner, g_tray, 100);

  const int rebarLeft = 62;
  const int rebarWidth = width - rebarLeft - kNotifyWidth - 4;
  g_rebar = Child(0, REBARCLASSNAMEW, L"",
                  WS_CLIPCHILDREN | WS_CLIPSIBLINGS | RBS_BANDBORDERS | RBS_VARHEIGHT |
                      CCS_NODIVIDER | CCS_NORESIZE | CCS_NOPARENTALIGN,
                  rebarLeft, 2, rebarWidth, kTaskbarHeight - 3, g_tray, 101);

  // Quick launch first: it is the rebar's first toolbar.
  g_quickLaunch = Child(0, TOOLBARCLASSNAMEW, L"Quick Launch",
                        TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_NORESIZE | CCS_NODIVIDER |
                            CCS_NOPARENTALIGN | TBSTYLE_TRANSPARENT,
                        0, 0, 80, inner, g_rebar, 102);
  SendMessageW(g_quickLaunch, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  HIMAGELIST small = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 4, 2);
  for (const TaskItem& t : kQuickLaunch) ImageList_AddIcon(small, ShellIcon(t.icon, 16));
  SendMessageW(g_quickLaunch, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(small));
  TBBUTTON buttons[3] = {};
  for (int i = 0; i < 3; ++i) {
    buttons[i].iBitmap = i;
    buttons[i].idCommand = 200 + i;
    buttons[i].fsState = TBSTATE_ENABLED;
    buttons[i].fsStyle = BTNS_BUTTON;
  }
  SendMessageW(g_quickLaunch, TB_ADDBUTTONSW, 3, reinterpret_cast<LPARAM>(buttons));

  g_taskSw = Child(0, L"MSTaskSwWClass", L"Running Applications", WS_CLIPCHILDREN, 0, 0,
                   rebarWidth - 100, inner, g_rebar, 103);
  g_tabs = Child(0, WC_TABCONTROLW, L"Tasks",
                 TCS_BUTTONS | TCS_FIXEDWIDTH | TCS_SINGLELINE | TCS_FOCUSNEVER, 0, 0,
                 rebarWidth - 100, inner, g_taskSw, 104);
  HIMAGELIST taskIcons = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 4, 2);
  for (const TaskItem& t : kTasks) ImageList_AddIcon(taskIcons, ShellIcon(t.icon, 16));
  SendMessageW(g_tabs, TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(taskIcons));
  SendMessageW(g_tabs, TCM_SETITEMSIZE, 0, MAKELPARAM(160, inner - 2));
  int i = 0;
  for (const TaskItem& t : kTasks) {
    TCITEMW item = {};
    item.mask = TCIF_TEXT | TCIF_IMAGE;
    item.pszText = const_cast<wchar_t*>(t.label);
    item.iImage = i;
    SendMessageW(g_tabs, TCM_INSERTITEMW, i++, reinterpret_cast<LPARAM>(&item));
  }

  REBARBANDINFOW band = {};
  band.cbSize = sizeof band;
  band.fMask = RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_SIZE | RBBIM_STYLE;
  band.fStyle = RBBS_CHILDEDGE | RBBS_GRIPPERALWAYS;
  band.hwndChild = g_quickLaunch;
  band.cxMinChild = 72;
  band.cyMinChild = inner - 2;
  band.cx = 86;
  SendMessageW(g_rebar, RB_INSERTBANDW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&band));
  band.hwndChild = g_taskSw;
  band.cxMinChild = 100;
  band.cx = rebarWidth - 86;
  SendMessageW(g_rebar, RB_INSERTBANDW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&band));

  // The clock; Wine's tray icons follow to its right, in Wine's taskbar.
  const int notifyLeft = width - kNotifyWidth;
  g_notify = Child(0, L"TrayNotifyWnd", L"", WS_CLIPCHILDREN, notifyLeft, 3, kNotifyWidth,
                   inner, g_tray, 105);
  g_clock = Child(0, L"TrayClockWClass", L"", 0, 2, 2, kNotifyWidth - 4, inner - 4, g_notify,
                  106);
  UpdateClock();
  SetTimer(g_clock, kClockTimer, 1000, nullptr);
}

// Wine's explorer makes its own taskbar when the desktop starts; ours must
// come after it to be the one FindWindow returns.
void WaitForWineTray() {
  GetDesktopWindow();
  for (int i = 0; i < 100 && !WineTray(); ++i) Sleep(50);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  g_instance = instance;
  INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES |
                                              ICC_COOL_CLASSES | ICC_TAB_CLASSES};
  InitCommonControlsEx(&icc);
  CreateFonts();
  WaitForWineTray();

  g_tealBrush = CreateSolidBrush(kTeal);
  HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
  Register(L"Progman", ProgmanProc, g_tealBrush);
  Register(L"SHELLDLL_DefView", DefViewProc, g_tealBrush);
  Register(L"Shell_TrayWnd", TrayProc, face);
  Register(L"TrayNotifyWnd", NotifyProc, face);
  Register(L"TrayClockWClass", ClockProc, face);
  Register(L"MSTaskSwWClass", TaskSwProc, face);

  const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
  CreateDesktop(cx, cy);
  CreateTaskbar(cx, cy);
  ShowWindow(g_progman, SW_SHOWNOACTIVATE);
  SetWindowPos(g_progman, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ShowWindow(g_tray, SW_SHOWNOACTIVATE);
  SetWindowPos(g_tray, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  UpdateWindow(g_progman);
  UpdateWindow(g_tray);

  std::printf("ready\n");
  std::fflush(stdout);

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
