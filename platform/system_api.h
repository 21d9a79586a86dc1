// This process, its token, logoff and power.
// Part of the platform interface; see platform/win_api.h for the conventions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/win_types.h"

namespace win {

class SystemApi {
 public:
  virtual ~SystemApi() = default;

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

  // The full path of the running executable, however long, in UTF-8.
  virtual std::string GetModuleFileNameA() = 0;
  // Ends the process at once. The simulated one only notes the call and
  // returns, so code after it must not rely on never running.
  virtual void ExitProcess(DWord exitCode) = 0;
};

}  // namespace win
