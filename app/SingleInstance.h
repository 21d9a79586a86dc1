// One instance per user session: the running instance holds a named mutex
// in the session's namespace and keeps a hidden window that takes requests
// (WM_COPYDATA in the program's own format); a later start finds both and
// hands its commands over instead of adding a second tray icon.
#pragma once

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
// How long a command start waits for the program it started to come up.
constexpr win::DWord kStartTimeoutMs = 10000;
// The internal argument of the program a command start starts beside itself.
constexpr char kStartedForCommandsArg[] = "--started-for-commands";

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
  // Lets go of an owned mutex, for a program started beside this process to
  // take; the handle stays, to wait on it again.
  void Release();

 private:
  win::Handle handle_ = 0;
  bool existed_ = false;
  bool owned_ = false;
};

// What the door's runner made of a request.
struct Ran {
  enum State {
    kRan,       // carried out; `printed` is what it printed
    kClosing,   // the program is closing: nothing ran
    kStarting,  // a box of the start waits for the user: nothing ran
    kNotYet,    // the start is under way: nothing ran, ask again soon
  } state = kRan;
  std::string printed;
};

// The door's own answers beside the command line's, for a request that
// came while the program starts.
constexpr std::int64_t kAnswerStarting = 0x4E4D5354;  // "NMST"
constexpr std::int64_t kAnswerNotYet = 0x4E4D4E59;    // "NMNY"

// The running instance's door. `run` carries the commands out and says what
// came of them; it may answer the asker early (`answerNow`, with what was
// printed so far) when what follows could keep the answer waiting, as the
// close's error box would. An error box shown while a request runs answers
// it first with the box's text; an error the runner raises goes back to the
// sender and to the program's own error report.
class InstanceWindow {
 public:
  using AnswerNow = win::Function<void(const std::string& printed)>;
  using Runner = win::Function<Ran(const std::vector<cmdline::Command>&, const AnswerNow&)>;
  // `startedForCommands`: this program was started by a command start; a
  // plain start that was under way before it came up then shows no about
  // window (the program it wanted runs).
  explicit InstanceWindow(Runner run, bool startedForCommands = false);
  ~InstanceWindow();
  InstanceWindow(const InstanceWindow&) = delete;
  InstanceWindow& operator=(const InstanceWindow&) = delete;
  win::Hwnd Handle() const { return handle_; }

 private:
  win::LResult OnCopyData(win::Hwnd sender, const win::CopyData& data);
  win::Hwnd handle_ = 0;
  Runner run_;
  bool startedForCommands_ = false;
};

// A plain start's request (the about window) from a start that found the
// program not yet up: it came at the same moment as the program's own start.
constexpr std::uint32_t kRacedPlainStartTag = 0x4E4D4233;  // "NMB3"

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
    kStarting,     // a box of the instance's start waits for the user; nothing ran
  } outcome;
  std::string text;
};

// From a later start: finds the running instance and hands the commands
// over (an empty list asks for the about window), waiting for the answer, up
// to kAnswerTimeoutMs for a door while the instance starts.
HandOver HandOverToRunningInstance(const std::vector<cmdline::Command>& commands,
                                   SessionMutex& mutex);
// From a command start that has started the program (`started`, its process)
// after letting go of the mutex: waits up to kStartTimeoutMs for it (or for
// whichever copy won the mutex meanwhile) to come up, then hands over.
// kNoInstance: it ended and nothing runs; kNoAnswer: nothing came up.
HandOver HandOverToStartedInstance(const std::vector<cmdline::Command>& commands,
                                   SessionMutex& mutex, win::Handle started);

// For the program a command start started: takes the mutex, waiting up to
// `ms` while other starts hold it for a moment; false once another copy's
// door is open (that one is the program) or the wait is over.
bool TakeMutexUnlessAnotherIsUp(SessionMutex& mutex, win::DWord ms);

// After a --close that was carried out: waits up to `ms` for the instance to
// end; false when it still runs.
bool WaitForInstanceToEnd(SessionMutex& mutex, win::DWord ms);

}  // namespace instance
