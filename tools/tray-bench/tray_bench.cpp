// tray-bench: starts a tray program on the classic-shell desktop and measures
// it from outside, the way scripts/bench.sh compares Nimbrel.exe with the
// least possible tray program.
//
//   tray-bench start <exe> <window class> [timeout_ms]
//
// prints one line:
//   icon_ms=<start to icon> peak_ws=<bytes> modules=<dll>,<dll>,...
// start to icon: from just before CreateProcess to the moment Wine's taskbar
// holds one more tray icon window than before, i.e. the shell has taken the
// program's NIM_ADD (Wine's taskbar makes the icon's window while it handles
// the message the fixture passes on). Peak working set: PeakWorkingSetSize of
// GetProcessMemoryInfo once the program waits for input. Modules: the DLLs
// loaded then, by EnumProcessModules. Then it posts WM_CLOSE to the program's
// top-level windows of the given class and waits for it to end.
// Exit codes: 0 measured, 1 the program failed or timed out, 2 usage.
#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

namespace {

// Wine's own taskbar: the "Shell_TrayWnd" of another process than the one
// FindWindow finds first (the fixture's).
struct TrayQuery {
  DWORD fixturePid;
  HWND found;
};

BOOL CALLBACK FindForeignTray(HWND hwnd, LPARAM lp) {
  auto* q = reinterpret_cast<TrayQuery*>(lp);
  wchar_t cls[64];
  if (!GetClassNameW(hwnd, cls, 64) || wcscmp(cls, L"Shell_TrayWnd") != 0) return TRUE;
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid == q->fixturePid) return TRUE;
  q->found = hwnd;
  return FALSE;
}

HWND WineTray() {
  TrayQuery q{0, nullptr};
  HWND first = FindWindowW(L"Shell_TrayWnd", nullptr);
  if (first) GetWindowThreadProcessId(first, &q.fixturePid);
  EnumWindows(FindForeignTray, reinterpret_cast<LPARAM>(&q));
  return q.found;
}

int CountChildren(HWND parent) {
  int n = 0;
  for (HWND c = FindWindowExW(parent, nullptr, nullptr, nullptr); c;
       c = FindWindowExW(parent, c, nullptr, nullptr)) {
    ++n;
  }
  return n;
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
  HWND tray = WineTray();
  if (!tray) return Fail("no Wine taskbar next to the fixture's", nullptr);
  const int before = CountChildren(tray);

  std::wstring cmd = L"\"" + std::wstring(exe) + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  LARGE_INTEGER freq, t0, t1;
  QueryPerformanceFrequency(&freq);
  QueryPerformanceCounter(&t0);
  if (!CreateProcessW(exe, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    return Fail("CreateProcess", nullptr);
  }
  CloseHandle(pi.hThread);
  for (;;) {
    if (CountChildren(tray) > before) break;
    QueryPerformanceCounter(&t1);
    if (WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0) return Fail("ended before its icon", nullptr);
    if ((t1.QuadPart - t0.QuadPart) * 1000 / freq.QuadPart > timeoutMs) {
      return Fail("no icon in time", pi.hProcess);
    }
    Sleep(1);  // a short nap leaves the cores to the program being measured
  }
  QueryPerformanceCounter(&t1);
  const double iconMs = static_cast<double>(t1.QuadPart - t0.QuadPart) * 1000.0 / freq.QuadPart;

  WaitForInputIdle(pi.hProcess, timeoutMs);
  PROCESS_MEMORY_COUNTERS pmc{};
  pmc.cb = sizeof pmc;
  if (!GetProcessMemoryInfo(pi.hProcess, &pmc, sizeof pmc)) return Fail("GetProcessMemoryInfo", pi.hProcess);
  const std::string modules = Modules(pi.hProcess);

  CloseQuery q{pi.dwProcessId, cls, 0};
  EnumWindows(PostClose, reinterpret_cast<LPARAM>(&q));
  if (!q.posted) return Fail("no window of that class to close", pi.hProcess);
  if (WaitForSingleObject(pi.hProcess, timeoutMs) != WAIT_OBJECT_0) {
    return Fail("did not end after WM_CLOSE", pi.hProcess);
  }
  // Wine's taskbar drops the icon when the program deletes it; the next
  // start counts from there.
  for (int i = 0; i < 500 && CountChildren(tray) > before; ++i) Sleep(10);
  CloseHandle(pi.hProcess);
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
