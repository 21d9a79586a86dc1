// Failure injection reaches every call of the platform interface: each call
// that can fail returns its failure value and the journal says it failed; a
// call that returns nothing refuses a failure rule at once. The table is
// checked against the role headers, so a new call needs a line here.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>

#include "platform/sim/sim_windows.h"

using namespace win;

namespace {

using Result = std::int64_t;

// What each case has at hand: a window of the program with a procedure, a
// DC, an open key, a brush, a menu, a token.
struct World {
  // Builds the objects the table's calls act on. The window comes before the message posted to it,
  // and the journal is cleared last so that a search finds the case's own calls rather than these.
  World() {
    // The procedure answers 7 because a sent message returns the procedure's answer, and 0 would
    // look the same as a failure.
    window =
        sim.windows.CreateWindowExA(0, "Probe", "probe", kWsOverlappedWindow, 10, 10, 200, 100, 0,
                                    [](Hwnd, DWord, WParam, LParam) -> LResult { return 7; });
    dc = sim.gdi.CreateTestDC(20, 20);
    sim.registry.RegCreateKeyExA(kHkeyCurrentUser, "Software\\Probe", 0, kKeyAllAccess, &key,
                                 nullptr);
    // The value and the subkey below give the query, enumeration and delete cases something to
    // find.
    sim.registry.SetString("HKCU\\Software\\Probe", "v", "text");
    sim.registry.CreateKey("HKCU\\Software\\Probe\\Sub");
    brush = sim.gdi.CreateSolidBrush(0x123456);
    menu = sim.menus.CreatePopupMenu();
    sim.system.OpenProcessToken(sim.system.GetCurrentProcess(), 0x28, &token);
    // GetMessageA and PeekMessageA need a waiting message to succeed, and this one is not a quit
    // message, for which GetMessageA would return false.
    sim.windows.PostMessageA(window, kWmNull, 0, 0);
    sim.journal.Clear();
  }
  // A 2 x 2 picture as a bitmap of the world's DC.
  Handle Picture() {
    const DWord bits[4] = {0xFF0000, 0xFFFFFF, 0x00FF00, 0x0000FF};
    BitmapInfoHeader info;
    info.biWidth = 2;
    // A negative height means the rows run from the top down, so the first two entries of bits are
    // the upper row.
    info.biHeight = -2;
    info.biBitCount = 32;
    return sim.gdi.CreateDIBitmap(dc, info, kCbmInit, bits, info, kDibRgbColors);
  }
  // `blit` with the picture selected into a memory DC as its source.
  Result FromPicture(const std::function<Result(Hdc)>& blit) {
    // Makes the picture and a memory DC, runs the blit, then undoes it all in reverse order. The
    // blit's result is kept before the clean-up, which cannot change it.
    const Handle picture = Picture();
    const Hdc memory = sim.gdi.CreateCompatibleDC(dc);
    const Handle old = sim.gdi.SelectObject(memory, picture);
    const Result r = blit(memory);
    // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back
    // before the deletes.
    sim.gdi.SelectObject(memory, old);
    sim.gdi.DeleteDC(memory);
    sim.gdi.DeleteObject(picture);
    return r;
  }
  Handle Icon() {
    // A row of a monochrome bitmap is padded to two bytes, so two rows of two pixels take four.
    const std::uint8_t maskBits[4] = {0x40, 0, 0x80, 0};
    IconInfo info;
    info.hbmMask = sim.gdi.CreateBitmap(2, 2, 1, 1, maskBits);
    info.hbmColor = Picture();
    const Handle icon = sim.gdi.CreateIconIndirect(info);
    // CreateIconIndirect copies both bitmaps, so they still belong to the caller and can go once
    // the icon exists.
    sim.gdi.DeleteObject(info.hbmMask);
    sim.gdi.DeleteObject(info.hbmColor);
    return icon;
  }

  // The world owns its whole simulated Windows, so a case may destroy the window, the brush or the
  // token without harm to the next one.
  sim::SimWindows sim;
  Hwnd window = 0;
  Hdc dc = 0;
  HKey key = 0;
  Handle brush = 0, menu = 0, token = 0;
};

// One call made with arguments under which it succeeds, and what it returns
// when it fails.
struct Injectable {
  // This is used as the rule's name, as the name searched for in the journal and as the entry
  // compared with the headers, so it must match the method's spelling exactly.
  const char* call;
  std::function<Result(World&)> make;
  // Success has to give a different number, or the test could not tell the two apart. Cases
  // therefore prepare state until the call returns something else.
  Result failure;
};

// Turns a success flag into the table's common number, so false equals the failure value 0.
Result Ok(bool b) { return b ? 1 : 0; }

// A rule is used up by the first call of its name, so where a case makes the same call twice, the
// first one fails and the second must then return the failure value by itself. Helper calls with
// other names are not touched.
const Injectable kInjectable[] = {
    // windows and messages
    {"FindWindowA",
     [](World& w) { return Result(w.sim.windows.FindWindowA("Probe", std::nullopt)); }, 0},
    {"FindWindowExA",
     [](World& w) { return Result(w.sim.windows.FindWindowExA(0, 0, "Probe", std::nullopt)); }, 0},
    {"ShowWindow",
     [](World& w) {
       // ShowWindow returns whether the window was visible before. Normally this shows it and the
       // hide below returns true; under a rule this call fails, the window stays hidden and the
       // hide returns false.
       w.sim.windows.ShowWindow(w.window, kSwShow);
       return Ok(w.sim.windows.ShowWindow(w.window, kSwHide));
     },
     0},
    {"IsWindowVisible",
     [](World& w) {
       w.sim.windows.ShowWindow(w.window, kSwShow);
       return Ok(w.sim.windows.IsWindowVisible(w.window));
     },
     0},
    {"SendMessageA",
     [](World& w) { return Result(w.sim.windows.SendMessageA(w.window, 0x400, 0, 0)); }, 0},
    {"SendMessageTimeoutA",
     [](World& w) {
       std::uint64_t r = 0;
       return Result(w.sim.windows.SendMessageTimeoutA(w.window, 0x400, 0, 0, 0, 100, &r));
     },
     0},
    {"PostMessageA", [](World& w) { return Ok(w.sim.windows.PostMessageA(w.window, 0x400, 0, 0)); },
     0},
    {"SetTimer", [](World& w) { return Ok(w.sim.windows.SetTimer(w.window, 7, 100)); }, 0},
    {"KillTimer",
     [](World& w) {
       // The timer has to exist before it can be killed. Its own name differs from the rule's, so
       // it is set in both runs.
       w.sim.windows.SetTimer(w.window, 7, 100);
       return Ok(w.sim.windows.KillTimer(w.window, 7));
     },
     0},
    {"GetDesktopWindow", [](World& w) { return Result(w.sim.windows.GetDesktopWindow()); }, 0},
    {"SetForegroundWindow",
     [](World& w) { return Ok(w.sim.windows.SetForegroundWindow(w.window)); }, 0},
    {"MessageBoxA",
     [](World& w) { return Result(w.sim.windows.MessageBoxA(w.window, "t", "c", 0)); }, 0},
    {"CreateWindowExA",
     [](World& w) {
       return Result(
           w.sim.windows.CreateWindowExA(0, "Other", "", 0, 0, 0, 10, 10, 0,
                                         [](Hwnd, DWord, WParam, LParam) -> LResult { return 0; }));
     },
     0},
    {"DestroyWindow", [](World& w) { return Ok(w.sim.windows.DestroyWindow(w.window)); }, 0},
    {"SetWindowLongPtrA",
     [](World& w) {
       // The call returns the previous procedure, which the world's window has, and its presence
       // is what counts as success.
       return Ok(bool(w.sim.windows.SetWindowLongPtrA(
           w.window, kGwlpWndProc, [](Hwnd, DWord, WParam, LParam) -> LResult { return 0; })));
     },
     0},
    {"DefWindowProcA",
     [](World& w) {
       // The default answer to this message is true, whereas for many messages it is 0 and would
       // pass for a failure.
       return Result(w.sim.windows.DefWindowProcA(w.window, kWmQueryEndSession, 0, 0));
     },
     0},
    {"GetMessageA",
     [](World& w) {
       Msg m;
       return Ok(w.sim.windows.GetMessageA(&m));
     },
     0},
    {"PeekMessageA",
     [](World& w) {
       Msg m;
       return Ok(w.sim.windows.PeekMessageA(&m));
     },
     0},
    {"SetWindowTextA", [](World& w) { return Ok(w.sim.windows.SetWindowTextA(w.window, "t")); }, 0},
    {"GetWindowPlacement",
     [](World& w) {
       WindowPlacement p;
       return Ok(w.sim.windows.GetWindowPlacement(w.window, &p));
     },
     0},
    {"SetWindowPlacement",
     [](World& w) {
       WindowPlacement p;
       // Reading the placement first gives the setter valid contents to write back.
       w.sim.windows.GetWindowPlacement(w.window, &p);
       return Ok(w.sim.windows.SetWindowPlacement(w.window, p));
     },
     0},
    {"IsIconic",
     [](World& w) {
       // The window starts out not minimized, so without this the answer would be false in both
       // runs.
       w.sim.windows.ShowWindow(w.window, kSwMinimize);
       return Ok(w.sim.windows.IsIconic(w.window));
     },
     0},
    {"GetClientRect",
     [](World& w) {
       Rect r;
       return Ok(w.sim.windows.GetClientRect(w.window, &r));
     },
     0},
    {"GetWindowRect",
     [](World& w) {
       Rect r;
       return Ok(w.sim.windows.GetWindowRect(w.window, &r));
     },
     0},
    {"AdjustWindowRectEx",
     [](World& w) {
       Rect r{0, 0, 10, 10};
       return Ok(w.sim.windows.AdjustWindowRectEx(&r, kWsOverlappedWindow, false, 0));
     },
     0},
    {"MoveWindow",
     [](World& w) { return Ok(w.sim.windows.MoveWindow(w.window, 1, 2, 30, 40, true)); }, 0},
    {"InvalidateRect",
     [](World& w) { return Ok(w.sim.windows.InvalidateRect(w.window, nullptr, true)); }, 0},
    {"GetCursorPos",
     [](World& w) {
       Point p;
       return Ok(w.sim.windows.GetCursorPos(&p));
     },
     0},
    {"GetSystemMetrics",
     [](World& w) { return Result(w.sim.windows.GetSystemMetrics(kSmCxScreen)); }, 0},
    {"GetSysColor", [](World& w) { return Result(w.sim.windows.GetSysColor(kColorBtnFace)); }, 0},
    {"LoadCursorA", [](World& w) { return Result(w.sim.windows.LoadCursorA(0, kIdcHand)); }, 0},
    {"SetCursor",
     [](World& w) {
       // SetCursor returns the cursor it replaces. With a rule this first call fails, so the
       // second finds no arrow to return and gives 0.
       w.sim.windows.SetCursor(w.sim.windows.LoadCursorA(0, kIdcArrow));
       return Result(w.sim.windows.SetCursor(w.sim.windows.LoadCursorA(0, kIdcHand)));  // the arrow
     },
     0},
    {"SystemParametersInfoA",
     [](World& w) {
       NonClientMetrics m;
       // Windows reads the size from the structure itself, so it is filled in before the call and
       // passed as the parameter too.
       m.cbSize = kNonClientMetricsSize;
       return Ok(w.sim.windows.SystemParametersInfoA(kSpiGetNonClientMetrics, m.cbSize, &m, 0));
     },
     0},
    {"GetHighContrast",
     [](World& w) {
       DWord flags = 0;
       return Ok(w.sim.windows.GetHighContrast(&flags));
     },
     0},
    // the registry
    {"RegOpenKeyExA",
     [](World& w) {
       HKey k = 0;
       const Long e =
           w.sim.registry.RegOpenKeyExA(kHkeyCurrentUser, "Software\\Probe", 0, kKeyRead, &k);
       // The error code is already in e, so closing the key does not affect the result, even where
       // the open failed and k is still 0.
       w.sim.registry.RegCloseKey(k);
       return Result(e);
     },
     kErrorAccessDenied},
    {"RegCreateKeyExA",
     [](World& w) {
       HKey k = 0;
       const Long e = w.sim.registry.RegCreateKeyExA(kHkeyCurrentUser, "Software\\New", 0,
                                                     kKeyAllAccess, &k, nullptr);
       w.sim.registry.RegCloseKey(k);
       return Result(e);
     },
     kErrorAccessDenied},
    {"RegQueryValueExA",
     [](World& w) {
       DWord t = 0, size = 0;
       // With no data buffer the query asks for the type and size alone, which is enough to
       // succeed.
       return Result(w.sim.registry.RegQueryValueExA(w.key, "v", &t, nullptr, &size));
     },
     kErrorAccessDenied},
    {"RegSetValueExA",
     [](World& w) {
       // The length is given because a plain literal would stop at the zero, and the terminator
       // belongs to the stored data.
       return Result(w.sim.registry.RegSetValueExA(w.key, "n", kRegSz, std::string("x\0", 2)));
     },
     kErrorAccessDenied},
    {"RegDeleteValueA", [](World& w) { return Result(w.sim.registry.RegDeleteValueA(w.key, "v")); },
     kErrorAccessDenied},
    {"RegDeleteKeyA", [](World& w) { return Result(w.sim.registry.RegDeleteKeyA(w.key, "Sub")); },
     kErrorAccessDenied},
    {"RegCloseKey", [](World& w) { return Result(w.sim.registry.RegCloseKey(w.key)); },
     kErrorAccessDenied},
    {"RegEnumValueA",
     [](World& w) {
       std::string name;
       return Result(w.sim.registry.RegEnumValueA(w.key, 0, &name));
     },
     kErrorAccessDenied},
    // this process, its token, logoff and power
    {"GetCurrentProcess", [](World& w) { return Result(w.sim.system.GetCurrentProcess()); }, 0},
    {"GetCurrentProcessId", [](World& w) { return Result(w.sim.system.GetCurrentProcessId()); }, 0},
    {"ProcessIdToSessionId",
     [](World& w) {
       DWord session = 0;
       return Ok(w.sim.system.ProcessIdToSessionId(w.sim.system.GetCurrentProcessId(), &session));
     },
     0},
    {"CreateProcessA",
     [](World& w) {
       Handle process = 0;
       const bool ok = w.sim.system.CreateProcessA("C:\\Nimbrel.exe", "--x", &process);
       // A failed start leaves the handle at 0, and then there is nothing to close.
       if (process) w.sim.system.CloseHandle(process);
       return Ok(ok);
     },
     0},
    {"OpenProcessToken",
     [](World& w) {
       Handle t = 0;
       const bool ok = w.sim.system.OpenProcessToken(w.sim.system.GetCurrentProcess(), 0x28, &t);
       w.sim.system.CloseHandle(t);
       return Ok(ok);
     },
     0},
    {"LookupPrivilegeValueA",
     [](World& w) {
       Luid l;
       return Ok(w.sim.system.LookupPrivilegeValueA(std::nullopt, "SeShutdownPrivilege", &l));
     },
     0},
    {"AdjustTokenPrivileges",
     [](World& w) {
       TokenPrivileges p;
       // The count says how many entries of the structure are used; one is enough for the call.
       p.privilegeCount = 1;
       return Ok(w.sim.system.AdjustTokenPrivileges(w.token, false, p, 0, nullptr, nullptr));
     },
     0},
    {"GetTokenInformation",
     [](World& w) {
       DWord v = 7;
       const bool ok = w.sim.system.GetTokenInformation(w.token, kTokenElevation, &v);
       // The elevation read may itself be 0, so one is added: a token that is not elevated gives
       // 1, and a failed call gives 0.
       return ok ? Result(v + 1) : Result(0);
     },
     0},
    {"CloseHandle", [](World& w) { return Ok(w.sim.system.CloseHandle(w.token)); }, 0},
    {"ExitWindowsEx", [](World& w) { return Ok(w.sim.system.ExitWindowsEx(0, 0)); }, 0},
    {"SetSystemPowerState",
     [](World& w) { return Ok(w.sim.system.SetSystemPowerState(true, false)); }, 0},
    {"WaitForSingleObject",
     [](World& w) {
       // A started process counts as ended at once, so the wait below returns without its timeout
       // of 0 running out.
       w.sim.system.startedProcessWaits = 0;  // a process that has ended
       ShellExecuteInfo i;
       // ShellExecuteExA hands back a process handle only when this flag asks for it, and the wait
       // needs that handle.
       i.fMask = kSeeMaskNoCloseProcess;
       i.file = "x";
       w.sim.system.ShellExecuteExA(&i);
       const DWord r = w.sim.system.WaitForSingleObject(i.hProcess, 0);
       w.sim.system.CloseHandle(i.hProcess);
       return Result(r);
     },
     kWaitFailed},
    {"GetModuleFileNameA",
     [](World& w) { return Result(w.sim.system.GetModuleFileNameA().size()); }, 0},
    // the shell
    {"ShellExecuteA",
     [](World& w) {
       // ShellExecuteA reports errors as small numbers and success as a value above 32, so the
       // failure here is the error code and not 0.
       return Result(w.sim.system.ShellExecuteA(0, "open", "x", std::nullopt, std::nullopt, 1));
     },
     kErrorAccessDenied},
    {"ShellExecuteExA",
     [](World& w) {
       ShellExecuteInfo i;
       i.file = "x";
       return Ok(w.sim.system.ShellExecuteExA(&i));
     },
     0},
    {"SHGetSpecialFolderLocation",
     [](World& w) {
       Pidl p = 0;
       const Long e = w.sim.system.SHGetSpecialFolderLocation(0, 3, &p);
       // A failed call leaves p at 0; otherwise the list belongs to the caller and is freed here.
       if (p) w.sim.system.ILFree(p);
       return Result(e);
     },
     kErrorAccessDenied},
    // GDI and painting
    {"BeginPaint",
     [](World& w) {
       Rect r;
       const Hdc dc = w.sim.gdi.BeginPaint(w.window, &r);
       // Painting is ended only if it began. The handle is returned afterwards as a plain number
       // and no longer used as a DC.
       if (dc) w.sim.gdi.EndPaint(w.window);
       return Result(dc);
     },
     0},
    {"GetDC",
     [](World& w) {
       const Hdc dc = w.sim.gdi.GetDC(0);
       w.sim.gdi.ReleaseDC(0, dc);
       return Result(dc);
     },
     0},
    {"ReleaseDC", [](World& w) { return Result(w.sim.gdi.ReleaseDC(0, w.sim.gdi.GetDC(0))); }, 0},
    {"GetDeviceCaps", [](World& w) { return Result(w.sim.gdi.GetDeviceCaps(w.dc, kLogPixelsY)); },
     0},
    {"WindowFromDC",
     [](World& w) {
       // The DC is taken from the window itself, so that it leads back to a window.
       const Hdc dc = w.sim.gdi.GetDC(w.window);
       const Hwnd h = w.sim.gdi.WindowFromDC(dc);
       w.sim.gdi.ReleaseDC(w.window, dc);
       return Result(h);
     },
     0},
    {"GetClipBox",
     [](World& w) {
       Rect r;
       return Result(w.sim.gdi.GetClipBox(w.dc, &r));
     },
     0},
    {"CreateFontIndirectA",
     [](World& w) {
       const Handle f = w.sim.gdi.CreateFontIndirectA(LogFont());
       w.sim.gdi.DeleteObject(f);
       return Result(f);
     },
     0},
    {"CreateSolidBrush",
     [](World& w) {
       const Handle b = w.sim.gdi.CreateSolidBrush(1);
       w.sim.gdi.DeleteObject(b);
       return Result(b);
     },
     0},
    {"CreatePen",
     [](World& w) {
       const Handle p = w.sim.gdi.CreatePen(0, 1, 1);
       w.sim.gdi.DeleteObject(p);
       return Result(p);
     },
     0},
    {"SelectObject", [](World& w) { return Result(w.sim.gdi.SelectObject(w.dc, w.brush)); }, 0},
    {"DeleteObject", [](World& w) { return Ok(w.sim.gdi.DeleteObject(w.brush)); }, 0},
    {"FillRect",
     [](World& w) {
       return Result(w.sim.gdi.FillRect(w.dc, Rect{0, 0, 5, 5}, w.brush));
     },
     0},
    {"MoveToEx", [](World& w) { return Ok(w.sim.gdi.MoveToEx(w.dc, 1, 1)); }, 0},
    {"LineTo", [](World& w) { return Ok(w.sim.gdi.LineTo(w.dc, 5, 5)); }, 0},
    {"SetBkMode", [](World& w) { return Result(w.sim.gdi.SetBkMode(w.dc, kTransparent)); }, 0},
    {"SetTextColor", [](World& w) { return Result(w.sim.gdi.SetTextColor(w.dc, 0x1234)); },
     0xFFFFFFFF},
    {"SetBkColor", [](World& w) { return Result(w.sim.gdi.SetBkColor(w.dc, 0x1234)); }, 0xFFFFFFFF},
    {"ExtTextOutA", [](World& w) { return Ok(w.sim.gdi.ExtTextOutA(w.dc, 0, 0, 0, nullptr, "x")); },
     0},
    {"DrawTextA",
     [](World& w) {
       Rect r{0, 0, 20, 20};
       return Result(w.sim.gdi.DrawTextA(w.dc, "x", &r, 0));
     },
     0},
    {"GetTextExtentPoint32A",
     [](World& w) {
       Size s;
       return Ok(w.sim.gdi.GetTextExtentPoint32A(w.dc, "x", &s));
     },
     0},
    {"IntersectClipRect",
     [](World& w) {
       return Ok(w.sim.gdi.IntersectClipRect(w.dc, Rect{0, 0, 5, 5}));
     },
     0},
    {"SaveDC", [](World& w) { return Result(w.sim.gdi.SaveDC(w.dc)); }, 0},
    {"RestoreDC", [](World& w) { return Ok(w.sim.gdi.RestoreDC(w.dc, w.sim.gdi.SaveDC(w.dc))); },
     0},
    {"CreateCompatibleDC",
     [](World& w) {
       const Hdc dc = w.sim.gdi.CreateCompatibleDC(w.dc);
       w.sim.gdi.DeleteDC(dc);
       return Result(dc);
     },
     0},
    {"DeleteDC", [](World& w) { return Ok(w.sim.gdi.DeleteDC(w.sim.gdi.CreateCompatibleDC(0))); },
     0},
    {"CreateBitmap",
     [](World& w) {
       // The single pixel needs one bit, but a row is padded to two bytes.
       const std::uint8_t bits[2] = {0x80, 0};
       const Handle b = w.sim.gdi.CreateBitmap(1, 1, 1, 1, bits);
       w.sim.gdi.DeleteObject(b);
       return Result(b);
     },
     0},
    {"CreateDIBitmap",
     [](World& w) {
       const Handle b = w.Picture();
       w.sim.gdi.DeleteObject(b);
       return Result(b);
     },
     0},
    {"BitBlt",
     [](World& w) {
       return w.FromPicture([&](Hdc source) {
         return Ok(w.sim.gdi.BitBlt(w.dc, 0, 0, 2, 2, source, 0, 0, kSrcCopy));
       });
     },
     0},
    {"GdiTransparentBlt",
     [](World& w) {
       return w.FromPicture([&](Hdc source) {
         // White is the colour left out, and one of the picture's four pixels has it, so the
         // source holds both kinds.
         return Ok(w.sim.gdi.GdiTransparentBlt(w.dc, 0, 0, 2, 2, source, 0, 0, 2, 2, 0xFFFFFF));
       });
     },
     0},
    {"CreateIconIndirect",
     [](World& w) {
       const Handle i = w.Icon();
       w.sim.gdi.DestroyIcon(i);
       return Result(i);
     },
     0},
    {"DestroyIcon", [](World& w) { return Ok(w.sim.gdi.DestroyIcon(w.Icon())); }, 0},
    // menus, the tray icon, the colour dialog
    {"CreatePopupMenu",
     [](World& w) {
       const Handle m = w.sim.menus.CreatePopupMenu();
       w.sim.menus.DestroyMenu(m);
       return Result(m);
     },
     0},
    {"AppendMenuA", [](World& w) { return Ok(w.sim.menus.AppendMenuA(w.menu, 0, 1, 0, "x")); }, 0},
    {"DestroyMenu", [](World& w) { return Ok(w.sim.menus.DestroyMenu(w.menu)); }, 0},
    {"GetMenuState",
     [](World& w) {
       // The menu starts empty, so position 0 needs an item. The state of a plain enabled item is
       // 0, which is why failure has its own constant.
       w.sim.menus.AppendMenuA(w.menu, 0, 5, 0, "x");
       return Result(w.sim.menus.GetMenuState(w.menu, 0, kMfByPosition));
     },
     Result(kMenuStateNone)},
    {"TrackPopupMenu",
     [](World& w) {
       w.sim.menus.AppendMenuA(w.menu, 0, 5, 0, "x");
       // This is the command the simulated user picks; it equals the id of the item just added,
       // and 0 would mean that nothing was picked.
       w.sim.menus.trackPopupMenuAnswer = 5;
       return Result(w.sim.menus.TrackPopupMenu(w.menu, 0, 0, 0, w.window));
     },
     0},
    {"Shell_NotifyIconA",
     [](World& w) {
       NotifyIconData d;
       d.hwnd = w.window;
       d.uID = 1;
       // The add comes first and takes the rule. Its answer is kept, and the delete that follows
       // only removes the icon again.
       const bool ok = w.sim.menus.Shell_NotifyIconA(kNimAdd, d);
       w.sim.menus.Shell_NotifyIconA(kNimDelete, d);
       return Ok(ok);
     },
     0},
    {"ChooseColorA",
     [](World& w) {
       DWord c = 0, custom[16] = {};
       // The simulated dialog takes its answer from here, so it is set before the call.
       w.sim.menus.chooseColorAnswer = 0x00FF00;
       return Ok(w.sim.menus.ChooseColorA(w.window, 0, &c, custom));
     },
     0},
    // the taskbar's appbar state
    {"SHAppBarMessage",
     [](World& w) {
       AppBarData data;
       return Result(w.sim.system.SHAppBarMessage(kAbmGetState, &data));
     },
     0},
    // one instance per session and the command line
    {"CommandLineArguments",
     [](World& w) {
       // Success is measured as the number of arguments, so the list must not be empty: one
       // argument gives 1.
       w.sim.system.commandLineArguments = {"--status"};
       return Result(w.sim.system.CommandLineArguments().size());
     },
     0},
    {"CreateMutexA",
     [](World& w) {
       bool existed = false;
       const Handle m = w.sim.system.CreateMutexA("Local\\Probe", &existed);
       if (m) w.sim.system.CloseHandle(m);
       return Result(m);
     },
     0},
    {"ReleaseMutex",
     [](World& w) {
       bool existed = false;
       // The mutex is created here so that this process has one to release; the handle is closed
       // after the result is kept.
       const Handle m = w.sim.system.CreateMutexA("Local\\Probe", &existed);
       const bool released = w.sim.system.ReleaseMutex(m);
       w.sim.system.CloseHandle(m);
       return Ok(released);
     },
     0},
    {"OpenMutexA",
     [](World& w) {
       // Opening works only for a mutex that exists already, so one held by another program is set
       // up first.
       w.sim.system.mutexesOfOthers.insert("Local\\Probe");
       const Handle m = w.sim.system.OpenMutexA("Local\\Probe");
       if (m) w.sim.system.CloseHandle(m);
       return Result(m);
     },
     0},
    {"SendCopyData",
     [](World& w) {
       LResult answer = 0;
       return Ok(w.sim.windows.SendCopyData(w.window, 0, 1, "x", 100, &answer));
     },
     0},
    {"ReplyMessage", [](World& w) { return Ok(w.sim.windows.ReplyMessage(1)); }, 0},
    {"WriteStdText", [](World& w) { return Ok(w.sim.system.WriteStdText(1, "x")); }, 0},
    // the shell coming and going
    {"IsWindow", [](World& w) { return Ok(w.sim.windows.IsWindow(w.window)); }, 0},
    {"GetWindowThreadProcessId",
     [](World& w) { return Result(w.sim.windows.GetWindowThreadProcessId(w.window, nullptr)); }, 0},
    {"RegisterWindowMessageA",
     [](World& w) { return Result(w.sim.windows.RegisterWindowMessageA("TaskbarCreated")); }, 0},
    {"ChangeWindowMessageFilterEx",
     [](World& w) { return Ok(w.sim.windows.ChangeWindowMessageFilterEx(w.window, 0xC000, 1)); },
     0},
    {"WTSRegisterSessionNotification",
     [](World& w) {
       const bool ok = w.sim.windows.WTSRegisterSessionNotification(w.window, 0);
       if (ok) w.sim.windows.WTSUnRegisterSessionNotification(w.window);
       return Ok(ok);
     },
     0},
    {"WTSUnRegisterSessionNotification",
     [](World& w) {
       // The window has to be registered before it can be removed. The registration has another
       // name and goes through in both runs.
       w.sim.windows.WTSRegisterSessionNotification(w.window, 0);
       return Ok(w.sim.windows.WTSUnRegisterSessionNotification(w.window));
     },
     0},
    {"SetWinEventHook",
     [](World& w) {
       const Handle h = w.sim.windows.SetWinEventHook(0x8002, 0x8002, 0, 0, 0,
                                                      [](Handle, DWord, Hwnd, Long, Long) {});
       // The hook is removed only if it was set; its number is what the case returns.
       if (h) w.sim.windows.UnhookWinEvent(h);
       return Result(h);
     },
     0},
    {"UnhookWinEvent",
     [](World& w) {
       const Handle h = w.sim.windows.SetWinEventHook(0x8002, 0x8002, 0, 0, 0,
                                                      [](Handle, DWord, Hwnd, Long, Long) {});
       return Ok(w.sim.windows.UnhookWinEvent(h));
     },
     0},
    // the pixels per inch of a monitor
    {"MonitorFromWindow",
     [](World& w) { return Result(w.sim.windows.MonitorFromWindow(w.window, 0)); }, 0},
    {"MonitorFromPoint",
     [](World& w) {
       return Result(w.sim.windows.MonitorFromPoint(Point{5, 5}, 0));
     },
     0},
    {"GetDpiForWindow", [](World& w) { return Result(w.sim.windows.GetDpiForWindow(w.window)); },
     0},
    {"GetDpiForMonitor",
     [](World& w) {
       DWord x = 0, y = 0;
       // The simulation's one named monitor is passed directly, so the case does not depend on
       // MonitorFromWindow.
       return Ok(w.sim.windows.GetDpiForMonitor(sim::WindowManager::kMonitor, 0, &x, &y));
     },
     0},
    {"RegisterHotKey",
     [](World& w) {
       const bool ok = w.sim.windows.RegisterHotKey(w.window, 1, 0x3, 'H');
       // A refused hot key was not registered, so it is released only after success.
       if (ok) w.sim.windows.UnregisterHotKey(w.window, 1);
       return Ok(ok);
     },
     0},
    {"UnregisterHotKey",
     [](World& w) {
       w.sim.windows.RegisterHotKey(w.window, 1, 0x3, 'H');
       return Ok(w.sim.windows.UnregisterHotKey(w.window, 1));
     },
     0},
    // the user's input
    {"GetLastInputInfo",
     [](World& w) {
       DWord tick = 0;
       return Ok(w.sim.input.GetLastInputInfo(&tick));
     },
     0},
    {"GetTickCount", [](World& w) { return Result(w.sim.input.GetTickCount()); }, 0},
    {"SetWindowsHookExA",
     [](World& w) {
       const Handle h = w.sim.input.SetWindowsHookExA(kWhMouseLl, [](const LowLevelInput&) {});
       if (h) w.sim.input.UnhookWindowsHookEx(h);
       return Result(h);
     },
     0},
    {"UnhookWindowsHookEx",
     [](World& w) {
       const Handle h = w.sim.input.SetWindowsHookExA(kWhKeyboardLl, [](const LowLevelInput&) {});
       return Ok(w.sim.input.UnhookWindowsHookEx(h));
     },
     0},
    {"GetDoubleClickTime", [](World& w) { return Result(w.sim.input.GetDoubleClickTime()); }, 0},
    {"WindowFromPoint",
     [](World& w) {
       w.sim.windows.ShowWindow(w.window, kSwShow);
       // The window must be visible and lie under the point: 20, 20 is inside the rectangle from
       // 10, 10 to 210, 110.
       w.sim.input.Place(w.window, Rect{10, 10, 210, 110});
       return Result(w.sim.input.WindowFromPoint(Point{20, 20}));
     },
     0},
    {"GetParent",
     [](World& w) {
       // The world's window is top-level, so a child is added whose parent it is.
       return Result(w.sim.input.GetParent(w.sim.windows.AddWindow("Child", "", w.window)));
     },
     0},
    {"ScreenToClient",
     [](World& w) {
       Point p{20, 20};
       return Ok(w.sim.input.ScreenToClient(w.window, &p));
     },
     0},
    {"ListViewHitTest",
     [](World& w) {
       // The point 5, 5 falls in the first item, whose index is 0. Since 0 is a valid hit, a miss
       // or failure is -1.
       w.sim.input.listViewItems[w.window] = {Rect{0, 0, 10, 10}};
       return Result(w.sim.input.ListViewHitTest(w.window, Point{5, 5}));
     },
     -1},
    {"GetScreenSaverRunning",
     [](World& w) {
       bool running = true;
       // The returned flag tells whether the query worked; what it wrote into running is not
       // looked at.
       return Ok(w.sim.input.GetScreenSaverRunning(&running));
     },
     0},
};

// Calls that return nothing: a rule for them could never show.
const char* const kCannotFail[] = {
    "DispatchMessageA", "PostQuitMessage", "ExitProcess",     "ILFree",
    "SHChangeNotify",   "EndPaint",        "SetCrashHandler", "Sleep"};

// The first journal line of `call` made by the case.
const sim::Call* Line(const sim::SimWindows& s, const std::string& call) {
  // The first match is the one a rule with a count of 1 hits, which matters for cases that make
  // the same call twice. The result is null if the call was not made, so the tests assert it
  // before reading.
  for (const auto& c : s.journal.Lines())
    if (c.name == call) return &c;
  return nullptr;
}

TEST(SimFailures, EveryCallThatCanFailFailsWhenTold) {
  for (const auto& c : kInjectable) {
    SCOPED_TRACE(c.call);
    {
      // Both halves build their own world, so what the successful run destroyed or left behind
      // cannot decide the failing run.
      World w;
      win::ApiScope scope(w.sim.platform);
      // Without this half, a case that returned its failure value for some other reason would pass
      // the second half with no rule at work.
      EXPECT_NE(c.make(w), c.failure) << "succeeds without a rule";
      const sim::Call* line = Line(w.sim, c.call);
      ASSERT_NE(line, nullptr);
      // The search is anchored at position 0, so npos means the result does not begin with
      // "failed".
      EXPECT_EQ(line->result.rfind("failed", 0), std::string::npos);
    }
    {
      World w;
      win::ApiScope scope(w.sim.platform);
      // The rule is set after the world is built, so it cannot hit the world's own calls. The
      // empty text matches any arguments, and 1 limits it to one call.
      w.sim.journal.Fail(c.call, "", kErrorAccessDenied, 1);
      EXPECT_EQ(c.make(w), c.failure) << "returns its failure value";
      const sim::Call* line = Line(w.sim, c.call);
      ASSERT_NE(line, nullptr);
      // The 5 is the value of kErrorAccessDenied, the error given to the rule.
      EXPECT_EQ(line->result, "failed 5") << "the journal says it failed";
    }
  }
}

TEST(SimFailures, ACallThatCannotFailRefusesTheRule) {
  for (const char* call : kCannotFail) {
    sim::SimWindows s;
    // The rule is refused when it is set, before any call is made, so a test cannot wait in vain
    // for a failure that never shows.
    EXPECT_THROW(s.journal.Fail(call, ""), std::invalid_argument) << call;
  }
}

// Every call of the role headers is in one of the two tables, and nothing else.
TEST(SimFailures, TheTablesNameEveryCallOfThePlatformInterface) {
  std::set<std::string> declared;
  // Captures the name before the opening bracket: "virtual bool CloseHandle(" gives CloseHandle.
  // The return type may hold word characters, colons, angle brackets and spaces, with a star or
  // ampersand before the name; a destructor does not match.
  const std::regex method(R"(virtual\s+[\w:<>\s]+?[\s*&](\w+)\s*\()");
  for (const char* header : {"windows_api.h", "registry_api.h", "system_api.h", "shell_api.h",
                             "gdi_api.h", "menus_api.h", "input_api.h"}) {
    // The headers are read as text from the source tree while the test runs, so the tree must
    // still be at the path given at build time.
    std::ifstream in(std::string(NIMBREL_SOURCE_DIR) + "/platform/" + header);
    // A header that cannot be opened ends the test here, rather than showing up below as many
    // names missing from the headers.
    ASSERT_TRUE(in) << header;
    // The extra brackets around the first iterator keep this from being read as the declaration of
    // a function.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The iterator refers to the text and the expression without copying them, so both are named
    // objects that outlive the loop.
    for (std::sregex_iterator it(text.begin(), text.end(), method), end; it != end; ++it)
      if ((*it)[1] != "~") declared.insert((*it)[1]);
  }
  std::set<std::string> tabled;
  // Insertion reports false for a name already there, which catches a call listed twice. The set
  // is shared with the loop below, so a call in both tables is caught too.
  for (const auto& c : kInjectable) EXPECT_TRUE(tabled.insert(c.call).second) << c.call << " twice";
  for (const char* call : kCannotFail) EXPECT_TRUE(tabled.insert(call).second) << call << " twice";
  // Equality works in both directions: a new call without an entry fails, and so does an entry
  // whose call was renamed or removed.
  EXPECT_EQ(tabled, declared);
  // A low count points to headers that were not parsed as expected, and so tells that apart from a
  // real gap in the tables.
  EXPECT_GT(declared.size(), 80u) << "the headers were read";
}

}  // namespace
