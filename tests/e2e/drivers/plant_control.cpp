// Loads DLLs the ways a program can name them, so a scenario can tell a
// planted DLL that works from code that never loads it:
//
//   plant_control bare NAME...      LoadLibraryW(NAME): the exe's folder first
//   plant_control path NAME...      LoadLibraryW(<system folder>\NAME): the
//                                   DLL's own imports looked for by name
//   plant_control limited NAME...   the same after the program's first call
//                                   (the search kept to the system folder)
//   plant_control system NAME...    the backend's load by the system path
//   plant_control backend NAME...   the backend's own calls that load a DLL
//                                   (the session notifications, the colour
//                                   dialog, cancelled once it shows), without
//                                   that first call; then NAME... as loaded
//
// Prints "loaded NAME PATH" (the file the system took) or "missing NAME" per
// DLL; exit code 1 if one was missing, 2 on a usage error.
#include "platform/win32/native.h"

#include <cstdio>
#include <cwchar>

#include "platform/win32/win32_api.h"

namespace {

BOOL CALLBACK CancelDialog(HWND hwnd, LPARAM) {
  wchar_t name[16] = L"";
  ::GetClassNameW(hwnd, name, 16);
  if (std::wcscmp(name, L"#32770") == 0) ::PostMessageW(hwnd, WM_COMMAND, IDCANCEL, 0);
  return TRUE;
}

// Runs in the dialog's own message loop.
void CALLBACK CancelColourDialog(HWND, UINT, UINT_PTR, DWORD) {
  ::EnumThreadWindows(::GetCurrentThreadId(), CancelDialog, 0);
}

void RunBackendCalls() {
  win::Win32Api api;
  api.WTSRegisterSessionNotification(0, win::kNotifyForThisSession);
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 100, CancelColourDialog);
  win::DWord colour = 0;
  win::DWord custom[16] = {};
  api.ChooseColorA(0, 0, &colour, custom);
  ::KillTimer(nullptr, timer);
}

HMODULE LoadByPath(const wchar_t* name) {
  wchar_t path[MAX_PATH];
  const UINT n = ::GetSystemDirectoryW(path, MAX_PATH);
  if (n == 0 || n + 1 + std::wcslen(name) >= MAX_PATH) return nullptr;
  path[n] = L'\\';
  std::wcscpy(path + n + 1, name);
  return ::LoadLibraryW(path);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  const wchar_t* mode = argv[1];
  const bool system = std::wcscmp(mode, L"system") == 0;
  const bool backend = std::wcscmp(mode, L"backend") == 0;
  const bool path = std::wcscmp(mode, L"path") == 0;
  if (std::wcscmp(mode, L"limited") == 0)
    win::LimitDllSearchToSystem();
  else if (backend)
    RunBackendCalls();
  else if (!system && !path && std::wcscmp(mode, L"bare") != 0)
    return 2;
  int rc = 0;
  for (int i = 2; i < argc; ++i) {
    const HMODULE m = backend  ? ::GetModuleHandleW(argv[i])
                      : system ? win::LoadSystemLibrary(argv[i])
                      : path   ? LoadByPath(argv[i])
                               : ::LoadLibraryW(argv[i]);
    if (!m) {
      std::wprintf(L"missing %ls\n", argv[i]);
      rc = 1;
      continue;
    }
    wchar_t file[MAX_PATH] = L"";
    ::GetModuleFileNameW(m, file, MAX_PATH);
    std::wprintf(L"loaded %ls %ls\n", argv[i], file);
  }
  std::fflush(stdout);
  return rc;
}
