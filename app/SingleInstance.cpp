#include "app/SingleInstance.h"

#include <algorithm>
#include <exception>

#include "components/application.h"
#include "platform/text.h"
#include "platform/win_api.h"

namespace instance {

namespace {

// A window nobody sees: no taskbar button, no size, never shown.
win::Hwnd CreateHiddenWindow(const std::string& className, win::WindowProc proc) {
  return win::Api().windows.CreateWindowExA(win::kWsExToolWindow, className, "", win::kWsPopup, 0,
                                            0, 0, 0, 0, std::move(proc));
}

std::string Bounded(const std::string& text) { return text.substr(0, cmdline::kMaxReplyBytes); }

}  // namespace

// ---- the mutex ----

SessionMutex::SessionMutex() {
  auto& system = win::Api().system;
  handle_ = system.CreateMutexA(kMutexName, &existed_);
  owned_ = handle_ && !existed_;
  // An elevated instance's mutex: a normal start may at most wait on it.
  if (!handle_ && existed_) handle_ = system.OpenMutexA(kMutexName);
}

SessionMutex::~SessionMutex() {
  if (!handle_) return;
  if (owned_) win::Api().system.ReleaseMutex(handle_);
  win::Api().system.CloseHandle(handle_);
}

void SessionMutex::Release() {
  if (!owned_) return;
  win::Api().system.ReleaseMutex(handle_);
  owned_ = false;
}

bool SessionMutex::WaitForOwner(win::DWord ms) {
  if (owned_) return true;
  auto& system = win::Api().system;
  // Not even a handle that can wait: the mutex is gone once its owner has
  // ended, and a new one is then this process's.
  for (win::DWord waited = 0; !handle_;) {
    bool existed = false;
    handle_ = system.CreateMutexA(kMutexName, &existed);
    if (handle_ && !existed) return owned_ = true;
    if (handle_) {
      ms -= waited;
      break;
    }
    if (!existed || waited >= ms) return false;
    const win::DWord step = std::min(kLookAgainMs, ms - waited);
    system.Sleep(step);
    waited += step;
  }
  const win::DWord r = system.WaitForSingleObject(handle_, ms);
  // Abandoned: the instance ended without letting go (it was ended).
  owned_ = r == win::kWaitObject0 || r == win::kWaitAbandoned;
  return owned_;
}

// ---- the running instance's door ----

InstanceWindow::InstanceWindow(Runner run, bool startedForCommands)
    : run_(std::move(run)), startedForCommands_(startedForCommands) {
  auto proc = [this](win::Hwnd hwnd, win::DWord msg, win::WParam wParam, win::LParam lParam) {
    if (msg == win::kWmCopyData && lParam)
      return OnCopyData(wParam, *reinterpret_cast<const win::CopyData*>(lParam));
    return win::Api().windows.DefWindowProcA(hwnd, msg, wParam, lParam);
  };
  handle_ = CreateHiddenWindow(kWindowClass, proc);
}

InstanceWindow::~InstanceWindow() {
  if (handle_) win::Api().windows.DestroyWindow(handle_);
}

win::LResult InstanceWindow::OnCopyData(win::Hwnd sender, const win::CopyData& data) {
  // Anything but the program's own request is ignored, before any of it is
  // looked at further.
  const bool racedPlainStart = data.tag == kRacedPlainStartTag && data.size == 0;
  // It wanted the program running, which it is; nobody asked for the window
  // of a program that a script's command started.
  if (racedPlainStart && startedForCommands_) return cmdline::kAnswerDone;
  const auto commands = racedPlainStart ? std::vector<cmdline::Command>{}
                                        : cmdline::DecodeRequest(data.tag, data.data, data.size);
  if (!commands) return 0;
  auto& api = win::Api();
  // The asker hears once: the first answer replies to the sent message, so
  // it goes on while whatever follows here (a box) still waits.
  bool answered = false;
  win::LResult code = 0;
  auto answer = [&](win::LResult outcome, const std::string& text) {
    if (answered) return;
    answered = true;
    // Delivered only where the asker's window took it: an asker with no
    // window to take it, or one that turned it down, would otherwise print
    // nothing and say it was done.
    win::LResult took = 0;
    const bool delivered =
        text.empty() || (sender &&
                         api.windows.SendCopyData(sender, handle_, cmdline::kReplyTag,
                                                  Bounded(text), kAnswerTimeoutMs, &took) &&
                         took == 1);
    code = delivered || outcome != cmdline::kAnswerDone ? outcome : cmdline::kAnswerUndelivered;
    api.windows.ReplyMessage(code);
  };
  // An error box a command shows (its own report, or the close's) waits for
  // OK; the asker gets the error first.
  struct BoxHook {
    win::Function<void(const std::string&)> before;
    explicit BoxHook(win::Function<void(const std::string&)> hook) {
      if (!vcl::Application) return;
      before = std::move(vcl::Application->OnErrorBox);
      vcl::Application->OnErrorBox = std::move(hook);
    }
    ~BoxHook() {
      if (vcl::Application) vcl::Application->OnErrorBox = std::move(before);
    }
  } hook([&](const std::string& text) { answer(cmdline::kAnswerFailed, win::Cat({text, "\n"})); });
  try {
    const Ran ran =
        run_(*commands, [&](const std::string& printed) { answer(cmdline::kAnswerDone, printed); });
    switch (ran.state) {
      case Ran::kRan:
        answer(cmdline::kAnswerDone, ran.printed);
        break;
      case Ran::kClosing:
        answer(cmdline::kAnswerClosing, "");
        break;
      case Ran::kStarting:
        answer(kAnswerStarting, "");
        break;
      case Ran::kNotYet:
        answer(kAnswerNotYet, "");
        break;
    }
  } catch (const cmdline::Refusal& refusal) {
    // The asker says why; here nothing asks the user anything.
    answer(refusal.badInput ? cmdline::kAnswerBadInput : cmdline::kAnswerRefused,
           win::Cat({vcl::TApplication::ErrorText(refusal.what()), "\n"}));
  } catch (const std::exception& error) {
    // The asker learns at once (the report's hook answers it); the error
    // box, as for a menu command, then waits for the user here.
    if (vcl::Application)
      vcl::Application->ShowException(error);
    else
      answer(cmdline::kAnswerFailed, win::Cat({vcl::TApplication::ErrorText(error.what()), "\n"}));
  }
  return code;
}

// ---- a later start ----

namespace {

// What an answer of the running instance means; nothing for any other value
// (a foreign program's, or none).
std::optional<HandOver::Outcome> OutcomeOf(win::LResult answer) {
  switch (answer) {
    case cmdline::kAnswerDone:
      return HandOver::kDone;
    case cmdline::kAnswerFailed:
      return HandOver::kFailed;
    case cmdline::kAnswerClosing:
      return HandOver::kClosing;
    case cmdline::kAnswerUndelivered:
      return HandOver::kUndelivered;
    case cmdline::kAnswerRefused:
      return HandOver::kRefused;
    case cmdline::kAnswerBadInput:
      return HandOver::kBadInput;
    case kAnswerStarting:
      return HandOver::kStarting;
    default:
      return std::nullopt;
  }
}

}  // namespace

namespace {

// Asks whatever door comes up within `boundMs`; `nobodyLeft` passes a moment
// while no door answers and says when the instance is gone for good.
HandOver Ask(const std::vector<cmdline::Command>& commands, win::DWord boundMs, SessionMutex& mutex,
             const win::Function<bool()>& nobodyLeft) {
  auto& api = win::Api();
  std::string reply;
  auto takeAnswer = [&reply](win::Hwnd hwnd, win::DWord msg, win::WParam wParam,
                             win::LParam lParam) -> win::LResult {
    if (msg != win::kWmCopyData || !lParam)
      return win::Api().windows.DefWindowProcA(hwnd, msg, wParam, lParam);
    const auto& data = *reinterpret_cast<const win::CopyData*>(lParam);
    const auto text = cmdline::DecodeReply(data.tag, data.data, data.size);
    if (!text) return 0;
    reply += *text;
    return 1;
  };
  const win::Hwnd answerWindow = CreateHiddenWindow(kAnswerWindowClass, takeAnswer);
  // Run as administrator, this start still hears a normal instance's answer.
  // The door itself never lets lower senders in: they could steer an
  // elevated instance.
  if (answerWindow)
    api.windows.ChangeWindowMessageFilterEx(answerWindow, win::kWmCopyData, win::kMsgfltAllow);
  const std::string request = cmdline::EncodeRequest(commands);
  // A plain start that found the instance not yet up started with it.
  bool firstLook = true, raced = false;

  HandOver result{HandOver::kNoAnswer, ""};
  for (win::DWord waited = 0; waited < boundMs; waited += kLookAgainMs) {
    const win::Hwnd door = api.windows.FindWindowA(kWindowClass, std::nullopt);
    if (firstLook && !door) raced = true;
    if (door) {
      const bool asRaced = raced && commands.empty();
      win::LResult answer = 0;
      win::Long error = 0;
      if (!api.windows.SendCopyData(
              door, answerWindow, asRaced ? kRacedPlainStartTag : cmdline::kRequestTag,
              asRaced ? std::string() : request, kAnswerTimeoutMs, &answer, &error)) {
        // The system refuses it at once: the instance runs at a higher
        // integrity level.
        if (error == win::kErrorAccessDenied) result.outcome = HandOver::kElevated;
        break;  // else hung or gone: its mutex says which, below
      }
      // Any answer of the program's own ends the asking but "not yet";
      // "closing" too, as its end may wait on an error box for a long while.
      if (answer == kAnswerNotYet) {
        raced = raced || firstLook;
        firstLook = false;
        api.system.Sleep(kLookAgainMs);
        continue;
      }
      if (const auto outcome = OutcomeOf(answer)) {
        result = {*outcome, reply};
        break;
      }
    }
    firstLook = false;
    // Starting (no door yet), or its door gone with the end.
    if (nobodyLeft()) {
      result.outcome = HandOver::kNoInstance;
      break;
    }
  }
  if (result.outcome == HandOver::kNoAnswer && mutex.WaitForOwner(0))
    result.outcome = HandOver::kNoInstance;
  if (answerWindow) api.windows.DestroyWindow(answerWindow);
  return result;
}

}  // namespace

HandOver HandOverToRunningInstance(const std::vector<cmdline::Command>& commands,
                                   SessionMutex& mutex) {
  // The mutex becomes ours the moment the instance has ended.
  return Ask(commands, kAnswerTimeoutMs, mutex,
             [&mutex] { return mutex.WaitForOwner(kLookAgainMs); });
}

HandOver HandOverToStartedInstance(const std::vector<cmdline::Command>& commands,
                                   SessionMutex& mutex, win::Handle started) {
  auto& system = win::Api().system;
  return Ask(commands, kStartTimeoutMs, mutex, [&] {
    // The mutex is left for the started program to take while it runs.
    if (system.WaitForSingleObject(started, kLookAgainMs) == win::kWaitTimeout) return false;
    // It ended: it failed, or it lost the mutex to another start's program,
    // whose door then comes.
    if (mutex.WaitForOwner(0)) return true;
    system.Sleep(kLookAgainMs);
    return false;
  });
}

bool TakeMutexUnlessAnotherIsUp(SessionMutex& mutex, win::DWord ms) {
  auto& api = win::Api();
  for (win::DWord waited = 0; waited < ms; waited += kLookAgainMs) {
    if (mutex.WaitForOwner(kLookAgainMs)) return true;
    if (api.windows.FindWindowA(kWindowClass, std::nullopt)) return false;
  }
  return false;
}

bool WaitForInstanceToEnd(SessionMutex& mutex, win::DWord ms) {
  if (mutex.CanWait()) return mutex.WaitForOwner(ms);
  auto& api = win::Api();
  // Its door goes just before it lets go of the mutex.
  for (win::DWord waited = 0;; waited += kLookAgainMs) {
    if (mutex.WaitForOwner(0)) return true;
    if (!api.windows.FindWindowA(kWindowClass, std::nullopt)) return true;
    if (waited >= ms) return false;
    api.system.Sleep(kLookAgainMs);
  }
}

}  // namespace instance
