// This process, its token, logoff and power.
// Part of the platform interface; see platform/win_api.h for the conventions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/function.h"
#include "platform/win_types.h"

namespace win {

class SystemApi {
 public:
  virtual ~SystemApi() = default;

  virtual Handle GetCurrentProcess() = 0;
  virtual bool OpenProcessToken(Handle process, DWord access, Handle* token) = 0;
  virtual bool LookupPrivilegeValueA(OptText systemName, Text name,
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

  // --- one instance per session and the command line ---
  // The program's arguments after its own name, in UTF-8.
  virtual std::vector<std::string> CommandLineArguments() = 0;
  // CreateMutex, owned by the caller when it is new; `existed` says another
  // process made it first (the caller then does not own it). A mutex this
  // process may not open (an elevated process made it) existed too: the
  // handle is then 0.
  virtual Handle CreateMutexA(Text name, bool* existed) = 0;
  virtual bool ReleaseMutex(Handle mutex) = 0;
  // Writes to standard output (1) or error (2) when the process has them,
  // else to the console of the process that started it; false when neither.
  virtual bool WriteStdText(int stream, Text text) = 0;

  // `onCrash` runs once, while the failing thread waits (on a thread kept
  // for it, so a stack overflow leaves it a stack), when an exception
  // nothing handles (a fault in any thread, a stack overflow, an escaping
  // C++ exception, std::terminate) is about to end the process; the process
  // then ends at once, with no destructor, handler or message loop running.
  virtual void SetCrashHandler(win::Function<void()> onCrash) = 0;

  // A handle to another process's named mutex that can only wait on it
  // (SYNCHRONIZE), for one that CreateMutexA may not open; 0 when there is
  // none or even that is refused.
  virtual Handle OpenMutexA(Text name) = 0;
  // Lets `milliseconds` pass.
  virtual void Sleep(DWord milliseconds) = 0;
  // A token information class whose answer is one DWORD (TokenElevation's
  // TokenIsElevated, for one); false where the system has no such class.
  virtual bool GetTokenInformation(Handle token, DWord infoClass, DWord* value) = 0;

  // --- the logon session, and a start of the program beside this one ---
  virtual DWord GetCurrentProcessId() = 0;
  // The Terminal Services session a process runs in; false where the system
  // cannot tell (a Windows without the call).
  virtual bool ProcessIdToSessionId(DWord processId, DWord* sessionId) = 0;
  // Starts the program `file` with the command-line text `parameters` as a
  // process of its own, at the caller's own rights: it inherits no handle,
  // gets no console and no standard handles, so whatever waits on the
  // caller's output or console does not wait on it. *process is its handle,
  // for the caller to close.
  virtual bool CreateProcessA(Text file, Text parameters,
                              Handle* process) = 0;
};

}  // namespace win
