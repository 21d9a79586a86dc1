#include "platform/win_api.h"

#include <cstdio>
#include <cstdlib>

namespace win {
namespace {
WinApi* g_api = nullptr;
}

WinApi& Api() {
  if (!g_api) {
    // A logic call before any backend exists is a wiring fault of the build,
    // not something the program can recover from.
    std::fputs("no Windows backend installed\n", stderr);
    std::abort();
  }
  return *g_api;
}

ApiScope::ApiScope(WinApi& api) : previous_(g_api) { g_api = &api; }
ApiScope::~ApiScope() { g_api = previous_; }

}  // namespace win

namespace win {

// Placeholders for user-interface calls a backend does not have yet.
[[noreturn]] static void NotAvailable(const char* name) {
  std::fprintf(stderr, "%s is not available in this Windows backend\n", name);
  std::abort();
}
Hwnd WinApi::CreateWindowExA(DWord, const std::string&, const std::string&, DWord, int, int, int, int, Hwnd, WindowProc) { NotAvailable("CreateWindowExA"); }
bool WinApi::DestroyWindow(Hwnd) { NotAvailable("DestroyWindow"); }
WindowProc WinApi::SubclassWindow(Hwnd, WindowProc) { NotAvailable("SubclassWindow"); }
LResult WinApi::DefWindowProcA(Hwnd, DWord, WParam, LParam) { NotAvailable("DefWindowProcA"); }
bool WinApi::GetMessageA(Msg*) { NotAvailable("GetMessageA"); }
bool WinApi::PeekMessageA(Msg*) { NotAvailable("PeekMessageA"); }
void WinApi::DispatchMessageA(const Msg&) { NotAvailable("DispatchMessageA"); }
void WinApi::PostQuitMessage(int) { NotAvailable("PostQuitMessage"); }
bool WinApi::SetWindowTextA(Hwnd, const std::string&) { NotAvailable("SetWindowTextA"); }
bool WinApi::GetWindowPlacement(Hwnd, WindowPlacement*) { NotAvailable("GetWindowPlacement"); }
bool WinApi::SetWindowPlacement(Hwnd, const WindowPlacement&) { NotAvailable("SetWindowPlacement"); }
bool WinApi::IsIconic(Hwnd) { NotAvailable("IsIconic"); }
bool WinApi::GetClientRect(Hwnd, Rect*) { NotAvailable("GetClientRect"); }
bool WinApi::GetWindowRect(Hwnd, Rect*) { NotAvailable("GetWindowRect"); }
bool WinApi::AdjustWindowRectEx(Rect*, DWord, bool, DWord) { NotAvailable("AdjustWindowRectEx"); }
bool WinApi::MoveWindow(Hwnd, int, int, int, int, bool) { NotAvailable("MoveWindow"); }
bool WinApi::InvalidateRect(Hwnd, const Rect*, bool) { NotAvailable("InvalidateRect"); }
bool WinApi::GetCursorPos(Point*) { NotAvailable("GetCursorPos"); }
void WinApi::SetHandCursor() { NotAvailable("SetHandCursor"); }
int WinApi::GetSystemMetrics(int) { NotAvailable("GetSystemMetrics"); }
DWord WinApi::GetSysColor(int) { NotAvailable("GetSysColor"); }
bool WinApi::GetMenuFont(LogFont*) { NotAvailable("GetMenuFont"); }
Hdc WinApi::BeginPaint(Hwnd, Rect*) { NotAvailable("BeginPaint"); }
void WinApi::EndPaint(Hwnd) { NotAvailable("EndPaint"); }
Hdc WinApi::GetDC(Hwnd) { NotAvailable("GetDC"); }
int WinApi::ReleaseDC(Hwnd, Hdc) { NotAvailable("ReleaseDC"); }
int WinApi::GetDeviceCaps(Hdc, int) { NotAvailable("GetDeviceCaps"); }
Hwnd WinApi::WindowFromDC(Hdc) { NotAvailable("WindowFromDC"); }
int WinApi::GetClipBox(Hdc, Rect*) { NotAvailable("GetClipBox"); }
Handle WinApi::CreateFontIndirectA(const LogFont&) { NotAvailable("CreateFontIndirectA"); }
Handle WinApi::CreateSolidBrush(DWord) { NotAvailable("CreateSolidBrush"); }
Handle WinApi::CreatePen(int, int, DWord) { NotAvailable("CreatePen"); }
Handle WinApi::SelectObject(Hdc, Handle) { NotAvailable("SelectObject"); }
bool WinApi::DeleteObject(Handle) { NotAvailable("DeleteObject"); }
int WinApi::FillRect(Hdc, const Rect&, Handle) { NotAvailable("FillRect"); }
bool WinApi::MoveToEx(Hdc, int, int) { NotAvailable("MoveToEx"); }
bool WinApi::LineTo(Hdc, int, int) { NotAvailable("LineTo"); }
int WinApi::SetBkMode(Hdc, int) { NotAvailable("SetBkMode"); }
DWord WinApi::SetTextColor(Hdc, DWord) { NotAvailable("SetTextColor"); }
DWord WinApi::SetBkColor(Hdc, DWord) { NotAvailable("SetBkColor"); }
bool WinApi::ExtTextOutA(Hdc, int, int, DWord, const Rect*, const std::string&) { NotAvailable("ExtTextOutA"); }
int WinApi::DrawTextA(Hdc, const std::string&, Rect*, DWord) { NotAvailable("DrawTextA"); }
bool WinApi::GetTextExtentPoint32A(Hdc, const std::string&, Size*) { NotAvailable("GetTextExtentPoint32A"); }
bool WinApi::IntersectClipRect(Hdc, const Rect&) { NotAvailable("IntersectClipRect"); }
int WinApi::SaveDC(Hdc) { NotAvailable("SaveDC"); }
bool WinApi::RestoreDC(Hdc, int) { NotAvailable("RestoreDC"); }
bool WinApi::DrawPixels(Hdc, int, int, const Pixels&, std::optional<DWord>) { NotAvailable("DrawPixels"); }
Handle WinApi::CreateIconFromPixels(const Pixels&, std::optional<DWord>) { NotAvailable("CreateIconFromPixels"); }
bool WinApi::DestroyIcon(Handle) { NotAvailable("DestroyIcon"); }
Handle WinApi::CreatePopupMenu() { NotAvailable("CreatePopupMenu"); }
bool WinApi::AppendMenuA(Handle, DWord, std::uint64_t, std::uint64_t, const std::string&) { NotAvailable("AppendMenuA"); }
bool WinApi::DestroyMenu(Handle) { NotAvailable("DestroyMenu"); }
int WinApi::TrackPopupMenu(Handle, DWord, int, int, Hwnd) { NotAvailable("TrackPopupMenu"); }
bool WinApi::Shell_NotifyIconA(DWord, const NotifyIconData&) { NotAvailable("Shell_NotifyIconA"); }
bool WinApi::ChooseColorA(Hwnd, DWord, DWord*, DWord *) { NotAvailable("ChooseColorA"); }
}  // namespace win
