// The command line against the whole program on the simulated Windows: a
// command handed to the running instance leaves the check marks, the
// components and the shell as the matching menu command does, and a start
// with arguments answers, hands over or refuses as a command-line user
// expects.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Startup.h"
#include "app/ProgramEntry.h"
#include "app/SingleInstance.h"
#include "app/Unit1.h"
#include "autostart/ostrelinAutostart.h"
#include "components/application.h"
#include "desktop/NewDesktop.h"
#include "platform/sim/sim_windows.h"
#include "tests/support/running_program.h"
#include "tests/support/sim_test.h"
#include "tests/support/tray_clicks.h"
#include "tests/support/started_program.h"

namespace {

using win::Hwnd;

const char kSection[] = "HKCU\\Software\\Quillaro\\Nimbrel! 2000";
const char kRunKey[] = "HKCU\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

// One Windows with the classic shell and the running program in it, with
// its door open as the program entry opens it.
struct World : support::RunningProgram {
  // From `sender`; from none (0) an answer with text counts as undelivered.
  win::LResult Send(const std::vector<std::string>& args, Hwnd sender = 0) {
    return SendFrom(sender, args);
  }

  // Everything a command or a menu click can leave behind.
  std::string State() {
    std::string s;
    for (vcl::TMenuItem* item :
         {form->Showdesktop1, form->Startbuttonvisible1, form->ApplicationSwitchbarvisible1,
          form->Quicklaunchvisible1, form->TrayClockVisible1, form->Transparent1, form->ShowArrows1,
          form->Enable})
      s += item->Name() + "=" + (item->Checked() ? "1 " : "0 ");
    s += "MD:" + std::to_string(form->MD->ShowDesktop()) +
         std::to_string(form->MD->ShowStartButton()) +
         std::to_string(form->MD->ShowAppSwitchBar()) +
         std::to_string(form->MD->ShowQuickLaunch()) + std::to_string(form->MD->ShowTrayClock()) +
         std::to_string(form->MD->ShowArrows());
    s += " windows:";
    for (Hwnd h : {shell.defView, shell.startButton, shell.taskSw, shell.quickLaunch, shell.clock})
      s += sim.windows.WindowOf(h).visible ? "1" : "0";
    s += " label:" + std::to_string(form->lblIcon->Font()->Color()) + "/" +
         std::to_string(form->lblIcon->Color()) + "/" +
         std::to_string(form->lblIcon->Transparent());
    s += " list:" + std::to_string(sim.windows.WindowOf(shell.listView).textColor) + "/" +
         std::to_string(sim.windows.WindowOf(shell.listView).textBkColor);
    s += " run:" + sim.registry.String(kRunKey, "Nimbrel!").value_or("-");
    s += " arrowsValue:" +
         std::string(sim.registry.Value("HKCR\\lnkfile", "IsShortcut") ? "1" : "0");
    return s;
  }
};

TEST(AppCommands, EachCommandLeavesWhatItsMenuCommandLeaves) {
  const struct {
    std::vector<std::string> args;
    std::vector<const char*> clicks;
    std::optional<win::DWord> dialogColor;
  } cases[] = {
      {{"--hide", "icons"}, {"Show desktop"}, {}},
      {{"--hide", "start,clock"}, {"Start button visible", "Tray Clock Visible"}, {}},
      {{"--toggle", "switchbar,quicklaunch"},
       {"Application Switchbar visible", "Quick launch visible"},
       {}},
      {{"--autostart", "on"}, {"Enabled"}, {}},
      {{"--arrows", "on"}, {"Show arrows"}, {}},
      {{"--label-text", "#563412"}, {"Text color"}, 0x00123456},
      {{"--label-back", "#EFCDAB"}, {"Back color", "Transparent icons!"}, 0x00ABCDEF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    std::string byMenu, byCommand;
    {
      World w;
      w.sim.menus.chooseColorAnswer = c.dialogColor;
      for (const char* caption : c.clicks) w.Choose(caption);
      byMenu = w.State();
    }
    {
      World w;
      const std::string before = w.State();
      EXPECT_EQ(w.Send(c.args), cmdline::kAnswerDone);
      byCommand = w.State();
      EXPECT_NE(byCommand, before) << "the command changed something";
      EXPECT_TRUE(w.sim.journal.Calls("ChooseColorA").empty()) << "no dialog for a command";
    }
    EXPECT_EQ(byCommand, byMenu);
  }
}

TEST(AppCommands, HideAndShowSetRatherThanFlip) {
  World w;
  w.Send({"--hide", "start"});
  w.Send({"--hide", "start"});
  EXPECT_FALSE(w.form->Startbuttonvisible1->Checked());
  EXPECT_FALSE(w.sim.windows.WindowOf(w.shell.startButton).visible);
  w.Send({"--show", "start", "--show", "start"});
  EXPECT_TRUE(w.form->Startbuttonvisible1->Checked());
  EXPECT_TRUE(w.sim.windows.WindowOf(w.shell.startButton).visible);
  // --arrows off when they are off writes nothing.
  w.sim.journal.Clear();
  w.Send({"--arrows", "off"});
  EXPECT_TRUE(w.sim.journal.Calls("RegDeleteValueA").empty());
}

TEST(AppCommands, ShowShowsWhatIsAskedForByNameEvenWhereItsFlagSaysShown) {
  World w;
  // Hidden by another tool, or by a run of the program that was ended.
  for (Hwnd h : {w.shell.startButton, w.shell.clock, w.shell.trayWnd})
    w.sim.windows.WindowOf(h).visible = false;
  EXPECT_EQ(w.Send({"--show", "start,taskbar"}), cmdline::kAnswerDone);
  EXPECT_TRUE(w.sim.windows.WindowOf(w.shell.startButton).visible);
  EXPECT_TRUE(w.sim.windows.WindowOf(w.shell.trayWnd).visible);
  EXPECT_FALSE(w.sim.windows.WindowOf(w.shell.clock).visible) << "not asked for";
  EXPECT_TRUE(w.form->Startbuttonvisible1->Checked());
  // The menu's toggle goes on from its check mark: a click hides.
  w.Choose("Start button visible");
  EXPECT_FALSE(w.sim.windows.WindowOf(w.shell.startButton).visible);
  EXPECT_FALSE(w.form->Startbuttonvisible1->Checked());
  // Shown by name after the menu hid it: the check mark follows.
  w.Send({"--show", "start"});
  EXPECT_TRUE(w.sim.windows.WindowOf(w.shell.startButton).visible);
  EXPECT_TRUE(w.form->Startbuttonvisible1->Checked());
  EXPECT_TRUE(w.form->MD->ShowStartButton());
}

TEST(AppCommands, TheTaskbarHidesWithoutACheckMarkAndComesBackAtClose) {
  World w;
  w.Send({"--hide", "taskbar"});
  EXPECT_FALSE(w.sim.windows.WindowOf(w.shell.trayWnd).visible);
  EXPECT_FALSE(w.form->MD->ShowTaskBar());
  w.Send({"--toggle", "taskbar"});
  EXPECT_TRUE(w.sim.windows.WindowOf(w.shell.trayWnd).visible);
  w.Send({"--hide", "taskbar,start"});
  EXPECT_EQ(w.Send({"--close"}), cmdline::kAnswerDone);
  EXPECT_TRUE(w.sim.windows.WindowOf(w.shell.trayWnd).visible);
  EXPECT_TRUE(w.sim.windows.WindowOf(w.shell.startButton).visible);
  // The check mark of the start button was saved as the command left it.
  EXPECT_EQ(w.sim.registry.String(kSection, "Startbuttonvisible1_Checked"), "False");
}

TEST(AppCommands, StatusComesBackToTheAskingWindowInOrder) {
  World w;
  EXPECT_EQ(
      w.Send({"--status", "--hide", "start,clock", "--label-back", "#102030", "--status"}, w.asker),
      cmdline::kAnswerDone);
  const std::string first =
      "icons=shown\nstart=shown\nswitchbar=shown\nquicklaunch=shown\nclock=shown\n"
      "taskbar=shown\nmaintaskbar=shown\nothertaskbars=shown\ntray=shown\narrows=off\nautostart="
      "off\n";
  // The form's own label colours are system colours; the sim's scheme maps them.
  const std::string firstColours =
      "label-text=" + cmdline::FormatColor(w.sim.windows.GetSysColor(win::kColorWindowText)) +
      "\nlabel-back=transparent\n";
  const std::string cleanScreen = "idle-hide=off\ndesktop-double-click=off\nidle-hidden=none\n";
  const std::string second =
      "icons=shown\nstart=hidden\nswitchbar=shown\nquicklaunch=shown\nclock=hidden\n"
      "taskbar=shown\nmaintaskbar=shown\nothertaskbars=shown\ntray=shown\narrows=off\nautostart="
      "off\n"
      "label-text=" +
      cmdline::FormatColor(w.sim.windows.GetSysColor(win::kColorWindowText)) +
      "\nlabel-back=#102030\n";
  EXPECT_EQ(w.answer, first + firstColours + cleanScreen + second + cleanScreen);
}

// An answer counts as delivered only where the asking window took it: an
// asker that printed nothing must not hear "done".
TEST(AppCommands, AnAnswerTheAskerDidNotTakeIsNotDone) {
  World w;
  const Hwnd refuses = w.sim.windows.CreateWindowExA(
      0, "refuses", "", 0, 0, 0, 0, 0, 0,
      [](Hwnd, win::DWord, win::WParam, win::LParam) { return win::LResult{0}; });
  EXPECT_EQ(w.Send({"--hide", "clock", "--status"}, refuses), cmdline::kAnswerUndelivered);
  EXPECT_FALSE(w.form->TrayClockVisible1->Checked()) << "carried out all the same";
  EXPECT_EQ(w.Send({"--status"}), cmdline::kAnswerUndelivered) << "no window to take it";
  EXPECT_EQ(w.Send({"--show", "clock"}, refuses), cmdline::kAnswerDone) << "nothing to take";
  w.sim.windows.DestroyWindow(refuses);
}

// A later start that could not make its answer window says so rather than
// printing nothing with exit code 0.
TEST(ProgramEntry, AnAskerWithNoWindowForTheAnswerSaysItWasNotDelivered) {
  World w;
  w.sim.system.mutexesOfOthers.insert(instance::kMutexName);
  w.sim.journal.Fail("CreateWindowExA", instance::kAnswerWindowClass);
  EXPECT_EQ(RunProgram({"--hide", "clock", "--status"}), kExitNotCarriedOut);
  EXPECT_EQ(w.sim.system.stdOut, "");
  EXPECT_EQ(w.sim.system.stdErr,
            "Nimbrel! 2000 carried the commands out, but their answer could not be delivered\n");
  EXPECT_FALSE(w.form->TrayClockVisible1->Checked());
}

TEST(AppCommands, ASecondPlainStartShowsTheAboutWindow) {
  World w;
  EXPECT_FALSE(w.form->Showing());
  EXPECT_EQ(w.Send({}), cmdline::kAnswerDone);
  EXPECT_TRUE(w.form->Showing());
  EXPECT_EQ(w.sim.menus.TrayIcons().size(), 1u);
}

TEST(AppCommands, ForeignMessagesChangeNothing) {
  World w;
  const std::string before = w.State();
  const std::string request = cmdline::EncodeRequest(cmdline::Parse({"--hide", "clock"}).commands);
  win::LResult answer = 1;
  w.sim.windows.SendCopyData(w.door->Handle(), 0, 0x1234, request, 5000, &answer);
  EXPECT_EQ(answer, 0);
  w.sim.windows.SendCopyData(w.door->Handle(), 0, cmdline::kRequestTag, "--hide clock\n", 5000,
                             &answer);
  EXPECT_EQ(answer, 0);
  w.sim.windows.SendMessageA(w.door->Handle(), win::kWmCopyData, 0, 0);
  EXPECT_EQ(w.State(), before);
}

TEST(AppCommands, AnErrorInACommandIsAnsweredAndReportedAsTheMenusAre) {
  World w;
  // The entry is there: the failed rewrite of its path is the command's
  // error, not a change Windows refused (those have their own answer).
  w.sim.registry.SetString(kRunKey, "Nimbrel!", "\"C:\\old\\Nimbrel.exe\"");
  w.sim.journal.Fail("RegSetValueExA", "Nimbrel!");
  EXPECT_EQ(w.Send({"--autostart", "on", "--hide", "clock"}), cmdline::kAnswerFailed);
  ASSERT_EQ(w.sim.windows.MessageBoxes().size(), 1u);
  EXPECT_EQ(w.sim.windows.MessageBoxes()[0].caption, "Nimbrel! 2000");
  EXPECT_EQ(w.sim.journal.Calls("ReplyMessage").size(), 1u);
  // The commands after the failing one did not run.
  EXPECT_TRUE(w.form->TrayClockVisible1->Checked());
}

// From the close query on, a request is refused at once with its own answer
// and runs nothing: the close has shown everything again, and whatever a
// command hid now would stay hidden behind the program (or be undone by it).
TEST(AppCommands, ARequestWhileTheProgramClosesIsRefusedAndChangesNothing) {
  enum Moment { kCloseBox, kSessionQueryBox, kAfterSessionQuery, kAfterTerminate };
  const struct {
    const char* name;
    Moment moment;
  } cases[] = {
      {"the close's error box", kCloseBox},
      {"the end-of-session query's error box", kSessionQueryBox},
      {"between the end-of-session query and its end", kAfterSessionQuery},
      {"after the program terminated", kAfterTerminate},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    std::string replies;
    const Hwnd asker = w.sim.windows.CreateWindowExA(
        0, "asker", "", 0, 0, 0, 0, 0, 0,
        [&](Hwnd, win::DWord msg, win::WParam, win::LParam lParam) -> win::LResult {
          if (msg != win::kWmCopyData) return 0;
          const auto& d = *reinterpret_cast<const win::CopyData*>(lParam);
          replies.append(static_cast<const char*>(d.data), d.size);
          return 1;
        });
    bool asked = false;
    std::string before, after;
    size_t boxesBefore = 0;
    win::LResult answer = 0;
    auto ask = [&] {
      if (asked) return;
      asked = true;
      before = w.State();
      boxesBefore = w.sim.windows.MessageBoxes().size();
      answer = w.Send({"--hide", "clock", "--status"}, asker);
      after = w.State();
    };
    const Hwnd formWindow = w.form->Handle();
    switch (c.moment) {
      case kCloseBox:
      case kSessionQueryBox:
        w.sim.journal.Fail("RegSetValueExA", "");
        w.sim.windows.onMessageBox = ask;
        if (c.moment == kCloseBox)
          w.Choose("Close");
        else
          w.sim.windows.SendMessageA(formWindow, win::kWmQueryEndSession, 0, 0);
        break;
      case kAfterSessionQuery:
        EXPECT_EQ(w.sim.windows.SendMessageA(formWindow, win::kWmQueryEndSession, 0, 0), 1);
        ask();
        break;
      case kAfterTerminate:
        w.app->Terminate();
        ask();
        break;
    }
    ASSERT_TRUE(asked) << "no error box came";
    EXPECT_EQ(answer, cmdline::kAnswerClosing);
    EXPECT_EQ(after, before);
    EXPECT_TRUE(replies.empty()) << replies;
    EXPECT_EQ(w.sim.windows.MessageBoxes().size(), boxesBefore) << "the refusal showed a box";
    EXPECT_TRUE(w.form->TrayClockVisible1->Checked());
    EXPECT_TRUE(w.sim.windows.WindowOf(w.shell.clock).visible);
    w.sim.journal.Clear();  // the destruction's retry may write now
  }
}

// ---- a start with arguments ----

const std::string kTitle = "Nimbrel! 2000";

// Requests this start sent to the running copy's door.
size_t RequestsSent(const sim::SimWindows& sim) {
  size_t n = 0;
  for (const auto& call : sim.journal.Calls("SendCopyData"))
    n += call.find(sim::Hex(cmdline::kRequestTag)) != std::string::npos;
  return n;
}

// How long this start paused, in ms: its Sleeps, and with `waits` the bounds
// of its WaitForSingleObject calls too.
int MsPaused(const sim::SimWindows& sim, bool waits) {
  int ms = 0;
  for (const auto& line : sim.journal.Texts())
    if (line.rfind("Sleep(", 0) == 0 || (waits && line.rfind("WaitForSingleObject(", 0) == 0))
      ms += std::stoi(line.substr(line.find_last_of("( ") + 1));
  return ms;
}

size_t TrayIconsAdded(const sim::SimWindows& sim) {
  size_t n = 0;
  for (const auto& call : sim.journal.Calls("Shell_NotifyIconA"))
    n += call.rfind("Shell_NotifyIconA(NIM_ADD", 0) == 0;
  return n;
}

TEST(ProgramEntry, BadInputNamesTheWordAndAsksNobody) {
  for (bool console : {true, false}) {
    support::ScopedSim sim;
    sim.system.hasStdStreams = console;
    sim.system.mutexesOfOthers.insert(instance::kMutexName);
    EXPECT_EQ(RunProgram({"--hide", "startbutton"}), kExitUsage);
    EXPECT_TRUE(sim.journal.Calls("CreateMutexA").empty());
    EXPECT_TRUE(sim.journal.Calls("FindWindowA").empty());
    EXPECT_TRUE(sim.journal.Calls("SendCopyData").empty());
    std::string said;
    if (console) {
      said = sim.system.stdErr;
      EXPECT_TRUE(sim.windows.MessageBoxes().empty());
    } else {
      ASSERT_EQ(sim.windows.MessageBoxes().size(), 1u);
      // The box's sentence comes in short lines, then the box's usage.
      said = sim.windows.MessageBoxes()[0].text;
      const size_t usage = said.find("\n\n");
      ASSERT_NE(usage, std::string::npos) << said;
      EXPECT_EQ(said.substr(usage + 2), cmdline::UsageForBox());
      for (char& c : said)
        if (c == '\n' && &c < &said[usage]) c = ' ';
    }
    // The sentence naming the word ends with a full stop, as in every error box.
    EXPECT_EQ(said.substr(0, said.find('\n')),
              "Nimbrel.exe: unknown name \"startbutton\" (names: icons, start, switchbar, "
              "quicklaunch, clock, taskbar, maintaskbar, othertaskbars, tray), for --hide.")
        << said;
  }
}

TEST(ProgramEntry, HelpPrintsTheUsageAndStartsNothing) {
  for (bool console : {true, false}) {
    support::ScopedSim sim;
    sim.system.hasStdStreams = console;
    EXPECT_EQ(RunProgram({"--help"}), kExitDone);
    if (console) {
      EXPECT_EQ(sim.system.stdOut, cmdline::UsageText());
      EXPECT_TRUE(sim.windows.MessageBoxes().empty());
    } else {
      // Started from a shortcut, it still says something.
      ASSERT_EQ(sim.windows.MessageBoxes().size(), 1u);
      EXPECT_EQ(sim.windows.MessageBoxes()[0].text, cmdline::UsageForBox());
    }
    EXPECT_TRUE(sim.menus.TrayIcons().empty());
    EXPECT_TRUE(sim.journal.Calls("CreateMutexA").empty());
  }
}

// The box's font is not fixed-width: no line may rely on columns of spaces
// after its text, and none is long enough to wrap; every word of the usage
// is in it, in the same order.
TEST(CommandLine, TheUsageForABoxHasNoColumnsAndShortLines) {
  const std::string box = cmdline::UsageForBox();
  auto words = [](const std::string& text) {
    std::vector<std::string> all;
    std::string word;
    for (char c : text + " ") {
      if (c == ' ' || c == '\n') {
        if (!word.empty()) all.push_back(word);
        word.clear();
      } else {
        word += c;
      }
    }
    return all;
  };
  EXPECT_EQ(words(box), words(cmdline::UsageText()));
  size_t start = 0;
  while (start < box.size()) {
    const size_t end = box.find('\n', start);
    const std::string line = box.substr(start, end - start);
    start = end == std::string::npos ? box.size() : end + 1;
    EXPECT_LE(line.size(), 42u) << line;
    const size_t text = line.find_first_not_of(' ');
    if (text != std::string::npos) {
      EXPECT_EQ(line.find("  ", text), std::string::npos) << "a column in: " << line;
    }
  }
}

TEST(ProgramEntry, StatusAndCloseWithNothingRunningSayItAndStartNothing) {
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"--status"}, {"--close"}, {"--hotkeys"}, {"--hide", "clock", "--status"}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    support::ScopedSim sim;
    sim.windows.AddClassicShell();
    EXPECT_EQ(RunProgram(args), kExitNotCarriedOut);
    EXPECT_EQ(sim.system.stdOut, kNotRunningText);
    EXPECT_TRUE(sim.journal.Calls("Shell_NotifyIconA").empty());
    EXPECT_TRUE(sim.journal.Calls("CreateProcessA").empty()) << "started it";
  }
}

TEST(ProgramEntry, ALaterStartHandsOverAndPrintsTheAnswer) {
  World w;
  w.sim.system.mutexesOfOthers.insert(
      instance::kMutexName);  // the instance's, as another process sees it
  const size_t icons = w.sim.journal.Calls("Shell_NotifyIconA").size();
  EXPECT_EQ(RunProgram({"--hide", "clock", "--status"}), kExitDone);
  EXPECT_NE(w.sim.system.stdOut.find("\nclock=hidden\n"), std::string::npos) << w.sim.system.stdOut;
  EXPECT_FALSE(w.form->TrayClockVisible1->Checked());
  EXPECT_EQ(w.sim.journal.Calls("Shell_NotifyIconA").size(), icons) << "no second tray icon";
}

TEST(ProgramEntry, ALaterStartWithNoAnswerSaysSo) {
  support::ScopedSim sim;
  sim.system.mutexesOfOthers.insert(instance::kMutexName);  // running, but no door (yet)
  EXPECT_EQ(RunProgram({"--hide", "clock"}), kExitNotCarriedOut);
  EXPECT_NE(sim.system.stdErr.find("did not answer"), std::string::npos);
  EXPECT_TRUE(sim.journal.Calls("Shell_NotifyIconA").empty());
}

// The asker learns it at once, within its own wait: no waiting for an end
// that waits on the user, and no second instance once it has come.
TEST(ProgramEntry, ALaterStartDuringTheCloseSaysItIsClosingAndExitsOne) {
  World w;
  w.sim.system.mutexesOfOthers.insert(instance::kMutexName);
  w.sim.journal.Fail("RegSetValueExA", "");
  const std::vector<std::vector<std::string>> requests = {
      {"--hide", "clock"}, {"--status"}, {"--close"}, {}};
  struct Result {
    int rc;
    std::string out, err;
    size_t waits, trayCalls;
  };
  std::vector<Result> results;
  w.sim.windows.onMessageBox = [&] {
    if (!results.empty()) return;
    for (const auto& args : requests) {
      w.sim.system.stdOut.clear();
      w.sim.system.stdErr.clear();
      w.sim.journal.Clear();
      const int rc = RunProgram(args);
      results.push_back({rc, w.sim.system.stdOut, w.sim.system.stdErr,
                         w.sim.journal.Calls("WaitForSingleObject").size(),
                         w.sim.journal.Calls("Shell_NotifyIconA").size()});
    }
  };
  w.Choose("Close");
  ASSERT_EQ(results.size(), requests.size());
  for (size_t i = 0; i < requests.size(); ++i) {
    SCOPED_TRACE(::testing::PrintToString(requests[i]));
    EXPECT_EQ(results[i].rc, kExitNotCarriedOut);
    EXPECT_EQ(results[i].err, kClosingText);
    EXPECT_EQ(results[i].out, "");
    EXPECT_EQ(results[i].waits, 0u) << "waited for the closing instance";
    EXPECT_EQ(results[i].trayCalls, 0u) << "a second instance started";
  }
  EXPECT_TRUE(w.form->TrayClockVisible1->Checked());
  EXPECT_TRUE(w.sim.windows.WindowOf(w.shell.clock).visible);
}

// With nothing running, a command start starts the program as a process of
// its own, lets go of the mutex for it, and hands over once it is up: the
// asker returns with the answer, the program runs on.
TEST(ProgramEntry, ACommandStartWithNothingRunningStartsTheProgramBesideItAndHandsOver) {
  support::ScopedSim sim;
  const auto shell = sim.windows.AddClassicShell();
  TOstrelinAutostart::ResetFirstUpdate();
  support::StartedProgram program(sim);
  EXPECT_EQ(RunProgram({"--hide", "start"}), kExitDone);
  EXPECT_EQ(program.starts, 1);
  EXPECT_EQ(sim.system.stdErr, "");
  EXPECT_FALSE(sim.windows.WindowOf(shell.startButton).visible);
  ASSERT_TRUE(program.app);
  EXPECT_FALSE(program.app->Terminated()) << "the program runs on";
  EXPECT_FALSE(Form1->Startbuttonvisible1->Checked());
  // The asker let go of the mutex before the start, and made no icon itself.
  const auto lines = sim.journal.Texts();
  const auto at = [&](const std::string& call) {
    return std::find_if(lines.begin(), lines.end(),
                        [&](const std::string& l) { return l.rfind(call, 0) == 0; }) -
           lines.begin();
  };
  EXPECT_LT(at("ReleaseMutex"), at("CreateProcessA"));
  EXPECT_EQ(TrayIconsAdded(sim), 1u) << "one icon, the started program's";
  EXPECT_FALSE(Form1->Showing()) << "no about window for a command start";
}

// The started program that cannot come up: the asker says so within its
// bound and exits 1, whether it never opens its door or ends at once; one
// the system would not start is said at once.
TEST(ProgramEntry, ACommandStartWhoseProgramDoesNotComeUpSaysSoWithinItsBound) {
  const struct {
    const char* what;
    bool starts, endsAtOnce;
    std::string says;
  } cases[] = {
      {"never comes up", true, false,
       "Nimbrel! 2000 was started but did not come up within 10 s; nothing was carried out\n"},
      {"ends at once", true, true,
       "Nimbrel! 2000 was started but ended at once; nothing was carried out\n"},
      {"cannot be started", false, false,
       "Nimbrel! 2000 could not be started; nothing was carried out\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    support::ScopedSim sim;
    sim.windows.AddClassicShell();
    support::StartedProgram program(sim);
    program.comesUp = false;
    if (c.endsAtOnce) sim.system.startedProcessWaits = 0;
    if (!c.starts) sim.journal.Fail("CreateProcessA", "");
    EXPECT_EQ(RunProgram({"--hide", "clock"}), kExitNotCarriedOut);
    EXPECT_EQ(sim.system.stdErr, c.says);
    EXPECT_EQ(sim.system.stdOut, "");
    // Bounded: every pause of its wait adds up to the bound at most; and
    // "within 10 s" is said only once the 10 s have passed.
    const int paused = MsPaused(sim, true);
    EXPECT_LE(paused, static_cast<int>(instance::kStartTimeoutMs) + 200);
    if (c.starts && !c.endsAtOnce) {
      EXPECT_GE(paused, static_cast<int>(instance::kStartTimeoutMs) - 200) << "gave up early";
    }
    EXPECT_TRUE(sim.journal.Calls("Shell_NotifyIconA").empty());
  }
}

// Starts at the same moment, on one Windows: a command start starts the
// program, and while it comes up (its door says "not yet") a second command
// start and a plain start ask it. One program, each asker its own answer,
// and no about window for the plain start that only lost the race.
TEST(ProgramEntry, StartsAtTheSameMomentMakeOneProgramAndEachGetsItsAnswer) {
  support::ScopedSim sim;
  const auto shell = sim.windows.AddClassicShell();
  TOstrelinAutostart::ResetFirstUpdate();
  support::StartedProgram program(sim);
  program.holdBack = true;
  struct Asker {
    int rc = -1;
    std::string out, err;
  } second, plain;
  int step = 0;
  sim.system.onWait = [&] {
    // Each moment comes once, inside the wait of the asker before it.
    const int now = ++step;
    if (now == 1) {
      second.rc = RunProgram({"--status"});
      second.out = sim.system.stdOut;
      second.err = sim.system.stdErr;
      sim.system.stdOut.clear();
      sim.system.stdErr.clear();
    } else if (now == 2) {
      plain.rc = RunProgram({});
      plain.out = sim.system.stdOut;
      plain.err = sim.system.stdErr;
      sim.system.stdOut.clear();
      sim.system.stdErr.clear();
    } else if (now == 3) {
      program.Finish();
    }
  };
  EXPECT_EQ(RunProgram({"--hide", "clock"}), kExitDone);
  sim.system.onWait = nullptr;
  EXPECT_GE(step, 3);
  EXPECT_EQ(program.starts, 1) << "the later starts found the program starting";
  EXPECT_EQ(TrayIconsAdded(sim), 1u);
  EXPECT_EQ(second.rc, kExitDone);
  EXPECT_NE(second.out.find("\nclock="), std::string::npos) << second.out << second.err;
  EXPECT_EQ(plain.rc, kExitDone);
  EXPECT_EQ(plain.out + plain.err, "");
  EXPECT_FALSE(sim.windows.WindowOf(shell.clock).visible) << "the first command carried out";
  ASSERT_TRUE(Form1);
  EXPECT_FALSE(Form1->Showing()) << "an about window for a start that only lost the race";

  // A plain start once the program is up still shows the about window.
  EXPECT_EQ(RunProgram({}), kExitDone);
  EXPECT_TRUE(Form1->Showing());
}

// The program a command start started, when another start's program came
// first (its door open): it ends at once, unseen, with no icon and no window
// of its own. When other starts only hold the mutex for a moment (they let
// go of it for their own started program), it waits and becomes the program.
TEST(ProgramEntry, AStartedProgramBecomesTheProgramUnlessAnotherCameFirst) {
  for (bool anotherIsUp : {true, false}) {
    SCOPED_TRACE(anotherIsUp ? "another copy is up" : "another start holds the mutex a moment");
    support::ScopedSim sim;
    sim.windows.AddClassicShell();
    TOstrelinAutostart::ResetFirstUpdate();
    sim.system.mutexesOfOthers.insert(instance::kMutexName);
    Hwnd door = 0;
    if (anotherIsUp) {
      door = sim.windows.CreateWindowExA(
          0, instance::kWindowClass, "", 0, 0, 0, 0, 0, 0,
          [](Hwnd, win::DWord, win::WParam, win::LParam) { return win::LResult{0}; });
    }
    int waits = 0;
    sim.system.onWait = [&] {
      if (++waits == 3 && !anotherIsUp) sim.system.mutexesOfOthers.erase(instance::kMutexName);
    };
    sim.journal.Clear();
    // The message loop ends at once here: the queue is empty.
    EXPECT_EQ(RunProgram({instance::kStartedForCommandsArg}), kExitDone);
    sim.system.onWait = nullptr;
    EXPECT_EQ(TrayIconsAdded(sim), anotherIsUp ? 0u : 1u);
    EXPECT_EQ(sim.journal.Calls("CreateWindowExA").empty(), anotherIsUp);
    // At once: waiting on would make it a second program once the first
    // one ends.
    if (anotherIsUp) {
      EXPECT_LE(MsPaused(sim, true), static_cast<int>(instance::kLookAgainMs)) << "waited on";
    }
    EXPECT_EQ(RequestsSent(sim), 0u) << "asked the other one";
    EXPECT_EQ(sim.system.stdOut + sim.system.stdErr, "");
    if (door) sim.windows.DestroyWindow(door);
  }
}

// ---- the copy that runs, and one that asks ----

TEST(ProgramEntry, EveryAnswerOfTheRunningCopyEndsTheAskingAtOnce) {
  const struct {
    const char* what;
    std::vector<std::string> args;
    bool failingCommand;
    bool elevatedAskerWithoutFilter;
    int exitCode;
    std::string stdOut, stdErr;
  } cases[] = {
      {"done", {"--hide", "clock"}, false, false, kExitDone, "", ""},
      {"failed",
       {"--autostart", "on"},
       true,
       false,
       kExitNotCarriedOut,
       "",
       "Failed to set data for 'Nimbrel!'.\n"},
      {"answer kept out",
       {"--hide", "clock", "--status"},
       false,
       true,
       kExitNotCarriedOut,
       "",
       kTitle + " carried the commands out, but their answer could not be delivered\n"},
      {"error kept out",
       {"--autostart", "on"},
       true,
       true,
       kExitNotCarriedOut,
       "",
       kTitle + ": a command failed; its error could not be delivered\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    World w;
    w.sim.system.mutexesOfOthers.insert(instance::kMutexName);
    // The entry is there, so the failed rewrite of its path is an error of
    // the command, not a change Windows refused.
    if (c.failingCommand) {
      w.sim.registry.SetString(kRunKey, "Nimbrel!", "\"C:\\old\\Nimbrel.exe\"");
      w.sim.journal.Fail("RegSetValueExA", "Nimbrel!");
    }
    if (c.elevatedAskerWithoutFilter) {
      w.sim.windows.elevatedClasses.insert(instance::kAnswerWindowClass);
      w.sim.windows.hasMessageFilter = false;  // Vista: no ChangeWindowMessageFilterEx
    }
    EXPECT_EQ(RunProgram(c.args), c.exitCode);
    EXPECT_EQ(RequestsSent(w.sim), 1u) << "asked again after an answer";
    EXPECT_EQ(w.sim.system.stdOut, c.stdOut);
    EXPECT_EQ(w.sim.system.stdErr, c.stdErr);
    if (!c.failingCommand) {
      EXPECT_FALSE(w.form->TrayClockVisible1->Checked()) << "carried out";
    }
  }
}

TEST(ProgramEntry, AnAskerRunAsAdministratorHearsTheAnswerOfANormalCopy) {
  World w;
  w.sim.system.mutexesOfOthers.insert(instance::kMutexName);
  w.sim.windows.elevatedClasses.insert(instance::kAnswerWindowClass);
  EXPECT_EQ(RunProgram({"--hide", "clock", "--status"}), kExitDone);
  EXPECT_NE(w.sim.system.stdOut.find("\nclock=hidden\n"), std::string::npos) << w.sim.system.stdErr;
}

// An answer that reached nobody is not a success: output that cannot be
// written fails the start (the commands were still carried out); with no
// console at all the answer shows in a box.
TEST(ProgramEntry, AnAnswerThatCannotBeWrittenIsNotReportedAsGiven) {
  const struct {
    const char* what;
    std::vector<std::string> args;
    bool stdOutFails, console;
    int exitCode;
    bool inABox;
  } cases[] = {
      {"written", {"--hide", "clock", "--status"}, false, true, kExitDone, false},
      {"standard output full",
       {"--hide", "clock", "--status"},
       true,
       true,
       kExitNotCarriedOut,
       false},
      {"no console", {"--hide", "clock", "--status"}, false, false, kExitDone, true},
      {"nothing to write", {"--hide", "clock"}, true, true, kExitDone, false},
      {"nothing to write, no console", {"--hide", "clock"}, false, false, kExitDone, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    World w;
    w.sim.system.mutexesOfOthers.insert(instance::kMutexName);
    w.sim.system.hasStdStreams = c.console;
    if (c.stdOutFails) w.sim.journal.Fail("WriteStdText", "1, ");
    EXPECT_EQ(RunProgram(c.args), c.exitCode);
    EXPECT_FALSE(w.form->TrayClockVisible1->Checked()) << "carried out";
    const bool printed = c.console && !c.stdOutFails && c.args.size() > 2;
    EXPECT_EQ(w.sim.system.stdOut.find("\nclock=hidden\n") != std::string::npos, printed)
        << w.sim.system.stdOut;
    EXPECT_EQ(w.sim.system.stdErr, c.exitCode == kExitDone
                                       ? ""
                                       : "Nimbrel.exe: the answer could not be written to "
                                         "standard output.\n");
    const auto& boxes = w.sim.windows.MessageBoxes();
    ASSERT_EQ(boxes.size(), c.inABox ? 1u : 0u);
    if (c.inABox) {
      EXPECT_NE(boxes[0].text.find("\nclock=hidden\n"), std::string::npos) << boxes[0].text;
    }
  }
}

TEST(ProgramEntry, ANormalStartThatMeetsACopyRunAsAdministratorSaysSoAndStartsNothing) {
  const std::string says =
      kTitle + " runs as administrator: run this command as administrator too\n";
  for (const auto& args :
       std::vector<std::vector<std::string>>{{}, {"--status"}, {"--close"}, {"--hide", "clock"}}) {
    for (bool console : {true, false}) {
      SCOPED_TRACE(::testing::PrintToString(args) + (console ? " console" : " no console"));
      World w;  // its door and mutex are the elevated copy's
      w.sim.system.mutexesOfOthers.insert(instance::kMutexName);
      w.sim.system.deniedMutexes.insert(instance::kMutexName);
      w.sim.windows.elevatedClasses.insert(instance::kWindowClass);
      w.sim.system.hasStdStreams = console;
      const size_t icons = TrayIconsAdded(w.sim);
      const std::string before = w.State();

      EXPECT_EQ(RunProgram(args), kExitNotCarriedOut);
      EXPECT_EQ(TrayIconsAdded(w.sim), icons) << "no second copy";
      EXPECT_EQ(w.sim.system.stdOut, "");
      if (console) {
        EXPECT_EQ(w.sim.system.stdErr, says);
      } else {
        ASSERT_EQ(w.sim.windows.MessageBoxes().size(), 1u);
        EXPECT_EQ(w.sim.windows.MessageBoxes()[0].text, says);
      }
      EXPECT_EQ(RequestsSent(w.sim), 1u);
      EXPECT_EQ(w.State(), before);
      EXPECT_FALSE(w.app->Terminated());
      // The elevated door stays shut to lower senders.
      EXPECT_FALSE(w.sim.windows.MessageAllowed(w.door->Handle(), win::kWmCopyData));
    }
  }
}

TEST(ProgramEntry, CloseReturnsOnlyOnceTheRunningCopyHasEnded) {
  // Whether this start may wait on the copy's mutex, or must watch its door;
  // and a close whose answer (the status before it) could not come back.
  const struct {
    const char* what;
    bool waitable, undelivered;
  } cases[] = {
      {"waits on the mutex", true, false},
      {"watches the door", false, false},
      {"answer kept out, waits on the mutex", true, true},
      {"answer kept out, watches the door", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const bool waitable = c.waitable;
    World w;
    w.sim.system.mutexesOfOthers.insert(instance::kMutexName);
    if (c.undelivered) {
      w.sim.windows.elevatedClasses.insert(instance::kAnswerWindowClass);
      w.sim.windows.hasMessageFilter = false;
    }
    if (!waitable) {
      w.sim.system.deniedMutexes.insert(instance::kMutexName);
      w.sim.journal.Fail("OpenMutexA", "");
    }
    int waitsAfterEnd = 0;
    bool ended = false;
    w.sim.system.onWait = [&] {
      if (ended) {
        ++waitsAfterEnd;
      } else if (w.app->Terminated()) {
        // Its door goes first; the mutex a moment later, here only when waited on.
        ended = true;
        w.door.reset();
        if (waitable) w.sim.system.mutexesOfOthers.erase(instance::kMutexName);
      }
    };
    if (c.undelivered) {
      EXPECT_EQ(RunProgram({"--status", "--close"}), kExitNotCarriedOut);
      EXPECT_NE(w.sim.system.stdErr.find("could not be delivered"), std::string::npos);
    } else {
      EXPECT_EQ(RunProgram({"--close"}), kExitDone);
    }
    EXPECT_TRUE(ended) << "returned while the copy still ran";
    EXPECT_EQ(waitsAfterEnd, 0) << "went on waiting after it ended";
  }
}

// A box the request brings up waits for a person, far longer than any asker
// waits: the asker hears what came of its commands before the box shows.
TEST(ProgramEntry, AnErrorBoxOfTheRequestDoesNotKeepItsAnswer) {
  const struct {
    const char* what;
    std::vector<std::string> args;
    const char* failing;  // the write that fails, and brings the box
    int exitCode;
    std::string stdErr;
    bool closes;
  } cases[] = {
      {"the close's error box", {"--close"}, "\"Flags\"", kExitDone, "", true},
      {"a command before the close",
       {"--hide", "clock", "--close"},
       "\"Flags\"",
       kExitDone,
       "",
       true},
      {"a command's own error box",
       {"--autostart", "on"},
       "Nimbrel!",
       kExitNotCarriedOut,
       "Failed to set data for 'Nimbrel!'.\n",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    World w;
    w.sim.system.mutexesOfOthers.insert(instance::kMutexName);
    // An entry there: its failed rewrite is the command's error (a box), not
    // a change Windows refused.
    w.sim.registry.SetString(kRunKey, "Nimbrel!", "\"C:\\old\\Nimbrel.exe\"");
    w.sim.journal.Fail("RegSetValueExA", c.failing);
    size_t boxesWhileAsking = 0;
    w.sim.windows.onMessageBox = [&] { ++boxesWhileAsking; };
    EXPECT_EQ(RunProgram(c.args), c.exitCode);
    EXPECT_EQ(w.sim.system.stdErr, c.stdErr);
    EXPECT_GE(boxesWhileAsking, 1u) << "no box came";
    EXPECT_EQ(w.sim.journal.Calls("ReplyMessage").size(), 1u);
    EXPECT_EQ(w.app->Terminated(), c.closes);
    w.sim.journal.Clear();  // the destruction's retry may write now
  }
}

// A box of the start (a stored value it cannot read) waits for OK: a later
// start hears at once that the program is starting, and nothing runs or
// starts twice; once the start is done, the same request is carried out.
TEST(ProgramEntry, ARequestWhileABoxOfTheStartWaitsIsAnsweredAtOnce) {
  support::ScopedSim sim;
  const auto shell = sim.windows.AddClassicShell();
  TOstrelinAutostart::ResetFirstUpdate();
  sim.registry.SetDword(kSection, "Flags", 3);
  struct Asked {
    int rc;
    std::string out, err;
    size_t requests, icons, sleeps;
  };
  std::optional<Asked> asked;
  sim.windows.onMessageBox = [&] {
    if (asked) return;
    // Another process's start: the mutex is the program's, not its own.
    sim.system.mutexesOfOthers.insert(instance::kMutexName);
    sim.journal.Clear();
    const int rc = RunProgram({"--hide", "clock"});
    asked = Asked{rc,
                  sim.system.stdOut,
                  sim.system.stdErr,
                  RequestsSent(sim),
                  TrayIconsAdded(sim),
                  sim.journal.Calls("Sleep").size()};
    sim.system.mutexesOfOthers.erase(instance::kMutexName);
  };
  vcl::TApplication app;
  instance::InstanceWindow door(RunRequest);
  StartProgram(app);
  ASSERT_TRUE(asked) << "no box at the start";
  EXPECT_EQ(asked->rc, kExitNotCarriedOut);
  EXPECT_EQ(asked->err, kStartingText);
  EXPECT_EQ(asked->out, "");
  EXPECT_EQ(asked->requests, 1u) << "asked again while the box waited";
  EXPECT_EQ(asked->sleeps, 0u) << "waited";
  EXPECT_EQ(asked->icons, 0u) << "a second instance started";
  EXPECT_TRUE(sim.windows.WindowOf(shell.clock).visible);

  // After OK the program runs, and takes the request.
  sim.system.mutexesOfOthers.insert(instance::kMutexName);
  sim.system.stdErr.clear();
  EXPECT_EQ(RunProgram({"--hide", "clock"}), kExitDone);
  EXPECT_EQ(sim.system.stdErr, "");
  EXPECT_FALSE(sim.windows.WindowOf(shell.clock).visible);
  sim.system.mutexesOfOthers.erase(instance::kMutexName);
  app.Terminate();
  app.Run();
  sim.journal.Clear();
}

// The door of a program still on its way up says "not yet" (a message the
// start itself pumped, no box open): the asker looks again, within its
// bound, and is answered once the start is done.
TEST(ProgramEntry, AnAskerLooksAgainWhileTheStartIsUnderWay) {
  support::ScopedSim sim;
  sim.system.mutexesOfOthers.insert(instance::kMutexName);
  int notYet = 2;
  std::vector<std::string> requests;
  const Hwnd door = sim.windows.CreateWindowExA(
      0, instance::kWindowClass, "", 0, 0, 0, 0, 0, 0,
      [&](Hwnd, win::DWord msg, win::WParam, win::LParam lParam) -> win::LResult {
        if (msg != win::kWmCopyData) return 0;
        const auto& d = *reinterpret_cast<const win::CopyData*>(lParam);
        requests.emplace_back(static_cast<const char*>(d.data), d.size);
        return notYet-- > 0 ? instance::kAnswerNotYet : cmdline::kAnswerDone;
      });
  EXPECT_EQ(RunProgram({"--hide", "clock"}), kExitDone);
  EXPECT_EQ(requests.size(), 3u);
  EXPECT_EQ(sim.system.stdErr, "");
  EXPECT_EQ(sim.journal.Calls("Sleep").size(), 2u);

  // A start that never comes up: the asker gives up within its bound.
  requests.clear();
  notYet = 1 << 30;
  EXPECT_EQ(RunProgram({"--hide", "clock"}), kExitNotCarriedOut);
  EXPECT_NE(sim.system.stdErr.find("did not answer"), std::string::npos) << sim.system.stdErr;
  const int slept = MsPaused(sim, false);
  EXPECT_LE(slept, static_cast<int>(instance::kAnswerTimeoutMs) + 200);
  EXPECT_GE(slept, static_cast<int>(instance::kAnswerTimeoutMs) / 2);
  sim.windows.DestroyWindow(door);
}

TEST(ProgramEntry, ACopyThatDiedHoldingTheMutexIsTakenOverAtTheFirstWait) {
  support::ScopedSim sim;
  sim.system.mutexesOfOthers.insert(instance::kMutexName);
  {
    instance::SessionMutex mutex;
    ASSERT_TRUE(mutex.AnotherInstance());
    EXPECT_FALSE(mutex.WaitForOwner(0)) << "it still runs";
    sim.system.mutexesOfOthers.erase(instance::kMutexName);  // ended without letting go
    EXPECT_TRUE(mutex.WaitForOwner(0));
    EXPECT_EQ(sim.journal.Lines().back().result, sim::Hex(win::kWaitAbandoned));
  }
  EXPECT_EQ(sim.journal.Calls("ReleaseMutex").size(), 1u) << "owned, so let go at the end";
}

TEST(ProgramEntry, TheMutexOfACopyRunAsAdministratorIsWaitedOnAsFarAsAllowed) {
  for (bool synchronize : {true, false}) {
    SCOPED_TRACE(synchronize ? "a handle that can wait" : "not even that");
    support::ScopedSim sim;
    sim.system.mutexesOfOthers.insert(instance::kMutexName);
    sim.system.deniedMutexes.insert(instance::kMutexName);
    if (!synchronize) sim.journal.Fail("OpenMutexA", "");
    {
      instance::SessionMutex mutex;
      EXPECT_TRUE(mutex.AnotherInstance());
      EXPECT_EQ(mutex.CanWait(), synchronize);
      // Bounded while it runs: a wait on the handle, or pauses that add up to it.
      EXPECT_FALSE(mutex.WaitForOwner(250));
      EXPECT_EQ(MsPaused(sim, false), synchronize ? 0 : 250);
      if (synchronize) {
        EXPECT_EQ(sim.journal.Calls("WaitForSingleObject").size(), 1u);
      }

      sim.system.mutexesOfOthers.erase(instance::kMutexName);
      EXPECT_TRUE(mutex.WaitForOwner(250)) << "taken over once it ended";
    }
    EXPECT_EQ(sim.system.OpenHandleCount(), 0);
  }
}

}  // namespace
