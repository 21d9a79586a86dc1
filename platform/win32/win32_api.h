// The real backend: every WinApi call goes to the wide (W) Win32 API, with
// UTF-8 converted at the edge so non-ASCII paths and names survive.
#pragma once

#include <string>

#include "platform/win_api.h"

namespace win {

std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& utf16);

class Win32Api : public WinApi {
 public:
  Hwnd FindWindowA(const OptStr& className, const OptStr& title) override;
  Hwnd FindWindowExA(Hwnd parent, Hwnd childAfter, const OptStr& className,
                     const OptStr& title) override;
  bool ShowWindow(Hwnd hwnd, int cmd) override;
  bool IsWindowVisible(Hwnd hwnd) override;
  LResult SendMessageA(Hwnd hwnd, DWord msg, WParam wParam, LParam lParam) override;
  LResult SendMessageTimeoutA(Hwnd hwnd, DWord msg, WParam wParam, LParam lParam, DWord flags,
                              DWord timeoutMs, std::uint64_t* result) override;
  bool PostMessageA(Hwnd hwnd, DWord msg, WParam wParam, LParam lParam) override;
  Hwnd GetDesktopWindow() override;
  bool SetForegroundWindow(Hwnd hwnd) override;

  Long RegOpenKeyExA(HKey root, const std::string& subKey, DWord options, DWord access,
                     HKey* result) override;
  Long RegCreateKeyExA(HKey root, const std::string& subKey, DWord options, DWord access,
                       HKey* result, DWord* disposition) override;
  Long RegQueryValueExA(HKey key, const std::string& name, DWord* type, std::string* data,
                        DWord* size) override;
  Long RegSetValueExA(HKey key, const std::string& name, DWord type,
                      const std::string& data) override;
  Long RegDeleteValueA(HKey key, const std::string& name) override;
  Long RegDeleteKeyA(HKey root, const std::string& subKey) override;
  Long RegCloseKey(HKey key) override;

  Handle GetCurrentProcess() override;
  bool OpenProcessToken(Handle process, DWord access, Handle* token) override;
  bool LookupPrivilegeValueA(const OptStr& systemName, const std::string& name,
                             Luid* luid) override;
  bool AdjustTokenPrivileges(Handle token, bool disableAll, const TokenPrivileges& newState,
                             DWord bufferLength, TokenPrivileges* previousState,
                             DWord* returnLength) override;
  bool CloseHandle(Handle handle) override;
  bool ExitWindowsEx(DWord flags, DWord reserved) override;
  bool SetSystemPowerState(bool suspend, bool force) override;
  DWord WaitForSingleObject(Handle handle, DWord milliseconds) override;

  std::int64_t ShellExecuteA(Hwnd hwnd, const OptStr& verb, const std::string& file,
                             const OptStr& parameters, const OptStr& directory,
                             int showCmd) override;
  bool ShellExecuteExA(ShellExecuteInfo* info) override;
  Long SHGetSpecialFolderLocation(Hwnd owner, int folder, Pidl* pidl) override;
  void ILFree(Pidl pidl) override;
  void SHChangeNotify(Long eventId, DWord flags) override;

  std::string GetModuleFileNameA() override;
  int MessageBoxA(Hwnd owner, const std::string& text, const std::string& caption,
                  DWord type) override;
};

}  // namespace win
