// The simulated calls behind one instance per session and the command line.
// Another process exists only as far as a test plants it: a mutex it holds,
// a window of its own class.
#include "platform/sim/sim_windows.h"

namespace sim {

using namespace win;

std::vector<std::string> SimWindows::CommandLineArguments() {
  std::string text;
  for (const auto& a : commandLineArguments) text += (text.empty() ? "" : ", ") + Quote(a);
  if (Record("CommandLineArguments", text)) return {};
  return commandLineArguments;
}

Handle SimWindows::CreateMutexA(const std::string& name, bool* existed) {
  *existed = false;
  if (Record("CreateMutexA", Quote(name))) return 0;
  // A name counts as taken whether a test planted it or an earlier call here created it.
  bool taken = mutexesOfOthers.count(name) != 0;
  for (const auto& m : mutexes_) taken = taken || m.second == name;
  *existed = taken;
  if (taken) abandoned_.insert(name);
  // A handle is returned even for a taken name, so callers must look at existed to tell the cases
  // apart.
  const Handle h = nextHandle_++;
  openHandles_.insert(h);
  mutexes_[h] = name;
  SetResult(Hex(h) + (taken ? " ERROR_ALREADY_EXISTS" : ""));
  return h;
}

bool SimWindows::ReleaseMutex(Handle mutex) {
  if (Record("ReleaseMutex", Hex(mutex))) return false;
  // The entry stays in mutexes_, so the name still counts as taken after a release.
  return mutexes_.count(mutex) != 0;
}

bool SimWindows::SendCopyData(Hwnd target, Hwnd sender, std::uint64_t tag, const std::string& bytes,
                              DWord timeoutMs, LResult* answer) {
  *answer = 0;
  if (Record("SendCopyData", Hex(target) + ", " + Hex(sender) + ", " + Hex(tag) + ", " +
                                 Quote(bytes) + ", " + std::to_string(timeoutMs)))
    return false;
  if (!HasWindow(target) || !WindowOf(target).proc) {
    SetResult("FALSE");
    return false;
  }
  // The structure points into the caller's bytes and lives only for this call, so a receiver must
  // copy what it wants to keep.
  const CopyData data{tag, bytes.data(), bytes.size()};
  *answer = WindowOf(target).proc(target, kWmCopyData, sender, reinterpret_cast<LParam>(&data));
  // TRUE means a procedure was called, whatever it answered, and the timeout is only recorded.
  SetResult("TRUE " + Hex(static_cast<std::uint64_t>(*answer)));
  return true;
}

bool SimWindows::ReplyMessage(LResult answer) {
  if (Record("ReplyMessage", Hex(static_cast<std::uint64_t>(answer)))) return false;
  return true;
}

bool SimWindows::WriteStdText(int stream, const std::string& text) {
  if (Record("WriteStdText", std::to_string(stream) + ", " + Quote(text))) return false;
  // Text is recorded before this check, so without streams it reaches the journal call but neither
  // stdOut nor stdErr.
  if (!hasStdStreams) return false;
  (stream == 2 ? stdErr : stdOut) += text;
  return true;
}

}  // namespace sim
