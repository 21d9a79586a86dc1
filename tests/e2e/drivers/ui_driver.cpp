// Drives the Windows backend's user-interface calls on the Wine desktop, one
// step per command, so a scenario can look at the screen between the steps.
// Every call under test goes through win::Win32Api, pictures and the tray
// icon through the component library's helpers on top of it; plain Win32 is
// used only for what the driver itself needs (a timer, screen coordinates).
//
//   paint        creates the window, waits for its first paint, reports facts
//   menu         tracks an owner-drawn popup menu; answers once it is drawn
//   menu-result  what TrackPopupMenu returned (the menu closes by a timer)
//   tray         adds a tray icon made from pixels
//   tray-delete  removes it
//   state        minimise, restore and placement round trips
//   color        opens the colour dialog on 0x123456 with CC_RGBINIT; the
//                scenario closes it; reports the answer and the colour
//   quit         destroys the window and runs the loop to WM_QUIT
//   titles       two children of one class, titled and untitled: what an
//                empty title and no title find
//   registry     deletes a key that has subkeys; writes a REG_SZ through the
//                wide API (the scenario reads it back with `reg export`)
#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "components/graphics.h"
#include "components/trayicon.h"
#include "platform/win32/win32_api.h"

using namespace win;

namespace {

// The one backend of the run. main puts it in force with ApiScope, so the vcl helpers used here
// and the direct calls act through the same object.
Win32Api g_api;
// Zero until "paint" has run. The menu, tray, state, color, titles and quit commands all use this
// handle, so "paint" has to come before them; "registry" does not need it.
Hwnd g_window = 0;
bool g_painted = false;
bool g_quit = false;
int g_posted = 0;
std::vector<DWord> g_sizes;  // WM_SIZE types seen
std::vector<std::uint64_t> g_measured;
std::vector<std::uint64_t> g_drawn;
// Set at the fourth draw and not cleared again, so the report and the closing timer belong to the
// first menu of the run.
bool g_menuAnswered = false;
Handle g_icon = 0;

constexpr UINT kMenuTimer = 7;
constexpr DWord kBand = 0xFF00FF;  // the menu's band colour
constexpr int kBandWidth = 24;

void Line(const std::string& s) { std::printf("%s\n", s.c_str()); }
// Ends a reply. The flush matters because output to a pipe is buffered: without it the scenario
// would wait for lines still held in this process.
void Ok() {
  std::printf("ok\n");
  std::fflush(stdout);
}
std::string Num(long long v) { return std::to_string(v); }
std::string Hex(unsigned long long v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%llX", v);
  return buf;
}
std::string RectText(const Rect& r) {
  return Num(r.left) + "," + Num(r.top) + "," + Num(r.right) + "," + Num(r.bottom);
}
// The backend's window handles are plain numbers, so they are cast back to HWND for direct Win32
// calls, here and elsewhere.
Point ClientOrigin(Hwnd h) {
  POINT p{0, 0};
  ::ClientToScreen(reinterpret_cast<HWND>(static_cast<uintptr_t>(h)), &p);
  return Point{static_cast<int>(p.x), static_cast<int>(p.y)};
}

// Dispatches what is queued and returns instead of waiting for more. Once WM_QUIT is met, g_quit
// makes later calls return at once.
void Pump() {
  Msg m;
  while (!g_quit && g_api.PeekMessageA(&m)) {
    if (m.message == WM_QUIT) {
      g_quit = true;
      break;
    }
    g_api.DispatchMessageA(m);
  }
}

// The band of the program's menu: a blue-to-grey gradient, an untouched
// column, shadow and highlight lines, and the title written upwards.
void PaintBand(Hdc dc, const Rect& band) {
  const int height = band.bottom - band.top;
  // At least 2 strips, so that n - 1 below is never a zero divisor, and at most 32. A height of
  // 100 gives 32 strips of 3 rows, leaving 4 rows for the fill after the loop; a height of 1 gives
  // strips of no rows, and that fill paints everything.
  const int n = height < 2 ? 2 : (height > 32 ? 32 : height);
  const int h = height / n;
  // The fill stops three columns short of the right edge. In a band 24 wide it covers columns 0 to
  // 20, column 21 stays untouched, and the two lines take 22 and 23.
  Rect r{band.left, band.top, band.right - 3, band.top};
  for (int i = 0; i < n; ++i) {
    // Blue falls from 255 in the first strip to 128 in the last. A colour here is 0xBBGGRR, so the
    // strips run from 0xFF8080 to 0x808080, the colour that the rows left over also get.
    const DWord blue = static_cast<DWord>(255 - MulDiv(i, 255 - 128, n - 1));
    Handle brush = g_api.CreateSolidBrush((blue << 16) | 0x8080);
    r.top = band.top + i * h;
    r.bottom = r.top + h;
    g_api.FillRect(dc, r, brush);
    g_api.DeleteObject(brush);
  }
  Handle end = g_api.CreateSolidBrush(0x808080);
  g_api.FillRect(dc, Rect{band.left, band.top + n * h, band.right - 3, band.bottom}, end);
  g_api.DeleteObject(end);
  const int lines[2] = {COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT};
  for (int i = 0; i < 2; ++i) {
    Handle pen = g_api.CreatePen(PS_SOLID, 1, g_api.GetSysColor(lines[i]));
    Handle old = g_api.SelectObject(dc, pen);
    g_api.MoveToEx(dc, band.right - 2 + i, band.top);
    g_api.LineTo(dc, band.right - 2 + i, band.bottom);
    // The old pen goes back first, because GDI does not delete a pen that is still selected into a
    // device context. The font below is handled in the same order.
    g_api.SelectObject(dc, old);
    g_api.DeleteObject(pen);
  }
  LogFont lf;
  // A negative height asks for 16 pixels of character height rather than cell height. The
  // escapement is in tenths of a degree, so 900 turns the text by 90 degrees and it runs upwards
  // from near the band's bottom.
  lf.lfHeight = -16;
  lf.lfEscapement = 900;
  lf.lfWeight = FW_BOLD;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfPitchAndFamily = VARIABLE_PITCH;
  lf.lfFaceName = "Tahoma";
  Handle font = g_api.CreateFontIndirectA(lf);
  Handle oldFont = g_api.SelectObject(dc, font);
  g_api.SetBkMode(dc, TRANSPARENT);
  g_api.SetTextColor(dc, 0xC0C0C0);
  g_api.ExtTextOutA(dc, band.left, band.bottom - 5, ETO_CLIPPED, &band, "Nimbrel! 2000");
  g_api.SelectObject(dc, oldFont);
  g_api.DeleteObject(font);
}

// A 16 x 16 picture, stored row by row, with an 8 x 8 square in the middle and a border four
// pixels wide.
Pixels Square(DWord inside, DWord border) {
  Pixels p{16, 16, std::vector<DWord>(256, border)};
  for (int y = 4; y < 12; ++y)
    for (int x = 4; x < 12; ++x) p.data[static_cast<size_t>(y) * 16 + x] = inside;
  return p;
}

void Paint(Hwnd hwnd) {
  Rect update;
  Hdc dc = g_api.BeginPaint(hwnd, &update);
  Rect client;
  g_api.GetClientRect(hwnd, &client);
  PaintBand(dc, Rect{0, 0, kBandWidth, client.bottom});
  Handle green = g_api.CreateSolidBrush(0x00C000);
  // This lies exactly under the first picture, so its white border must show green if the
  // transparency works.
  g_api.FillRect(dc, Rect{40, 10, 56, 26}, green);
  g_api.DeleteObject(green);
  vcl::DrawPixels(dc, 40, 10, Square(0x0000FF, 0xFFFFFF), 0xFFFFFF);      // red, white see-through
  vcl::DrawPixels(dc, 70, 10, Square(0xFF0000, 0x00FFFF), std::nullopt);  // blue in yellow
  const int saved = g_api.SaveDC(dc);
  g_api.IntersectClipRect(dc, Rect{100, 10, 108, 26});
  Handle black = g_api.CreateSolidBrush(0);
  g_api.FillRect(dc, Rect{100, 10, 116, 26}, black);  // only the left half shows
  g_api.DeleteObject(black);
  // Lifts the clip again; the text that follows lies outside it and would not appear.
  g_api.RestoreDC(dc, saved);
  Rect text{40, 40, 300, 60};
  g_api.SetBkMode(dc, TRANSPARENT);
  g_api.SetTextColor(dc, 0);
  g_api.DrawTextA(dc, "Grüße aus dem Fenster", &text, DT_SINGLELINE | DT_NOPREFIX);
  // Marks the window as painted; without the BeginPaint and EndPaint pair, WM_PAINT would keep
  // coming back.
  g_api.EndPaint(hwnd);
  g_painted = true;
}

LResult Proc(Hwnd hwnd, DWord msg, WParam wParam, LParam lParam) {
  switch (msg) {
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    case WM_SIZE:
      g_sizes.push_back(static_cast<DWord>(wParam));
      break;
    case WM_USER + 2:
      ++g_posted;
      return 0;
    // itemData is the number CmdMenu gave each entry, 11 to 15. The separator, 12, is 9 pixels
    // high and the others 20.
    case WM_MEASUREITEM: {
      auto* mi = reinterpret_cast<MeasureItem*>(lParam);
      g_measured.push_back(mi->itemData);
      mi->itemWidth = 120;
      mi->itemHeight = mi->itemData == 12 ? 9 : 20;
      return 1;
    }
    case WM_DRAWITEM: {
      auto* di = reinterpret_cast<DrawItem*>(lParam);
      g_drawn.push_back(di->itemData);
      Rect clip;
      g_api.GetClipBox(di->hDC, &clip);
      // The menu's window is not handed to the program, so it is found through the device context
      // being drawn on.
      Hwnd menuWindow = g_api.WindowFromDC(di->hDC);
      Rect menuClient{};
      g_api.GetClientRect(menuWindow, &menuClient);
      // The band spans the height of the clip box, not just this item's, and is painted again with
      // each item. Item 15 sits in the sub-menu, which has no band.
      if (di->itemData != 15) PaintBand(di->hDC, Rect{0, clip.top, kBandWidth, clip.bottom});
      Rect item = di->rcItem;
      item.left += kBandWidth + 1;
      // Adding itemData gives each item a slightly different red part, so a pixel tells which item
      // it belongs to: item 11 gets 0x00A0AB and item 14 gets 0x00A0AE.
      Handle b = g_api.CreateSolidBrush(di->itemData == 12 ? 0x808080 : 0x00A0A0 + di->itemData);
      g_api.FillRect(di->hDC, item, b);
      g_api.DeleteObject(b);
      // The top menu has four entries, so the fourth draw is taken as the menu being complete. The
      // reply has to be sent from here, since CmdMenu is still inside TrackPopupMenu; the timer
      // then leaves the menu open for three seconds.
      if (!g_menuAnswered && g_drawn.size() >= 4) {
        g_menuAnswered = true;
        const Point o = ClientOrigin(menuWindow);
        Line("menu_window=" + Hex(menuWindow));
        Line("menu_client=" + RectText(menuClient));
        Line("menu_client_origin=" + Num(o.x) + "," + Num(o.y));
        Line("clip=" + RectText(clip));
        Line("last_item=" + RectText(di->rcItem));
        std::string m, d;
        for (auto v : g_measured) m += (m.empty() ? "" : ",") + Num(static_cast<long long>(v));
        for (auto v : g_drawn) d += (d.empty() ? "" : ",") + Num(static_cast<long long>(v));
        Line("measured=" + m);
        Line("drawn=" + d);
        Ok();
        ::SetTimer(reinterpret_cast<HWND>(static_cast<uintptr_t>(hwnd)), kMenuTimer, 3000, nullptr);
      }
      return 1;
    }
    // The menu's own message loop delivers this timer. Ending the menu lets TrackPopupMenu return
    // in CmdMenu; the timer is stopped first, as it would otherwise repeat.
    case WM_TIMER:
      if (wParam == kMenuTimer) {
        ::KillTimer(reinterpret_cast<HWND>(static_cast<uintptr_t>(hwnd)), kMenuTimer);
        ::EndMenu();
        return 0;
      }
      break;
    case WM_DESTROY:
      // The 5 comes back as the quit_code that CmdQuit prints.
      g_api.PostQuitMessage(5);
      return 0;
    default:
      break;
  }
  return g_api.DefWindowProcA(hwnd, msg, wParam, lParam);
}

void CmdPaint() {
  g_window = g_api.CreateWindowExA(0, "NimbrelUiDriver", "Nimbrel UI driver",
                                   WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 320, 240, 0, Proc);
  Line("window=" + Hex(g_window));
  Msg m;
  while (!g_painted && g_api.GetMessageA(&m)) g_api.DispatchMessageA(m);
  Pump();
  Rect r, c;
  g_api.GetWindowRect(g_window, &r);
  g_api.GetClientRect(g_window, &c);
  const Point o = ClientOrigin(g_window);
  Line("window_rect=" + RectText(r));
  Line("client=" + RectText(c));
  Line("client_origin=" + Num(o.x) + "," + Num(o.y));
  // The old procedure is known only after the new one is installed, so the lambda holds a shared
  // slot that is filled by the assignment. The slot also has to outlive this function, because the
  // window stays subclassed.
  auto old = std::make_shared<WindowProc>();
  *old = g_api.SetWindowLongPtrA(g_window, GWLP_WNDPROC,
                                 [old](Hwnd h, DWord msg, WParam w, LParam l) -> LResult {
                                   return msg == WM_USER + 1 ? 42 : (*old)(h, msg, w, l);
                                 });
  // Should print 42, the answer only the new procedure gives.
  Line("subclassed_answer=" + Num(g_api.SendMessageA(g_window, WM_USER + 1, 0, 0)));
  // A posted message waits in the queue until Pump runs. A count of 1 shows that it was dispatched
  // and passed on by the subclass to Proc.
  g_api.PostMessageA(g_window, WM_USER + 2, 0, 0);
  Pump();
  Line("posted_dispatched=" + Num(g_posted));
  // Both records: the one of Vista and later, and the shorter one before it.
  for (DWord size : {kNonClientMetricsSize, kNonClientMetricsSizeBeforeVista}) {
    NonClientMetrics metrics;
    // The system tells the two layouts apart by this size. If a call fails, the line is printed
    // with nothing after the equals sign.
    metrics.cbSize = size;
    const bool ok = g_api.SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, size, &metrics, 0);
    Line((size == kNonClientMetricsSize ? "menu_font=" : "menu_font_before_vista=") +
         (ok ? metrics.lfMenuFont.lfFaceName + "," + Num(metrics.lfMenuFont.lfHeight) : ""));
  }
  Hdc screen = g_api.GetDC(0);
  Line("logpixelsy=" + Num(g_api.GetDeviceCaps(screen, LOGPIXELSY)));
  g_api.ReleaseDC(0, screen);
  Line("btnface=" + Hex(g_api.GetSysColor(COLOR_BTNFACE)));
  Size s;
  Hdc dc = g_api.GetDC(g_window);
  g_api.GetTextExtentPoint32A(dc, "Nimbrel! 2000", &s);
  g_api.ReleaseDC(g_window, dc);
  Line("text_extent=" + Num(s.cx) + "x" + Num(s.cy));
  Ok();
}

int g_menuResult = -1;

// Blocks until the menu closes, and no further command is read meanwhile. The normal reply comes
// from WM_DRAWITEM; this function answers only when the menu was never drawn.
void CmdMenu() {
  Handle sub = g_api.CreatePopupMenu();
  g_api.AppendMenuA(sub, MF_OWNERDRAW, 21, 15, "Log off");
  Handle menu = g_api.CreatePopupMenu();
  g_api.AppendMenuA(menu, MF_OWNERDRAW | MF_CHECKED, 1, 11, "One");
  g_api.AppendMenuA(menu, MF_OWNERDRAW | MF_SEPARATOR, 0, 12, "-");
  g_api.AppendMenuA(menu, MF_OWNERDRAW | MF_POPUP, sub, 13, "Sub");
  g_api.AppendMenuA(menu, MF_OWNERDRAW, 2, 14, "Two");
  // A popup menu whose owner is not in front may not close when the user clicks elsewhere. The
  // empty message posted after tracking is the usual companion to this call.
  g_api.SetForegroundWindow(g_window);
  g_menuResult = g_api.TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, 500, 150, g_window);
  g_api.PostMessageA(g_window, WM_NULL, 0, 0);
  // Destroys the sub-menu too, since it is attached to this menu.
  g_api.DestroyMenu(menu);
  if (!g_menuAnswered) {
    Line("the menu was not drawn");
    std::printf("error menu\n");
    std::fflush(stdout);
  }
}

void CmdMenuResult() {
  // Handles what the closing menu left in the queue, such as the posted WM_NULL.
  Pump();
  Line("returned=" + Num(g_menuResult));
  Ok();
}

void CmdTray() {
  Pixels p{16, 16, std::vector<DWord>(256, 0xFFFFFF)};
  for (int y = 2; y < 14; ++y)
    for (int x = 2; x < 14; ++x) p.data[static_cast<size_t>(y) * 16 + x] = 0x00FFFF;  // yellow
  // White is the see-through colour, so only the 12 x 12 yellow square shows. The handle is kept
  // in g_icon for "tray-delete" to destroy.
  g_icon = vcl::CreateIconFromPixels(p, 0xFFFFFF);
  NotifyIconData d;
  d.hwnd = g_window;
  d.uID = 1;
  d.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  d.uCallbackMessage = WM_USER + 5;
  d.hIcon = g_icon;
  Line("icon=" + Hex(g_icon));
  Line("nim_add=" + Num(g_api.Shell_NotifyIconA(NIM_ADD, d)));
  Pump();
  Ok();
}

void CmdTrayDelete() {
  NotifyIconData d;
  d.hwnd = g_window;
  // The window and this number together identify the icon, so both must match what CmdTray used.
  d.uID = 1;
  Line("nim_delete=" + Num(g_api.Shell_NotifyIconA(NIM_DELETE, d)));
  Line("destroy_icon=" + Num(g_api.DestroyIcon(g_icon)));
  Ok();
}

void CmdState() {
  // Drops the sizes recorded since the window was made, so a minimise seen below comes from this
  // command.
  g_sizes.clear();
  g_api.SendMessageA(g_window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  Pump();
  WindowPlacement p;
  g_api.GetWindowPlacement(g_window, &p);
  Line("iconic=" + Num(g_api.IsIconic(g_window)));
  Line("minimised_showcmd=" + Num(p.showCmd));
  bool sawMinimised = false;
  for (DWord s : g_sizes) sawMinimised = sawMinimised || s == SIZE_MINIMIZED;
  Line("size_minimized_seen=" + Num(sawMinimised));
  g_api.ShowWindow(g_window, SW_RESTORE);
  Pump();
  Line("restored_iconic=" + Num(g_api.IsIconic(g_window)));
  // Reuses the record read while minimised and changes only the state and the rectangle, which is
  // again 320 x 240 but moved by 20 and 10 pixels.
  p.showCmd = SW_SHOWNORMAL;
  p.rcNormalPosition = Rect{120, 110, 440, 350};
  Line("set_placement=" + Num(g_api.SetWindowPlacement(g_window, p)));
  Pump();
  Rect r;
  g_api.GetWindowRect(g_window, &r);
  Line("placed_rect=" + RectText(r));
  g_api.SetWindowTextA(g_window, "Placé");
  wchar_t title[64] = L"";
  ::GetWindowTextW(reinterpret_cast<HWND>(static_cast<uintptr_t>(g_window)), title, 64);
  // The title was set through the backend but read back with the wide Win32 call, so a wrong
  // conversion of the accented letter would show here.
  Line("title=" + Narrow(title));
  Ok();
}

void CmdColor() {
  DWord colour = 0x123456;
  DWord custom[16];
  // Sixteen dark greys, from 0x000000 to 0x0F0F0F, fill the dialog's custom colours.
  for (int i = 0; i < 16; ++i) custom[i] = 0x010101u * static_cast<DWord>(i);
  const bool accepted = g_api.ChooseColorA(g_window, CC_RGBINIT, &colour, custom);
  Line("accepted=" + Num(accepted));
  Line("color=" + Hex(colour));
  Ok();
}

void CmdQuit() {
  // WM_DESTROY reaches Proc during this call and posts the quit message. The loop below then ends
  // on WM_QUIT and leaves it in m, so the lines printed are 0x12 and 5.
  g_api.DestroyWindow(g_window);
  Msg m;
  while (g_api.GetMessageA(&m)) g_api.DispatchMessageA(m);
  Line("quit_message=" + Hex(m.message));
  Line("quit_code=" + Num(static_cast<long long>(m.wParam)));
  Ok();
}

// An empty title finds only an untitled window; no title finds any. The
// titled child is put first, so the two searches must differ.
void CmdTitles() {
  // The children must not use Proc: its WM_DESTROY branch posts a quit message, so destroying them
  // would end the message loop of the whole driver.
  auto plain = [](Hwnd h, DWord msg, WParam w, LParam l) {
    return g_api.DefWindowProcA(h, msg, w, l);
  };
  const Hwnd untitled =
      g_api.CreateWindowExA(0, "NimbrelTitles", "", kWsChild, 0, 0, 10, 10, g_window, plain);
  const Hwnd titled =
      g_api.CreateWindowExA(0, "NimbrelTitles", "x", kWsChild, 0, 0, 10, 10, g_window, plain);
  ::SetWindowPos(reinterpret_cast<HWND>(static_cast<uintptr_t>(titled)), HWND_TOP, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  auto which = [&](Hwnd h) { return h == titled ? "titled" : h == untitled ? "untitled" : "none"; };
  Line(std::string("empty_title_finds=") +
       which(g_api.FindWindowExA(g_window, 0, std::string("NimbrelTitles"), std::string())));
  Line(std::string("no_title_finds=") +
       which(g_api.FindWindowExA(g_window, 0, std::string("NimbrelTitles"), std::nullopt)));
  g_api.DestroyWindow(titled);
  g_api.DestroyWindow(untitled);
  Ok();
}

void CmdRegistry() {
  const std::string base = "Software\\NimbrelBackend";
  HKey key = 0;
  DWord disposition = 0;
  g_api.RegCreateKeyExA(kHkeyCurrentUser, base + "\\tree\\a\\b", 0, kKeyAllAccess, &key,
                        &disposition);
  g_api.RegCloseKey(key);
  g_api.RegCreateKeyExA(kHkeyCurrentUser, base + "\\tree\\a", 0, kKeyAllAccess, &key, &disposition);
  // The length 2 takes in the terminating NUL, which counts as part of a REG_SZ value.
  g_api.RegSetValueExA(key, "v", kRegSz, std::string("1", 2));
  g_api.RegCloseKey(key);
  Line("delete_tree=" + Num(g_api.RegDeleteKeyA(kHkeyCurrentUser, base + "\\tree")));
  HKey gone = 0;
  // Prints the error code of the open: 2, file not found, when the whole tree is gone, and 0 if
  // the key is still there.
  Line("open_after_delete=" +
       Num(g_api.RegOpenKeyExA(kHkeyCurrentUser, base + "\\tree", 0, kKeyRead, &gone)));

  g_api.RegCreateKeyExA(kHkeyCurrentUser, base, 0, kKeyAllAccess, &key, &disposition);
  const std::string text = "Plac\xC3\xA9";  // UTF-8, then its NUL
  g_api.RegSetValueExA(key, "Text", kRegSz, text + std::string(1, '\0'));
  DWORD bytes = 0;
  ::RegQueryValueExW(reinterpret_cast<HKEY>(static_cast<uintptr_t>(key)), L"Text", nullptr, nullptr,
                     nullptr, &bytes);
  // Only the size was asked for. Stored as UTF-16, five letters and the NUL make 12 bytes; the
  // UTF-8 text handed in has 7.
  Line("text_bytes=" + Num(bytes));
  g_api.RegCloseKey(key);
  Ok();
}

}  // namespace

int main() {
  ApiScope scope(g_api);
  // Tells the scenario that commands can be sent now.
  std::printf("ready\n");
  std::fflush(stdout);
  std::string line;
  // The end of the input also ends the driver, with exit code 0 and without the steps of "quit".
  while (std::getline(std::cin, line)) {
    // A line sent with a Windows line ending may keep its carriage return, which would make every
    // comparison below fail.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == "paint")
      CmdPaint();
    else if (line == "menu")
      CmdMenu();
    else if (line == "menu-result")
      CmdMenuResult();
    else if (line == "tray")
      CmdTray();
    else if (line == "tray-delete")
      CmdTrayDelete();
    else if (line == "state")
      CmdState();
    else if (line == "color")
      CmdColor();
    else if (line == "titles")
      CmdTitles();
    else if (line == "registry")
      CmdRegistry();
    else if (line == "quit") {
      CmdQuit();
      return 0;
    } else {
      // An unknown command is reported and the loop goes on, so the scenario still gets a reply to
      // read.
      std::printf("error unknown command %s\n", line.c_str());
      std::fflush(stdout);
    }
  }
  return 0;
}
