/*
 * Answers the process, token, power, mutex and shell calls from state held in memory. A call that
 * returns a value journals itself before it touches that state, and gives up early when the record
 * yields something. Handles given out stay in openHandles_ until CloseHandle, while processes_ and
 * mutexes_ hold what a wait needs to know about them. The hooks a test sets run inside the calls,
 * before the answer is worked out, so they can change what that same call returns.
 */
#include "platform/sim/sim_system.h"

namespace sim {

System::System(Journal& journal, HandleCounter& handles) : journal_(journal), handles_(handles) {}

// ---------------------------------------------------- token, power

Handle System::GetCurrentProcess() {
  if (journal_.Record("GetCurrentProcess", "")) return 0;
  // This value is not entered in openHandles_, so it does not count as open and CloseHandle
  // answers false for it.
  return ~Handle{0};  // the pseudo handle, as on Windows
}

// The process handle is journaled but not checked. The token is an offset plus four times the
// shared counter, so a count of 3 gives 0x700C, and it has to be closed to bring OpenHandleCount
// back down.
bool System::OpenProcessToken(Handle process, DWord access, Handle* token) {
  *token = 0;
  if (auto e = journal_.Record("OpenProcessToken", Hex(process) + ", " + Hex(access))) return false;
  *token = 0x7000 + (handles_.Next()) * 4;
  openHandles_.insert(*token);
  journal_.SetResult(Hex(*token));
  return true;
}

bool System::LookupPrivilegeValueA(const OptStr& systemName, const std::string& name, Luid* luid) {
  if (auto e = journal_.Record("LookupPrivilegeValueA", Quote(systemName) + ", " + Quote(name)))
    return false;
  // This is the one privilege known here. Its luid, 19, is the number AdjustTokenPrivileges looks
  // for, so the two must change together.
  if (name != "SeShutdownPrivilege") {
    journal_.SetResult("FALSE");
    return false;
  }
  *luid = Luid{19, 0};
  return true;
}

bool System::AdjustTokenPrivileges(Handle token, bool disableAll, const TokenPrivileges& newState,
                                   DWord bufferLength, TokenPrivileges* previousState,
                                   DWord* returnLength) {
  if (auto e = journal_.Record(
          "AdjustTokenPrivileges",
          Hex(token) + ", " + Bool(disableAll) + ", {" + Dec(newState.privilegeCount) + ", luid " +
              Dec(newState.luid.lowPart) + ", attr " + Dec(newState.attributes) + "}, " +
              Dec(bufferLength) + ", " + (previousState ? "prev" : "NULL") + ", retlen " +
              (returnLength ? Dec(*returnLength) : "NULL")))
    return false;
  if (!openHandles_.count(token)) {
    journal_.SetResult("FALSE");
    return false;
  }
  // The old state is written out before the new one is applied further down; the other way round
  // the caller would get back its own change and could not restore what was there.
  if (previousState) {
    previousState->privilegeCount = 1;
    previousState->luid = Luid{19, 0};
    previousState->attributes = shutdownPrivilege_ ? kSePrivilegeEnabled : 0;
  }
  if (returnLength) *returnLength = 16;
  // A request with another count or luid still succeeds but leaves the privilege as it was.
  if (newState.privilegeCount == 1 && newState.luid.lowPart == 19)
    shutdownPrivilege_ = (newState.attributes & kSePrivilegeEnabled) != 0;
  return true;
}

// The handle is dropped from all three tables, whatever its kind. Closing a mutex handle frees the
// name only when no other handle here and no other process holds it. The answer comes from
// openHandles_, so closing twice gives false.
bool System::CloseHandle(Handle handle) {
  if (journal_.Record("CloseHandle", Hex(handle))) return false;
  processes_.erase(handle);
  mutexes_.erase(handle);
  return openHandles_.erase(handle) != 0;
}

bool System::ExitWindowsEx(DWord flags, DWord reserved) {
  if (journal_.Record("ExitWindowsEx", Hex(flags) + ", " + Dec(reserved))) return false;
  // The hook runs before the result is read, so it may still set exitWindowsResult.
  if (onShutdown) onShutdown();
  return exitWindowsResult;
}

bool System::SetSystemPowerState(bool suspend, bool force) {
  if (journal_.Record("SetSystemPowerState", Bool(suspend) + ", " + Bool(force))) return false;
  if (onShutdown) onShutdown();
  return powerStateResult;
}

DWord System::WaitForSingleObject(Handle handle, DWord milliseconds) {
  if (journal_.Record("WaitForSingleObject", Hex(handle) + ", " + Dec(milliseconds)))
    return kWaitFailed;
  // Runs before the handle is looked up, so a hook that removes a name from mutexesOfOthers ends
  // this very wait. No real time passes; the milliseconds are only journaled.
  if (onWait) onWait();
  if (auto m = mutexes_.find(handle); m != mutexes_.end()) {
    // A name another process holds times out. Once it is released, erase returns 1 a single time
    // for a marked name, so the first wait answers kWaitAbandoned and the next one kWaitObject0.
    const DWord r = mutexesOfOthers.count(m->second) ? kWaitTimeout
                    : abandoned_.erase(m->second)    ? kWaitAbandoned
                                                     : kWaitObject0;
    journal_.SetResult(Hex(r));
    return r;
  }
  auto it = processes_.find(handle);
  if (it == processes_.end()) {
    journal_.SetResult(Hex(kWaitFailed));
    return kWaitFailed;
  }
  // Each wait uses up one timeout: a process started with 2 answers kWaitTimeout twice and then
  // kWaitObject0 from there on.
  if (it->second > 0) {
    --it->second;
    journal_.SetResult(Hex(kWaitTimeout));
    return kWaitTimeout;
  }
  return kWaitObject0;
}

// --------------------------------------------------------- process

DWord System::GetCurrentProcessId() {
  if (journal_.Record("GetCurrentProcessId", "")) return 0;
  return kProcessId;
}

bool System::ProcessIdToSessionId(DWord processId, DWord* session) {
  if (journal_.Record("ProcessIdToSessionId", Hex(processId))) return false;
  if (!sessionId || processId != kProcessId) {
    journal_.SetResult("FALSE");
    return false;
  }
  *session = *sessionId;
  journal_.SetResult("TRUE " + Dec(*sessionId));
  return true;
}

bool System::CreateProcessA(const std::string& file, const std::string& parameters,
                            Handle* process) {
  *process = 0;
  if (journal_.Record("CreateProcessA", Quote(file) + ", " + Quote(parameters))) return false;
  // A refusal comes before any handle is made, so the caller keeps the 0 written at the start and
  // has nothing to close.
  if (onCreateProcess && !onCreateProcess(file, parameters)) {
    journal_.SetResult("FALSE");
    return false;
  }
  *process = handles_.Next();
  openHandles_.insert(*process);
  // A negative setting becomes about a billion timeouts, so the process in effect keeps running.
  // ShellExecuteExA treats the same setting differently and gives no process handle.
  processes_[*process] = startedProcessWaits < 0 ? 1 << 30 : startedProcessWaits;
  journal_.SetResult("process " + Hex(*process));
  return true;
}

std::string System::GetModuleFileNameA() {
  if (journal_.Record("GetModuleFileNameA", "NULL")) return std::string();
  return modulePath;
}

void System::ExitProcess(DWord exitCode) {
  journal_.Record("ExitProcess", std::to_string(exitCode));
}

// A later call replaces the handler, and an empty one leaves Crash with nothing to run.
void System::SetCrashHandler(win::Function<void()> onCrash) {
  journal_.Record("SetCrashHandler", "");
  crashHandler_ = std::move(onCrash);
}

void System::Crash() {
  journal_.Record("Crash", "");
  if (crashHandler_) crashHandler_();
}

std::vector<std::string> System::CommandLineArguments() {
  std::string text;
  for (const auto& a : commandLineArguments) text += (text.empty() ? "" : ", ") + Quote(a);
  if (journal_.Record("CommandLineArguments", text)) return {};
  return commandLineArguments;
}

Handle System::CreateMutexA(const std::string& name, bool* existed) {
  *existed = false;
  if (journal_.Record("CreateMutexA", Quote(name))) return 0;
  // Both sets must hold the name; one listed only in deniedMutexes is created normally. existed is
  // true although the handle is 0, which sets this refusal apart from a call ended by the journal.
  if (mutexesOfOthers.count(name) && deniedMutexes.count(name)) {
    *existed = true;
    journal_.SetResult("NULL ERROR_ACCESS_DENIED");
    return 0;
  }
  // Asked before NewMutexHandle, which enters the name itself and would make every mutex look
  // taken.
  const bool taken = MutexExists(name);
  *existed = taken;
  if (taken) abandoned_.insert(name);
  const Handle h = NewMutexHandle(name);
  journal_.SetResult(Hex(h) + (taken ? " ERROR_ALREADY_EXISTS" : ""));
  return h;
}

// Creates nothing: an unknown name gives 0. deniedMutexes is not consulted, so a name CreateMutexA
// refuses can still be waited on through this handle.
Handle System::OpenMutexA(const std::string& name) {
  if (journal_.Record("OpenMutexA", Quote(name))) return 0;
  if (!MutexExists(name)) {
    journal_.SetResult("NULL");
    return 0;
  }
  abandoned_.insert(name);
  const Handle h = NewMutexHandle(name);
  journal_.SetResult(Hex(h));
  return h;
}

bool System::MutexExists(const std::string& name) const {
  if (mutexesOfOthers.count(name)) return true;
  // The table is keyed by handle, so names are searched one by one. Several handles may share a
  // name, which exists until the last of them is closed.
  for (const auto& m : mutexes_)
    if (m.second == name) return true;
  return false;
}

Handle System::NewMutexHandle(const std::string& name) {
  const Handle h = handles_.Next();
  openHandles_.insert(h);
  mutexes_[h] = name;
  return h;
}

void System::Sleep(DWord milliseconds) {
  journal_.Record("Sleep", Dec(milliseconds));
  // The hook runs whatever the journal answered, and it is how a polling loop sees the world
  // change, since no time passes.
  if (onWait) onWait();
}

bool System::ReleaseMutex(Handle mutex) {
  if (journal_.Record("ReleaseMutex", Hex(mutex))) return false;
  // Only tells whether the handle is a mutex. Handle and name stay until CloseHandle, so
  // MutexExists goes on finding them.
  return mutexes_.count(mutex) != 0;
}

bool System::WriteStdText(int stream, const std::string& text) {
  if (journal_.Record("WriteStdText", std::to_string(stream) + ", " + Quote(text))) return false;
  if (!hasStdStreams) return false;
  (stream == 2 ? stdErr : stdOut) += text;
  return true;
}

// ----------------------------------------------------------- shell

std::int64_t System::ShellExecuteA(Hwnd hwnd, const OptStr& verb, const std::string& file,
                                   const OptStr& parameters, const OptStr& directory, int showCmd) {
  // A value from the journal is returned as it is, so a test can choose the exact error code.
  // Windows counts results above 32 as success, which the default of 42 meets.
  if (auto e = journal_.Record("ShellExecuteA", Hex(hwnd) + ", " + Quote(verb) + ", " +
                                                    Quote(file) + ", " + Quote(parameters) + ", " +
                                                    Quote(directory) + ", " + Dec(showCmd)))
    return *e;
  return shellExecuteResult;
}

bool System::ShellExecuteExA(ShellExecuteInfo* info) {
  if (journal_.Record("ShellExecuteExA",
                      "{cbSize " + Dec(info->cbSize) + ", fMask " + Hex(info->fMask) + ", hwnd " +
                          Hex(info->hwnd) + ", verb " + Quote(info->verb) + ", file " +
                          Quote(info->file) + ", params " + Quote(info->parameters) + ", dir " +
                          Quote(info->directory) + ", nShow " + Dec(info->nShow) + ", pidl " +
                          Hex(info->idList) + "}"))
    return false;
  info->hProcess = 0;
  if (onShellExecuteEx && !onShellExecuteEx(*info)) {
    journal_.SetResult("FALSE");
    return false;
  }
  // A process handle needs both the caller's flag and a setting of 0 or more. Otherwise the call
  // succeeds with hProcess still 0, so callers must check it before waiting or closing. With 0 the
  // first wait already finds the process ended.
  if ((info->fMask & kSeeMaskNoCloseProcess) && startedProcessWaits >= 0) {
    info->hProcess = 0x7000 + (handles_.Next()) * 4;
    openHandles_.insert(info->hProcess);
    processes_[info->hProcess] = startedProcessWaits;
    journal_.SetResult("process " + Hex(info->hProcess));
  }
  return true;
}

Long System::SHGetSpecialFolderLocation(Hwnd owner, int folder, Pidl* pidl) {
  *pidl = 0;
  if (auto e = journal_.Record("SHGetSpecialFolderLocation", Hex(owner) + ", " + Dec(folder)))
    return *e;
  *pidl = 0x9000 + (handles_.Next()) * 4;
  // Lists are counted apart from handles, so ILFree, not CloseHandle, has to release this one.
  openPidls_.insert(*pidl);
  return 0;
}

void System::ILFree(Pidl pidl) {
  journal_.Record("ILFree", Hex(pidl));
  openPidls_.erase(pidl);
}

bool System::GetTokenInformation(Handle token, DWord infoClass, DWord* value) {
  *value = 0;
  if (journal_.Record("GetTokenInformation", Hex(token) + ", " + Dec(infoClass))) return false;
  const auto it = tokenInformation.find(infoClass);
  // The token must still be open, so a query after CloseHandle fails. A class listed with value 0
  // succeeds, which keeps "not elevated" distinct from "class unknown".
  if (!openHandles_.count(token) || it == tokenInformation.end()) {
    journal_.SetResult("FALSE");
    return false;
  }
  *value = it->second;
  journal_.SetResult("TRUE " + Dec(*value));
  return true;
}

void System::SHChangeNotify(Long eventId, DWord flags) {
  journal_.Record("SHChangeNotify",
                  Hex(static_cast<DWord>(eventId)) + ", " + Hex(flags) + ", NULL, NULL");
}

}  // namespace sim
