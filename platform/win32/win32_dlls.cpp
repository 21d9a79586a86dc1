// Where the program's DLLs come from. Windows looks for a DLL that is not one
// of its known system DLLs in the exe's folder first, and an exe started from
// a download folder would run whatever DLL lies beside it (at every logon,
// with autostart on). So the search is kept to the system folder where the
// system allows it, and every DLL loaded at run time is named by its full
// path there, its imports looked for from there, which holds on the systems
// that do not.
#include "platform/win32/native.h"

#include <cwchar>
#include <vector>

#include "platform/win32/win32_api.h"

namespace win {

namespace {
bool searchLimited = false;
}  // namespace

void LimitDllSearchToSystem() {
  // Windows 8, or Vista and 7 with KB2533623: looked up, not imported.
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  const auto limit =
      Lookup<SetDefaultDllDirectoriesFn>(L"kernel32.dll", "SetDefaultDllDirectories");
  constexpr DWORD kSearchSystem32 = 0x800;  // LOAD_LIBRARY_SEARCH_SYSTEM32
  searchLimited = limit && limit(kSearchSystem32);
}

HMODULE LoadSystemLibrary(const wchar_t* name) {
  // The size asked first: the folder may be longer than MAX_PATH.
  const UINT size = ::GetSystemDirectoryW(nullptr, 0);  // with its terminating zero
  if (size == 0) return nullptr;
  const size_t nameLength = std::wcslen(name);
  std::vector<wchar_t> path(size + 1 + nameLength);
  const UINT length = ::GetSystemDirectoryW(path.data(), size);
  if (length == 0 || length >= size) return nullptr;
  path[length] = L'\\';
  std::wmemcpy(&path[length + 1], name, nameLength + 1);
  // Its own imports that are not known DLLs (comdlg32's comctl32 and
  // winspool) are looked for by name: beside the exe first, unless the search
  // is limited or starts in the DLL's folder.
  return ::LoadLibraryExW(path.data(), nullptr, searchLimited ? 0 : LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace win
