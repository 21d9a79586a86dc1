// A DLL left beside an exe, as in a download folder, under the name of a
// system DLL (the scenario copies it as wtsapi32.dll and comdlg32.dll). It
// exports nothing; loaded, it appends its own file name as a line to
// <host exe name>.txt in the folder $PLANT_MARKS names, so a scenario sees
// which program loaded which copy.
#include <windows.h>

#include <cwchar>

namespace {

const wchar_t* BaseName(const wchar_t* path) {
  const wchar_t* slash = std::wcsrchr(path, L'\\');
  return slash ? slash + 1 : path;
}

void Mark(HINSTANCE self) {
  wchar_t folder[MAX_PATH], host[MAX_PATH], me[MAX_PATH], file[3 * MAX_PATH];
  const DWORD n = GetEnvironmentVariableW(L"PLANT_MARKS", folder, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return;
  if (!GetModuleFileNameW(nullptr, host, MAX_PATH) || !GetModuleFileNameW(self, me, MAX_PATH))
    return;
  swprintf(file, sizeof file / sizeof file[0], L"%ls\\%ls.txt", folder, BaseName(host));
  char line[2 * MAX_PATH];
  const int bytes =
      WideCharToMultiByte(CP_UTF8, 0, BaseName(me), -1, line, sizeof line - 2, nullptr, nullptr);
  if (bytes <= 0) return;
  line[bytes - 1] = '\n';
  HANDLE h = CreateFileW(file, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(h, line, static_cast<DWORD>(bytes), &written, nullptr);
  CloseHandle(h);
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID /*reserved*/) {
  if (reason == DLL_PROCESS_ATTACH) Mark(self);
  return TRUE;
}
