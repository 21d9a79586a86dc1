// The one door from the program's logic to Windows.
//
// Each method is a Win32 call the program makes, named as the program's
// design names it (the "A" names), with portable types and UTF-8 strings. The
// real backend (platform/win32) turns them into the wide API; the simulated
// backend (platform/sim) answers them from an in-memory Windows and writes
// every call into a journal for the tests.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/win_types.h"

namespace win {

class WinApi {
 public:
  virtual ~WinApi() = default;

  // --- windows and messages ---
  virtual Hwnd FindWindowA(const OptStr& className, const OptStr& title) = 0;
  virtual Hwnd FindWindowExA(Hwnd parent, Hwnd childAfter, const OptStr& className,
                             const OptStr& title) = 0;
  virtual bool ShowWindow(Hwnd hwnd, int cmd) = 0;
  virtual bool IsWindowVisible(Hwnd hwnd) = 0;
  virtual LResult SendMessageA(Hwnd hwnd, DWord msg, WParam wParam, LParam lParam) = 0;
  virtual LResult SendMessageTimeoutA(Hwnd hwnd, DWord msg, WParam wParam, LParam lParam,
                                      DWord flags, DWord timeoutMs, std::uint64_t* result) = 0;
  virtual bool PostMessageA(Hwnd hwnd, DWord msg, WParam wParam, LParam lParam) = 0;
  virtual Hwnd GetDesktopWindow() = 0;
  virtual bool SetForegroundWindow(Hwnd hwnd) = 0;

  // --- registry; the status codes are Win32's (0 is success) ---
  virtual Long RegOpenKeyExA(HKey root, const std::string& subKey, DWord options, DWord access,
                             HKey* result) = 0;
  virtual Long RegCreateKeyExA(HKey root, const std::string& subKey, DWord options,
                               DWord access, HKey* result, DWord* disposition) = 0;
  // With data == nullptr only type and size are asked for. String data comes
  // back as UTF-8 with its terminating NUL; size counts those bytes.
  virtual Long RegQueryValueExA(HKey key, const std::string& name, DWord* type,
                                std::string* data, DWord* size) = 0;
  // data holds the bytes to store; for REG_SZ that is UTF-8 text plus its NUL.
  virtual Long RegSetValueExA(HKey key, const std::string& name, DWord type,
                              const std::string& data) = 0;
  virtual Long RegDeleteValueA(HKey key, const std::string& name) = 0;
  // Deletes the key with every subkey below it.
  virtual Long RegDeleteKeyA(HKey root, const std::string& subKey) = 0;
  virtual Long RegCloseKey(HKey key) = 0;

  // --- process token, logoff and power ---
  virtual Handle GetCurrentProcess() = 0;
  virtual bool OpenProcessToken(Handle process, DWord access, Handle* token) = 0;
  virtual bool LookupPrivilegeValueA(const OptStr& systemName, const std::string& name,
                                     Luid* luid) = 0;
  virtual bool AdjustTokenPrivileges(Handle token, bool disableAll, const TokenPrivileges& newState,
                                     DWord bufferLength, TokenPrivileges* previousState,
                                     DWord* returnLength) = 0;
  virtual bool CloseHandle(Handle handle) = 0;
  virtual bool ExitWindowsEx(DWord flags, DWord reserved) = 0;
  virtual bool SetSystemPowerState(bool suspend, bool force) = 0;
  virtual DWord WaitForSingleObject(Handle handle, DWord milliseconds) = 0;

  // --- shell ---
  virtual std::int64_t ShellExecuteA(Hwnd hwnd, const OptStr& verb, const std::string& file,
                                     const OptStr& parameters, const OptStr& directory,
                                     int showCmd) = 0;
  virtual bool ShellExecuteExA(ShellExecuteInfo* info) = 0;
  virtual Long SHGetSpecialFolderLocation(Hwnd owner, int folder, Pidl* pidl) = 0;
  virtual void ILFree(Pidl pidl) = 0;
  virtual void SHChangeNotify(Long eventId, DWord flags) = 0;

  // --- this process ---
  // The full path of the running executable, however long, in UTF-8.
  virtual std::string GetModuleFileNameA() = 0;
  virtual int MessageBoxA(Hwnd owner, const std::string& text, const std::string& caption,
                          DWord type) = 0;
};

// The backend the logic talks to. The program installs the real one at start;
// each test installs a simulated one for its own lifetime.
WinApi& Api();

class ApiScope {
 public:
  explicit ApiScope(WinApi& api);
  ~ApiScope();
  ApiScope(const ApiScope&) = delete;
  ApiScope& operator=(const ApiScope&) = delete;

 private:
  WinApi* previous_;
};

}  // namespace win
