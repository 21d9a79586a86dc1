// tray-bench: starts a tray program on the classic-shell desktop and measures
// it from outside, the way scripts/bench.sh compares Nimbrel.exe with the
// least possible tray program.
//
//   tray-bench start <exe> <window class> [timeout_ms]
//
// prints one line:
//   icon_ms=<start to icon> peak_ws=<bytes> modules=<dll>,<dll>,...
// Start to icon: from just before CreateProcess until the shell receives the
// program's NIM_ADD. Shell_NotifyIcon sends its WM_COPYDATA to the first
// "Shell_TrayWnd" in z-order, so tray-bench puts a hidden one of its own on
// top for the run: it notes the time and passes the message on to the
// fixture's taskbar, which passes it on to Wine's, as it does without it.
// (Wine's taskbar draws its icons itself: there is no icon window to watch.)
// Peak working set: PeakWorkingSetSize of GetProcessMemoryInfo once the
// program waits for input. Modules: the DLLs loaded then (EnumProcessModules).
// Then it posts WM_CLOSE to the program's top-level windows of the given
// class and waits for it to end.
// Exit codes: 0 measured, 1 the program failed or timed out, 2 usage.
#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif
#include <windows.h>
#include <psapi.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

namespace {

// The relay: the taskbar the program finds first while it is measured.
HWND g_fixtureTray;
DWORD g_childPid;
bool g_iconAdded;
LARGE_INTEGER g_iconAt;

LRESULT CALLBACK RelayProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg != WM_COPYDATA) return DefWindowProcW(hwnd, msg, wp, lp);
  // Wine's Shell_NotifyIcon sends the NIM_ code as dwData and the icon's
  // window as wParam.
  const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(reinterpret_cast<HWND>(wp), &pid);
  if (!g_iconAdded && pid == g_childPid && cds->dwData == NIM_ADD) {
    QueryPerformanceCounter(&g_iconAt);
    g_iconAdded = true;
  }
  return SendMessageW(g_fixtureTray, WM_COPYDATA, wp, lp);
}

HWND CreateRelay() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = RelayProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"Shell_TrayWnd";
  if (!RegisterClassW(&wc)) return nullptr;
  // Topmost like the taskbars, and made last: first in z-order.
  return CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"Shell_TrayWnd", L"", WS_POPUP, 0, 0, 0,
                         0, nullptr, nullptr, wc.hInstance, nullptr);
}

// Waits for a handle (or, with none, for the time) while answering the
// messages the program sends the relay: its Shell_NotifyIcon calls block
// until they are answered.
bool WaitPumping(HANDLE h, DWORD ms, const bool* done = nullptr) {
  const DWORD end = GetTickCount() + ms;
  for (;;) {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    if (done && *done) return true;
    const DWORD now = GetTickCount();
    if (static_cast<LONG>(end - now) <= 0) return false;
    DWORD r = MsgWaitForMultipleObjects(h ? 1 : 0, &h, FALSE, end - now, QS_ALLINPUT);
    if (h && r == WAIT_OBJECT_0) return true;
  }
}

struct CloseQuery {
  DWORD pid;
  const wchar_t* cls;
  int posted;
};

BOOL CALLBACK PostClose(HWND hwnd, LPARAM lp) {
  auto* q = reinterpret_cast<CloseQuery*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  wchar_t cls[128];
  if (pid == q->pid && GetClassNameW(hwnd, cls, 128) && wcscmp(cls, q->cls) == 0) {
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    ++q->posted;
  }
  return TRUE;
}

std::string Modules(HANDLE process) {
  std::vector<HMODULE> mods(256);
  DWORD needed = 0;
  if (!EnumProcessModulesEx(process, mods.data(), static_cast<DWORD>(mods.size() * sizeof(HMODULE)),
                            &needed, LIST_MODULES_ALL)) {
    return "?";
  }
  mods.resize(std::min<size_t>(mods.size(), needed / sizeof(HMODULE)));
  std::vector<std::string> names;
  for (HMODULE m : mods) {
    wchar_t name[MAX_PATH];
    if (!GetModuleBaseNameW(process, m, name, MAX_PATH)) continue;
    std::string n;
    for (const wchar_t* p = name; *p; ++p) n += static_cast<char>(std::towlower(*p));
    names.push_back(n);
  }
  std::sort(names.begin(), names.end());
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : ",") + n;
  return out;
}

int Fail(const char* what, HANDLE process) {
  std::printf("error %s (error %lu)\n", what, GetLastError());
  if (process) TerminateProcess(process, 1);
  return 1;
}

int Start(const wchar_t* exe, const wchar_t* cls, DWORD timeoutMs) {
  g_fixtureTray = FindWindowW(L"Shell_TrayWnd", nullptr);
  if (!g_fixtureTray) return Fail("no taskbar", nullptr);
  HWND relay = CreateRelay();
  if (!relay || FindWindowW(L"Shell_TrayWnd", nullptr) != relay) {
    return Fail("the relay is not the first taskbar", nullptr);
  }

  std::wstring cmd = L"\"" + std::wstring(exe) + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  LARGE_INTEGER freq, t0;
  QueryPerformanceFrequency(&freq);
  QueryPerformanceCounter(&t0);
  if (!CreateProcessW(exe, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    return Fail("CreateProcess", nullptr);
  }
  CloseHandle(pi.hThread);
  g_childPid = pi.dwProcessId;
  // Only the program's own NIM_ADD ends this wait; its end or the timeout fails it.
  const DWORD end = GetTickCount() + timeoutMs;
  while (!g_iconAdded) {
    const DWORD now = GetTickCount();
    if (static_cast<LONG>(end - now) <= 0) return Fail("no NIM_ADD in time", pi.hProcess);
    if (WaitPumping(pi.hProcess, end - now, &g_iconAdded) && !g_iconAdded) {
      return Fail("ended before its NIM_ADD", nullptr);
    }
  }
  const double iconMs =
      static_cast<double>(g_iconAt.QuadPart - t0.QuadPart) * 1000.0 / freq.QuadPart;

  for (DWORD waited = 0; WaitForInputIdle(pi.hProcess, 0) == WAIT_TIMEOUT; waited += 10) {
    if (waited > timeoutMs) return Fail("never waited for input", pi.hProcess);
    WaitPumping(nullptr, 10);
  }
  PROCESS_MEMORY_COUNTERS pmc{};
  pmc.cb = sizeof pmc;
  if (!GetProcessMemoryInfo(pi.hProcess, &pmc, sizeof pmc)) {
    return Fail("GetProcessMemoryInfo", pi.hProcess);
  }
  const std::string modules = Modules(pi.hProcess);

  CloseQuery q{pi.dwProcessId, cls, 0};
  EnumWindows(PostClose, reinterpret_cast<LPARAM>(&q));
  if (!q.posted) return Fail("no window of that class to close", pi.hProcess);
  if (!WaitPumping(pi.hProcess, timeoutMs)) return Fail("did not end after WM_CLOSE", pi.hProcess);
  CloseHandle(pi.hProcess);
  DestroyWindow(relay);
  std::printf("icon_ms=%.1f peak_ws=%llu modules=%s\n", iconMs,
              static_cast<unsigned long long>(pmc.PeakWorkingSetSize), modules.c_str());
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 4 || wcscmp(argv[1], L"start") != 0) {
    std::fputs("usage: tray-bench start <exe> <window class> [timeout_ms]\n", stderr);
    return 2;
  }
  DWORD timeout = argc > 4 ? static_cast<DWORD>(wcstoul(argv[4], nullptr, 10)) : 20000;
  return Start(argv[2], argv[3], timeout);
}
