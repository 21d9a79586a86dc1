#include "app/ProgramEntry.h"

#include "app/CommandLine.h"
#include "app/ElevatedChange.h"
#include "app/SingleInstance.h"
#include "app/Startup.h"
#include "app/Unit1.h"
#include "components/application.h"
#include "platform/win_api.h"

namespace {

constexpr char kTitle[] = "Nimbrel! 2000";

void Print(int stream, const std::string& text) {
  if (!text.empty()) win::Api().system.WriteStdText(stream, text);
}

// To standard error, or a message box when there is no console.
void Tell(const std::string& text) {
  auto& api = win::Api();
  if (!api.system.WriteStdText(2, text))
    api.windows.MessageBoxA(0, text, kTitle, win::kMbOk | win::kMbIconWarning);
}

// `head`, then the usage; with no console to write to (started from a
// shortcut or a hotkey tool), in a message box.
void TellUsage(int stream, const std::string& head, win::DWord icon) {
  auto& api = win::Api();
  if (!api.system.WriteStdText(stream, (head.empty() ? "" : head + "\n\n") + cmdline::UsageText()))
    api.windows.MessageBoxA(0, cmdline::UsageForBox(head), kTitle, win::kMbOk | icon);
}

// Bad input is answered here and goes nowhere else.
int UsageError(const cmdline::Parsed& parsed) {
  TellUsage(2, vcl::TApplication::ErrorText("Nimbrel.exe: " + parsed.error), win::kMbIconWarning);
  return kExitUsage;
}

// The program itself, as a plain start runs it, then the commands it was
// started with, as the running instance would carry them out.
int RunInstance(const std::vector<cmdline::Command>& commands) {
  vcl::TApplication application;
  StartProgram(application);
  instance::InstanceWindow door(RunRequest);
  if (!commands.empty() && Form1) {
    application.Guard([&commands] {
      try {
        Form1->RunCommands(commands);
      } catch (const cmdline::Refusal& refusal) {
        // Asked for by this start: said, not reported as the program's error.
        Tell(vcl::TApplication::ErrorText("Nimbrel.exe: " + std::string(refusal.what())) + "\n");
      }
    });
  }
  application.Run();
  return kExitDone;
}

}  // namespace

std::optional<std::string> RunRequest(const std::vector<cmdline::Command>& commands) {
  // Whatever ran now would be undone, or left behind, by the close.
  if (!Form1 || !vcl::Application || vcl::Application->Closing()) return std::nullopt;
  return Form1->RunCommands(commands);
}

int RunProgram(const std::vector<std::string>& args) {
  // A copy started as administrator for one change: it makes it and ends,
  // with no instance of its own and nothing handed over.
  if (const auto elevated = cmdline::ParseElevatedChange(args)) {
    if (!elevated->change) {
      Print(2, "Nimbrel.exe: " + elevated->error + "\n");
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
    const instance::HandOver handOver = instance::HandOverToRunningInstance(commands, mutex);
    switch (handOver.outcome) {
      case instance::HandOver::kDone:
        Print(1, handOver.text);
        // The caller may start the program again at once: it has ended by then.
        if (cmdline::Contains(commands, cmdline::Kind::Close))
          instance::WaitForInstanceToEnd(mutex, instance::kAnswerTimeoutMs);
        return kExitDone;
      case instance::HandOver::kFailed:
        Print(2,
              handOver.text.empty()
                  ? std::string(kTitle) + ": a command failed; its error could not be delivered\n"
                  : handOver.text);
        return kExitNotCarriedOut;
      case instance::HandOver::kClosing:
        Print(2, kClosingText);
        return kExitNotCarriedOut;
      case instance::HandOver::kRefused:
        Print(2, "Nimbrel.exe: " + handOver.text);
        return kExitNotCarriedOut;
      case instance::HandOver::kBadInput:
        Print(2, "Nimbrel.exe: " + handOver.text);
        return kExitUsage;
      case instance::HandOver::kNoAnswer:
        Print(2, std::string(kTitle) + " runs but did not answer\n");
        return kExitNotCarriedOut;
      case instance::HandOver::kNoInstance:
        break;  // it ended meanwhile: this start takes its place
      case instance::HandOver::kElevated:
        // Also from a shortcut: this start would otherwise end unseen.
        Tell(std::string(kTitle) +
             " runs as administrator: run this command as administrator too\n");
        return kExitNotCarriedOut;
      case instance::HandOver::kUndelivered:
        Print(2, std::string(kTitle) +
                     " carried the commands out, but their answer could not be delivered\n");
        if (cmdline::Contains(commands, cmdline::Kind::Close))
          instance::WaitForInstanceToEnd(mutex, instance::kAnswerTimeoutMs);
        return kExitNotCarriedOut;
    }
  }
  if (cmdline::NeedsRunningInstance(commands)) {
    Print(1, kNotRunningText);
    return kExitNotCarriedOut;
  }
  return RunInstance(commands);
}
