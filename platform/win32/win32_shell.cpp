// The real backend's calls for the shell coming and going. The message
// filter and the session notifications are newer than the systems the
// program runs on, so they are looked up when first needed.
#include "platform/win32/native.h"


#include "platform/win32/handle_table.h"
#include "platform/win32/win32_api.h"

namespace win {

namespace {

using FilterFn = BOOL(WINAPI*)(HWND, UINT, DWORD, void*);
using SessionRegisterFn = BOOL(WINAPI*)(HWND, DWORD);
using SessionUnregisterFn = BOOL(WINAPI*)(HWND);
using DpiForWindowFn = UINT(WINAPI*)(HWND);
using DpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);

// The closures of the hooks; the system calls back on this thread only.
HandleTable<HWINEVENTHOOK, WinEventProc>& Hooks() {
  static HandleTable<HWINEVENTHOOK, WinEventProc> hooks;
  return hooks;
}

void CALLBACK WinEventThunk(HWINEVENTHOOK hook, DWORD event, HWND hwnd, LONG idObject, LONG idChild,
                            DWORD /*thread*/, DWORD /*time*/) {
  WinEventProc* found = Hooks().Find(hook);
  if (!found) return;
  WinEventProc proc = *found;  // the call may unhook it
  proc(static_cast<Handle>(reinterpret_cast<uintptr_t>(hook)), event, FromH(hwnd), idObject,
       idChild);
}

}  // namespace

bool Win32Api::IsWindow(Hwnd hwnd) { return ::IsWindow(H(hwnd)) != FALSE; }

DWord Win32Api::GetWindowThreadProcessId(Hwnd hwnd, DWord* processId) {
  DWORD pid = 0;
  const DWORD tid = ::GetWindowThreadProcessId(H(hwnd), &pid);
  if (processId) *processId = pid;
  return tid;
}

DWord Win32Api::RegisterWindowMessageA(Text name) {
  return ::RegisterWindowMessageW(Widen(name).c_str());
}

bool Win32Api::ChangeWindowMessageFilterEx(Hwnd hwnd, DWord msg, DWord action) {
  static const auto fn = Lookup<FilterFn>(L"user32.dll", "ChangeWindowMessageFilterEx", false);
  return fn && fn(H(hwnd), msg, action, nullptr) != FALSE;
}

bool Win32Api::WTSRegisterSessionNotification(Hwnd hwnd, DWord flags) {
  static const auto fn =
      Lookup<SessionRegisterFn>(L"wtsapi32.dll", "WTSRegisterSessionNotification", true);
  return fn && fn(H(hwnd), flags) != FALSE;
}

bool Win32Api::WTSUnRegisterSessionNotification(Hwnd hwnd) {
  static const auto fn =
      Lookup<SessionUnregisterFn>(L"wtsapi32.dll", "WTSUnRegisterSessionNotification", true);
  return fn && fn(H(hwnd)) != FALSE;
}

Handle Win32Api::SetWinEventHook(DWord eventMin, DWord eventMax, DWord processId, DWord threadId,
                                 DWord flags, WinEventProc proc) {
  HWINEVENTHOOK hook =
      ::SetWinEventHook(eventMin, eventMax, nullptr, WinEventThunk, processId, threadId, flags);
  if (!hook) return 0;
  Hooks().Set(hook, std::move(proc));
  return static_cast<Handle>(reinterpret_cast<uintptr_t>(hook));
}

bool Win32Api::UnhookWinEvent(Handle hook) {
  const auto h = reinterpret_cast<HWINEVENTHOOK>(static_cast<uintptr_t>(hook));
  Hooks().Erase(h);
  return ::UnhookWinEvent(h) != FALSE;
}

Handle Win32Api::MonitorFromWindow(Hwnd hwnd, DWord flags) {
  return static_cast<Handle>(reinterpret_cast<uintptr_t>(::MonitorFromWindow(H(hwnd), flags)));
}

Handle Win32Api::MonitorFromPoint(Point point, DWord flags) {
  return static_cast<Handle>(
      reinterpret_cast<uintptr_t>(::MonitorFromPoint(POINT{point.x, point.y}, flags)));
}

DWord Win32Api::GetDpiForWindow(Hwnd hwnd) {
  static const auto fn = Lookup<DpiForWindowFn>(L"user32.dll", "GetDpiForWindow", false);
  return fn ? fn(H(hwnd)) : 0;
}

bool Win32Api::GetDpiForMonitor(Handle monitor, int type, DWord* dpiX, DWord* dpiY) {
  static const auto fn = Lookup<DpiForMonitorFn>(L"shcore.dll", "GetDpiForMonitor", true);
  UINT x = 0, y = 0;
  if (!fn || fn(reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(monitor)), type, &x, &y) != S_OK)
    return false;
  if (dpiX) *dpiX = x;
  if (dpiY) *dpiY = y;
  return true;
}

namespace {
constexpr UINT kModNoRepeat = 0x4000;  // MOD_NOREPEAT, Windows 7
}

bool Win32Api::RegisterHotKey(Hwnd hwnd, int id, DWord modifiers, DWord vk) {
  // Held down, the keys would repeat the action; systems before Windows 7
  // know no MOD_NOREPEAT and refuse it as a bad parameter, not as keys in use.
  if (::RegisterHotKey(H(hwnd), id, modifiers | kModNoRepeat, vk)) return true;
  if (::GetLastError() == ERROR_HOTKEY_ALREADY_REGISTERED) return false;
  return ::RegisterHotKey(H(hwnd), id, modifiers, vk) != FALSE;
}

bool Win32Api::UnregisterHotKey(Hwnd hwnd, int id) {
  return ::UnregisterHotKey(H(hwnd), id) != FALSE;
}

}  // namespace win
