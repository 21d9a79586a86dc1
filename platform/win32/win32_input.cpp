// The user's input: idle time, the low-level hooks, where a click lands.
#include "platform/win32/native.h"
#include <commctrl.h>

#include <utility>
#include <vector>

#include "platform/win32/handle_table.h"
#include "platform/win32/win32_api.h"

namespace win {

namespace {

// One real hook per kind, however many callers asked: a second hook of the
// same kind would bring every event twice to each caller. Each call of
// SetWindowsHookExA sets the real hook anew, so a caller that suspects the
// system dropped it (it took too long once) gets a live one.
struct HookKind {
  HHOOK real = nullptr;
  HandleTable<Handle, LowLevelHookProc> procs;  // by the handle given out
};
HookKind& KindOf(int hookId) {
  static HookKind mouse, keyboard;
  return hookId == kWhMouseLl ? mouse : keyboard;
}
Handle nextHook = 1;

void Run(int hookId, const LowLevelInput& input) {
  // A copy: a procedure may unhook itself or another.
  const auto procs = KindOf(hookId).procs.Entries();
  for (const auto& entry : procs) entry.second(input);
}

LRESULT CALLBACK MouseThunk(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION) {
    const auto* event = reinterpret_cast<const MSLLHOOKSTRUCT*>(lParam);
    Run(kWhMouseLl,
        LowLevelInput{static_cast<DWord>(wParam), Point{event->pt.x, event->pt.y}, event->time});
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK KeyboardThunk(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION) {
    const auto* event = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
    Run(kWhKeyboardLl, LowLevelInput{static_cast<DWord>(wParam), Point{}, event->time});
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

bool Win32Api::GetLastInputInfo(DWord* tick) {
  LASTINPUTINFO info{};
  info.cbSize = sizeof info;
  if (!::GetLastInputInfo(&info)) return false;
  if (tick) *tick = info.dwTime;
  return true;
}

DWord Win32Api::GetTickCount() { return ::GetTickCount(); }

Handle Win32Api::SetWindowsHookExA(int hookId, LowLevelHookProc proc) {
  if (hookId != kWhMouseLl && hookId != kWhKeyboardLl) return 0;
  HHOOK hook = ::SetWindowsHookExW(hookId, hookId == kWhMouseLl ? MouseThunk : KeyboardThunk,
                                   GetModuleHandleW(nullptr), 0);
  if (!hook) return 0;
  HookKind& kind = KindOf(hookId);
  if (kind.real) ::UnhookWindowsHookEx(kind.real);  // fails when the system dropped it
  kind.real = hook;
  const Handle handle = nextHook++ << 1 | (hookId == kWhMouseLl ? 1 : 0);
  kind.procs.Set(handle, std::move(proc));
  return handle;
}

bool Win32Api::UnhookWindowsHookEx(Handle hook) {
  HookKind& kind = KindOf(hook & 1 ? kWhMouseLl : kWhKeyboardLl);
  if (!kind.procs.Erase(hook)) {
    SetLastError(ERROR_INVALID_HOOK_HANDLE);
    return false;
  }
  if (!kind.procs.Empty()) return true;
  const bool unhooked = ::UnhookWindowsHookEx(kind.real) != FALSE;
  kind.real = nullptr;
  return unhooked;
}

DWord Win32Api::GetDoubleClickTime() { return ::GetDoubleClickTime(); }

Hwnd Win32Api::WindowFromPoint(Point point) {
  return FromH(::WindowFromPoint(POINT{point.x, point.y}));
}

Hwnd Win32Api::GetParent(Hwnd hwnd) { return FromH(::GetParent(H(hwnd))); }

bool Win32Api::ScreenToClient(Hwnd hwnd, Point* point) {
  POINT p{point->x, point->y};
  if (!::ScreenToClient(H(hwnd), &p)) return false;
  *point = Point{p.x, p.y};
  return true;
}

// The list view is the shell's, in another process: the question and its
// answer go through a few bytes of that process's memory. The record holds
// no pointer, so a 32-bit program asks a 64-bit shell the same way.
int Win32Api::ListViewHitTest(Hwnd listView, Point clientPoint) {
  DWORD processId = 0;
  if (!::GetWindowThreadProcessId(H(listView), &processId) || !processId) return -1;
  LVHITTESTINFO info{};
  info.pt = POINT{clientPoint.x, clientPoint.y};
  info.iItem = -1;
  HANDLE process =
      ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
  if (!process) return -1;
  int item = -1;
  void* remote = ::VirtualAllocEx(process, nullptr, sizeof info, MEM_COMMIT, PAGE_READWRITE);
  if (remote) {
    DWORD_PTR result = 0;
    if (::WriteProcessMemory(process, remote, &info, sizeof info, nullptr) &&
        ::SendMessageTimeoutW(H(listView), LVM_HITTEST, 0, reinterpret_cast<LPARAM>(remote),
                              SMTO_ABORTIFHUNG, 1000, &result))
      item = static_cast<int>(static_cast<INT_PTR>(result));
    ::VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  }
  ::CloseHandle(process);
  return item;
}

bool Win32Api::GetScreenSaverRunning(bool* running) {
  BOOL value = FALSE;
  if (!::SystemParametersInfoW(SPI_GETSCREENSAVERRUNNING, 0, &value, 0)) return false;
  if (running) *running = value != FALSE;
  return true;
}

}  // namespace win
