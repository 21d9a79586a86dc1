// This process, its token, logoff and power, and the shell's calls of the
// simulated Windows: handles and waits, mutexes, the command line and the
// standard streams, ShellExecute, item id lists and the crash handler.
// Another process exists only as far as a test plants it: a mutex it holds,
// a process a ShellExecuteEx started.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/shell_api.h"
#include "platform/sim/sim_journal.h"
#include "platform/system_api.h"

namespace sim {

class System : public SystemApi, public ShellApi {
 public:
  System(Journal& journal, HandleCounter& handles);

  // ---- reading what happened ----
  int OpenHandleCount() const { return static_cast<int>(openHandles_.size()); }
  int OpenPidlCount() const { return static_cast<int>(openPidls_.size()); }
  bool ShutdownPrivilegeEnabled() const { return shutdownPrivilege_; }
  // What the real backend does when the program fails abnormally: runs the
  // handler the program set, if any ("Crash()" in the journal first).
  void Crash();

  // ---- knobs ----
  std::string modulePath = "C:\\Program Files\\Nimbrel\\Nimbrel.exe";
  bool exitWindowsResult = true;
  bool powerStateResult = true;
  // Runs inside ExitWindowsEx and SetSystemPowerState before they answer:
  // what the system looks like at the moment of the operation.
  std::function<void()> onShutdown;
  std::int64_t shellExecuteResult = 42;
  // Times a process started by ShellExecuteEx answers WAIT_TIMEOUT before it
  // ends; -1 starts no process (the folder opened in the running shell).
  int startedProcessWaits = -1;
  std::function<void()> onWait;  // runs inside every WaitForSingleObject and Sleep
  std::vector<std::string> commandLineArguments;
  // Named mutexes another process holds: CreateMutexA says they existed,
  // and a wait on them times out until the name is removed (the other
  // process ended; the wait then answers WAIT_ABANDONED).
  std::set<std::string> mutexesOfOthers;
  // Of those, the ones an elevated process made: CreateMutexA may not open
  // them (NULL, access denied); OpenMutexA's waiting handle is given.
  std::set<std::string> deniedMutexes;
  // Whether the process has standard output and error (or a parent's
  // console); what was written to them.
  bool hasStdStreams = true;
  std::string stdOut, stdErr;
  // GetTokenInformation answers by class; a class not here fails, as on a
  // Windows older than the class. Vista and later, not elevated, by default.
  std::map<DWord, DWord> tokenInformation = {{kTokenElevation, 0}};
  // Runs inside ShellExecuteExA before it answers: what the started program
  // does (an elevated copy writing the registry), or a refusal (return false:
  // the call fails, as when the user cancels the elevation).
  std::function<bool(const ShellExecuteInfo&)> onShellExecuteEx;

  static constexpr DWord kProcessId = 0x1234;  // as the program's windows say
  // The session this process runs in; nullopt: the system cannot tell.
  std::optional<DWord> sessionId = 1;
  // Runs inside CreateProcessA, as the started process would run (the
  // program coming up, or failing to); false fails the call.
  std::function<bool(const std::string& file, const std::string& parameters)> onCreateProcess;

  // ---- the calls ----
  Handle GetCurrentProcess() override;
  DWord GetCurrentProcessId() override;
  bool ProcessIdToSessionId(DWord processId, DWord* sessionId) override;
  bool CreateProcessA(const std::string& file, const std::string& parameters,
                      Handle* process) override;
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
  std::string GetModuleFileNameA() override;
  void ExitProcess(DWord exitCode) override;
  std::vector<std::string> CommandLineArguments() override;
  Handle CreateMutexA(const std::string& name, bool* existed) override;
  bool ReleaseMutex(Handle mutex) override;
  bool WriteStdText(int stream, const std::string& text) override;
  void SetCrashHandler(win::Function<void()> onCrash) override;
  Handle OpenMutexA(const std::string& name) override;
  void Sleep(DWord milliseconds) override;
  bool GetTokenInformation(Handle token, DWord infoClass, DWord* value) override;

  std::int64_t ShellExecuteA(Hwnd hwnd, const OptStr& verb, const std::string& file,
                             const OptStr& parameters, const OptStr& directory,
                             int showCmd) override;
  bool ShellExecuteExA(ShellExecuteInfo* info) override;
  Long SHGetSpecialFolderLocation(Hwnd owner, int folder, Pidl* pidl) override;
  void ILFree(Pidl pidl) override;
  void SHChangeNotify(Long eventId, DWord flags) override;

  // ---- the taskbar's appbar state and the work areas it leaves
  // (sim_appbar.cpp) ----
  // What ABM_GETSTATE answers and ABM_SETSTATE sets, kept as the shell keeps
  // it: one state for every taskbar. Windows 7 and later always say on top.
  DWord appBarState = kAbsAlwaysOnTop;
  // Each monitor and the strip along one of its edges that its taskbar
  // reserves; an auto-hidden taskbar reserves none.
  struct Monitor {
    Rect screen;
    Rect strip;
  };
  std::vector<Monitor> monitors = {{{0, 0, 1024, 768}, {0, 738, 1024, 768}}};
  // What a maximised window on that monitor fills.
  Rect WorkArea(std::size_t monitor = 0) const;
  std::uint64_t SHAppBarMessage(DWord message, AppBarData* data) override;

 private:
  // A mutex of that name is held, by another process or through a handle here.
  bool MutexExists(const std::string& name) const;
  Handle NewMutexHandle(const std::string& name);

  Journal& journal_;
  HandleCounter& handles_;
  std::set<Handle> openHandles_;
  std::map<Handle, int> processes_;  // remaining WAIT_TIMEOUT answers
  std::map<Handle, std::string> mutexes_;
  std::set<std::string> abandoned_;  // found taken; its owner ends without releasing
  std::set<Pidl> openPidls_;
  win::Function<void()> crashHandler_;
  bool shutdownPrivilege_ = false;
};

}  // namespace sim
