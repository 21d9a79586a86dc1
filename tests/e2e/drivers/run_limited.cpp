// Runs a program with the limited token Windows gives an administrator when
// UAC is on (the linked token of Wine's elevated one), waits for it, and
// exits with its exit code.
//
//   run_limited <program> [arguments]   the program, with the limited token
//   run_limited --token                 prints this process's elevation
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

void PrintToken() {
  HANDLE token = nullptr;
  OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
  DWORD elevated = 0, type = 0, size = 0;
  const BOOL a = GetTokenInformation(token, TokenElevation, &elevated, sizeof elevated, &size);
  const BOOL b = GetTokenInformation(token, TokenElevationType, &type, sizeof type, &size);
  std::printf("elevated=%s type=%s\n", a ? (elevated ? "1" : "0") : "?",
              !b                                  ? "?"
              : type == TokenElevationTypeLimited ? "limited"
              : type == TokenElevationTypeFull    ? "full"
                                                  : "default");
  CloseHandle(token);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 2 && std::wstring(argv[1]) == L"--token") {
    PrintToken();
    return 0;
  }
  if (argc < 2) {
    std::printf("usage: run_limited <program> [arguments] | --token\n");
    return 2;
  }
  std::wstring line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += L' ';
    line += L'"' + std::wstring(argv[i]) + L'"';
  }
  HANDLE token = nullptr;
  OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
  TOKEN_LINKED_TOKEN linked{};
  DWORD size = 0;
  if (!GetTokenInformation(token, TokenLinkedToken, &linked, sizeof linked, &size)) {
    std::printf("no linked token: %lu\n", GetLastError());
    return 3;
  }
  CloseHandle(token);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessAsUserW(linked.LinkedToken, nullptr, &line[0], nullptr, nullptr, FALSE, 0,
                            nullptr, nullptr, &si, &pi)) {
    std::printf("CreateProcessAsUser failed: %lu\n", GetLastError());
    return 3;
  }
  CloseHandle(linked.LinkedToken);
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 3;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return static_cast<int>(code);
}
