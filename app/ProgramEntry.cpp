#include "app/ProgramEntry.h"

#include "app/CommandLine.h"
#include "app/ElevatedChange.h"
#include "app/SingleInstance.h"
#include "app/Startup.h"
#include "app/Unit1.h"
#include "components/application.h"
#include "platform/text.h"
#include "platform/win_api.h"

namespace {

constexpr char kTitle[] = "Nimbrel! 2000";

// The parts joined; nothing at all when they are empty.
void Print(int stream, std::initializer_list<win::Text> parts) {
  const std::string text = win::Cat(parts);
  if (!text.empty()) win::Api().system.WriteStdText(stream, text);
}

// To standard error, or a message box when there is no console.
void Tell(std::initializer_list<win::Text> parts) {
  const std::string text = win::Cat(parts);
  auto& api = win::Api();
  if (!api.system.WriteStdText(2, text))
    api.windows.MessageBoxA(0, text, kTitle, win::kMbOk | win::kMbIconWarning);
}

// `head`, then the usage; with no console to write to (started from a
// shortcut or a hotkey tool), in a message box.
void TellUsage(int stream, const std::string& head, win::DWord icon) {
  auto& api = win::Api();
  if (!api.system.WriteStdText(stream,
                               win::Cat({head, head.empty() ? "" : "\n\n", cmdline::UsageText()})))
    api.windows.MessageBoxA(0, cmdline::UsageForBox(head), kTitle, win::kMbOk | icon);
}

// An answer nobody could read is not reported as given: with no console at
// all (a shortcut) it shows in a box, as the usage does; output that cannot
// be written (a full disk, a closed pipe) is said on standard error and the
// start fails. Whether the answer reached someone.
bool PrintAnswer(const std::string& text) {
  auto& api = win::Api();
  if (text.empty() || api.system.WriteStdText(1, text)) return true;
  if (api.system.WriteStdText(2,
                              "Nimbrel.exe: the answer could not be written to standard output.\n"))
    return false;
  api.windows.MessageBoxA(0, text, kTitle, win::kMbOk | win::kMbIconInformation);
  return true;
}

// Bad input is answered here and goes nowhere else.
int UsageError(const cmdline::Parsed& parsed) {
  TellUsage(2, vcl::TApplication::ErrorText(win::Cat({"Nimbrel.exe: ", parsed.error})),
            win::kMbIconWarning);
  return kExitUsage;
}

// The program itself, as a plain start runs it, or as a command start
// starts it beside itself (`startedForCommands`).
int RunInstance(bool startedForCommands) {
  vcl::TApplication application;
  // Open before the start, so that a later start hears at once when a box
  // of this one waits for OK, rather than nothing for its whole wait.
  instance::InstanceWindow door(RunRequest, startedForCommands);
  StartProgram(application);
  application.Run();
  return kExitDone;
}

// What the asker prints for the running instance's answer, and its exit code.
int Answered(const instance::HandOver& handOver, const std::vector<cmdline::Command>& commands,
             instance::SessionMutex& mutex) {
  switch (handOver.outcome) {
    case instance::HandOver::kDone: {
      const bool printed = PrintAnswer(handOver.text);
      // The caller may start the program again at once: it has ended by then.
      if (cmdline::Contains(commands, cmdline::Kind::Close))
        instance::WaitForInstanceToEnd(mutex, instance::kAnswerTimeoutMs);
      return printed ? kExitDone : kExitNotCarriedOut;
    }
    case instance::HandOver::kFailed:
      if (handOver.text.empty())
        Print(2, {kTitle, ": a command failed; its error could not be delivered\n"});
      else
        Print(2, {handOver.text});
      return kExitNotCarriedOut;
    case instance::HandOver::kClosing:
      Print(2, {kClosingText});
      return kExitNotCarriedOut;
    case instance::HandOver::kStarting:
      Print(2, {kStartingText});
      return kExitNotCarriedOut;
    case instance::HandOver::kRefused:
      Print(2, {"Nimbrel.exe: ", handOver.text});
      return kExitNotCarriedOut;
    case instance::HandOver::kBadInput:
      Print(2, {"Nimbrel.exe: ", handOver.text});
      return kExitUsage;
    case instance::HandOver::kNoAnswer:
      Print(2, {kTitle, " runs but did not answer\n"});
      return kExitNotCarriedOut;
    case instance::HandOver::kNoInstance:
      return -1;  // nothing runs (any more): up to the caller
    case instance::HandOver::kElevated:
      // Also from a shortcut: this start would otherwise end unseen.
      Tell({kTitle, " runs as administrator: run this command as administrator too\n"});
      return kExitNotCarriedOut;
    case instance::HandOver::kUndelivered:
      Print(2, {kTitle, " carried the commands out, but their answer could not be delivered\n"});
      if (cmdline::Contains(commands, cmdline::Kind::Close))
        instance::WaitForInstanceToEnd(mutex, instance::kAnswerTimeoutMs);
      return kExitNotCarriedOut;
  }
  return kExitNotCarriedOut;
}

// With nothing running, a command start starts the program as a process of
// its own and hands the commands over once it is up, so that whoever runs
// the command (a script, a scheduled task) gets its answer and goes on.
int StartBesideAndHandOver(const std::vector<cmdline::Command>& commands,
                           instance::SessionMutex& mutex) {
  auto& system = win::Api().system;
  mutex.Release();  // for the started program to take
  win::Handle started = 0;
  const std::string exe = system.GetModuleFileNameA();
  if (exe.empty() || !system.CreateProcessA(exe, instance::kStartedForCommandsArg, &started)) {
    Print(2, {kTitle, " could not be started; nothing was carried out\n"});
    return kExitNotCarriedOut;
  }
  const instance::HandOver handOver = instance::HandOverToStartedInstance(commands, mutex, started);
  const bool ended = system.WaitForSingleObject(started, 0) != win::kWaitTimeout;
  system.CloseHandle(started);
  switch (handOver.outcome) {
    case instance::HandOver::kNoInstance:
      if (ended) {
        Print(2, {kTitle, " was started but ended at once; nothing was carried out\n"});
        return kExitNotCarriedOut;
      }
      [[fallthrough]];  // not even up to the mutex within the bound
    case instance::HandOver::kNoAnswer:
      Print(2, {kTitle, " was started but did not come up within ",
                std::to_string(instance::kStartTimeoutMs / 1000), " s; nothing was carried out\n"});
      return kExitNotCarriedOut;
    default:
      return Answered(handOver, commands, mutex);
  }
}

}  // namespace

instance::Ran RunRequest(const std::vector<cmdline::Command>& commands,
                         const instance::InstanceWindow::AnswerNow& answerNow) {
  using instance::Ran;
  // Whatever ran now would be undone, or left behind, by the close.
  if (!vcl::Application || vcl::Application->Closing()) return {Ran::kClosing, ""};
  if (!Form1) return {vcl::Application->ShowingError() ? Ran::kStarting : Ran::kNotYet, ""};
  // The close may wait on an error box: it is taken (answered) first.
  if (!commands.empty() && commands.back().kind == cmdline::Kind::Close) {
    const std::vector<cmdline::Command> before(commands.begin(), commands.end() - 1);
    const std::string printed = before.empty() ? "" : Form1->RunCommands(before);
    answerNow(printed);
    Form1->RunCommands({commands.back()});
    return {Ran::kRan, printed};
  }
  return {Ran::kRan, Form1->RunCommands(commands)};
}

int RunProgram(const std::vector<std::string>& args) {
  // The program a command start started: it runs unless another start's
  // program came first, and then ends unseen, leaving that one to answer.
  if (args.size() == 1 && args[0] == instance::kStartedForCommandsArg) {
    instance::SessionMutex mutex;
    // The mutex exists (the starter keeps a handle to wait on), and other
    // starts at the same moment hold it for a moment each: it is this
    // program's unless another copy comes up first.
    if (mutex.AnotherInstance() &&
        !instance::TakeMutexUnlessAnotherIsUp(mutex, instance::kStartTimeoutMs))
      return kExitDone;
    return RunInstance(true);
  }
  // A copy started as administrator for one change: it makes it and ends,
  // with no instance of its own and nothing handed over.
  if (const auto elevated = cmdline::ParseElevatedChange(args)) {
    if (!elevated->change) {
      Print(2, {"Nimbrel.exe: ", elevated->error, "\n"});
      return kExitUsage;
    }
    return elevate::RunElevatedChange(*elevated->change);
  }
  const cmdline::Parsed parsed = cmdline::Parse(args);
  if (!parsed.ok()) return UsageError(parsed);
  const std::vector<cmdline::Command>& commands = parsed.commands;
  if (cmdline::Contains(commands, cmdline::Kind::Help)) {
    TellUsage(1, "", win::kMbIconInformation);
    return kExitDone;
  }

  instance::SessionMutex mutex;
  if (mutex.AnotherInstance()) {
    const int code =
        Answered(instance::HandOverToRunningInstance(commands, mutex), commands, mutex);
    if (code >= 0) return code;
    // It ended meanwhile: this start takes its place.
  }
  if (cmdline::NeedsRunningInstance(commands)) {
    Print(1, {kNotRunningText});
    return kExitNotCarriedOut;
  }
  if (!commands.empty()) return StartBesideAndHandOver(commands, mutex);
  return RunInstance(false);
}
