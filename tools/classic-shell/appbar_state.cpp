/*
 * Answers the two taskbar-state messages itself and passes other appbar messages to Wine's own
 * window. The window procedure hands each WM_COPYDATA to Handle, which reads or changes state_ and
 * writes the answer into a file mapping of the calling process. The procedure finds its object
 * through g_state, so that object must outlive the window.
 */
#include "appbar_state.h"

#include <shellapi.h>

#include <cstdint>
#include <cstring>
#include <cwchar>

#include "tray_relay.h"

namespace classic_shell {

namespace {

// What Wine's SHAppBarMessage sends and expects back, in natural alignment.
struct AppBarDataMessage {
  ULONG hWnd;
  UINT uCallbackMessage;
  UINT uEdge;
  RECT rc;
  // The fields before this one end at byte 28 (3 * 4 + 16); 4 bytes of padding put it at 32 and
  // make the struct 40 bytes.
  ULONGLONG lParam;
};
struct AppBarCommand {
  ULONG returnMap;  // a file mapping's handle in the caller's process
  DWORD returnProcess;
  AppBarDataMessage data;
};
struct AppBarAnswer {
  ULONGLONG result;
  AppBarDataMessage data;
};
static_assert(sizeof(AppBarDataMessage) == 40, "the data as Wine lays it out");
static_assert(sizeof(AppBarCommand) == 48, "the command as Wine lays it out");

constexpr wchar_t kAppBarClass[] = L"WineAppBar";

AppBarState* g_state;

LRESULT CALLBACK AppBarProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COPYDATA && g_state)
    return g_state->Handle(wp, reinterpret_cast<const COPYDATASTRUCT*>(lp));
  return DefWindowProcW(hwnd, msg, wp, lp);
}

BOOL CALLBACK FindForeignAppBar(HWND w, LPARAM found) {
  wchar_t cls[64];
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  // Our own window has the same class, so only the process id tells them apart; without this test
  // a forwarded message would come straight back to us.
  if (pid != GetCurrentProcessId() && GetClassNameW(w, cls, 64) &&
      wcscmp(cls, kAppBarClass) == 0) {
    *reinterpret_cast<HWND*>(found) = w;
    return FALSE;
  }
  return TRUE;
}

// Wine's explorer's own window, a message-only one or a hidden top-level one.
HWND WineAppBar() {
  HWND found = nullptr;
  EnumWindows(FindForeignAppBar, reinterpret_cast<LPARAM>(&found));
  // EnumWindows leaves out message-only windows, so those are searched here, each search going on
  // after the last window found.
  for (HWND w = nullptr; !found;) {
    w = FindWindowExW(HWND_MESSAGE, w, kAppBarClass, nullptr);
    if (!w) break;
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (pid != GetCurrentProcessId()) found = w;
  }
  return found;
}

// The answer goes into the caller's mapping, as Wine's explorer writes it.
bool Answer(const AppBarCommand& command, ULONGLONG result) {
  HANDLE process = OpenProcess(PROCESS_DUP_HANDLE, FALSE, command.returnProcess);
  if (!process) return false;
  HANDLE map = nullptr;
  const BOOL duplicated =
      DuplicateHandle(process, reinterpret_cast<HANDLE>(static_cast<uintptr_t>(command.returnMap)),
                      GetCurrentProcess(), &map, 0, FALSE, DUPLICATE_SAME_ACCESS);
  CloseHandle(process);
  if (!duplicated) return false;
  bool written = false;
  if (void* view = MapViewOfFile(map, FILE_MAP_WRITE, 0, 0, sizeof(AppBarAnswer))) {
    AppBarAnswer answer = {result, command.data};
    std::memcpy(view, &answer, sizeof answer);
    UnmapViewOfFile(view);
    written = true;
  }
  CloseHandle(map);
  return written;
}

}  // namespace

void AppBarState::Create(HINSTANCE instance) {
  g_state = this;
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = AppBarProc;
  wc.hInstance = instance;
  wc.lpszClassName = kAppBarClass;
  RegisterClassExW(&wc);
  // Top-level, so FindWindow finds it, and above Wine's as the newer one.
  CreateWindowExW(WS_EX_TOOLWINDOW, kAppBarClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                  instance, nullptr);
}

LRESULT AppBarState::Handle(WPARAM from, const COPYDATASTRUCT* data) {
  const ULONG_PTR message = data->dwData;
  if ((message != ABM_GETSTATE && message != ABM_SETSTATE) ||
      data->cbData < sizeof(AppBarCommand) || !data->lpData) {
    // SendMessage waits for Wine's window, so the data stays valid meanwhile and its result
    // becomes ours.
    HWND wine = WineAppBar();
    return wine ? SendMessageW(wine, WM_COPYDATA, from, reinterpret_cast<LPARAM>(data)) : FALSE;
  }
  AppBarCommand command;
  std::memcpy(&command, data->lpData, sizeof command);
  ULONGLONG result = state_;
  if (message == ABM_SETSTATE) {
    // Other bits are dropped: an lParam of 7 is kept as 3, auto-hide (1) plus always on top (2).
    state_ = static_cast<DWORD>(command.data.lParam) & (ABS_AUTOHIDE | ABS_ALWAYSONTOP);
    result = TRUE;
  }
  Log("appbar %s state=%lu", message == ABM_SETSTATE ? "ABM_SETSTATE" : "ABM_GETSTATE",
      static_cast<unsigned long>(state_));
  // A new state stays in force even if the answer could not be written.
  return Answer(command, result) ? TRUE : FALSE;
}

}  // namespace classic_shell
