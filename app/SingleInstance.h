// One instance per user session: the running instance holds a named mutex
// in the session's namespace and keeps a hidden window that takes requests
// (WM_COPYDATA in the program's own format); a later start finds both and
// hands its commands over instead of adding a second tray icon.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/function.h"
#include "app/CommandLine.h"
#include "platform/win_types.h"

namespace instance {

constexpr char kMutexName[] = "Local\\Nimbrel! 2000 one instance";
constexpr char kWindowClass[] = "Nimbrel! 2000 instance";
constexpr char kAnswerWindowClass[] = "Nimbrel! 2000 answer";
// How long a second start waits for the running instance: to answer, to
// show its window while it starts, or to end after --close.
constexpr win::DWord kAnswerTimeoutMs = 5000;
constexpr win::DWord kLookAgainMs = 100;

// The session's mutex. The first start owns it for its whole life; a later
// start holds a handle that is not owned.
class SessionMutex {
 public:
  SessionMutex();
  ~SessionMutex();
  SessionMutex(const SessionMutex&) = delete;
  SessionMutex& operator=(const SessionMutex&) = delete;

  // Another process made the mutex first and has not ended. A mutex this
  // process may not open (an elevated instance's) is one too.
  bool AnotherInstance() const { return !owned_ && existed_; }
  // Waits up to `ms` for the process that owns it to end; true when this
  // process owns it then.
  bool WaitForOwner(win::DWord ms);
  // False when this process may not even wait on the mutex: its owner's end
  // then shows only as the mutex or the door being gone.
  bool CanWait() const { return owned_ || handle_; }

 private:
  win::Handle handle_ = 0;
  bool existed_ = false;
  bool owned_ = false;
};

// The running instance's door. `run` carries the commands out and returns
// what they print; nullopt when the program is closing, which the door
// answers at once with kAnswerClosing. An error it raises goes back to the
// sender and to the program's own error report.
class InstanceWindow {
 public:
  using Runner = win::Function<std::optional<std::string>(const std::vector<cmdline::Command>&)>;
  explicit InstanceWindow(Runner run);
  ~InstanceWindow();
  InstanceWindow(const InstanceWindow&) = delete;
  InstanceWindow& operator=(const InstanceWindow&) = delete;
  win::Hwnd Handle() const { return handle_; }

 private:
  win::LResult OnCopyData(win::Hwnd sender, const win::CopyData& data);
  win::Hwnd handle_ = 0;
  Runner run_;
};

struct HandOver {
  enum Outcome {
    kDone,         // carried out; `text` is what it printed
    kFailed,       // a command raised an error; `text` says which
    kNoAnswer,     // an instance runs but did not answer in time
    kNoInstance,   // the instance ended meanwhile; the mutex is ours now
    kElevated,     // the instance runs as administrator and takes no request from here
    kUndelivered,  // carried out, but what it printed could not come back
    kClosing,      // the instance is closing and refused; nothing ran
    kRefused,      // a command was turned down (keys in use); `text` says why
    kBadInput,     // bad input only the instance could see; `text` names it
  } outcome;
  std::string text;
};

// From a later start: finds the running instance and hands the commands
// over (an empty list asks for the about window), waiting for the answer.
HandOver HandOverToRunningInstance(const std::vector<cmdline::Command>& commands,
                                   SessionMutex& mutex);

// After a --close that was carried out: waits up to `ms` for the instance to
// end; false when it still runs.
bool WaitForInstanceToEnd(SessionMutex& mutex, win::DWord ms);

}  // namespace instance
