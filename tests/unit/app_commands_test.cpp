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
#include "app/ProgramEntry.h"
#include "app/SingleInstance.h"
#include "app/Unit1.h"
#include "autostart/ostrelinAutostart.h"
#include "components/application.h"
#include "desktop/NewDesktop.h"
#include "platform/sim/sim_windows.h"
#include "tests/support/sim_test.h"

namespace {

using win::Hwnd;

const char kSection[] = "HKCU\\Software\\Quillaro\\Nimbrel! 2000";
const char kRunKey[] = "HKCU\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

// One Windows with the classic shell and the running program in it, with
// its door open as the program entry opens it.
struct World {
  World() {
    shell = sim.windows.AddClassicShell();
    TOstrelinAutostart::ResetFirstUpdate();
    app = std::make_unique<vcl::TApplication>();
    app->Initialize();
    app->SetTitle("Nimbrel! 2000");
    app->CreateForm(Form1);
    form = Form1;
    door = std::make_unique<instance::InstanceWindow>(RunRequest);
    sim.windows.PumpMessages();
  }
  ~World() {
    door.reset();
    app.reset();
  }

  // As another process sends it: the request and its answer code.
  win::LResult Send(const std::vector<std::string>& args, Hwnd sender = 0) {
    const cmdline::Parsed parsed = cmdline::Parse(args);
    EXPECT_TRUE(parsed.ok()) << parsed.error;
    win::LResult answer = 0;
    EXPECT_TRUE(sim.windows.SendCopyData(door->Handle(), sender, cmdline::kRequestTag,
                                         cmdline::EncodeRequest(parsed.commands), 5000, &answer));
    sim.windows.PumpMessages();
    return answer;
  }

  void Choose(const std::string& caption) {
    sim.menus.onTrackPopupMenu = [this, caption](win::Handle menu, Hwnd) {
      auto id = sim.menus.MenuCommand(menu, caption);
      EXPECT_TRUE(id) << caption;
      return id ? static_cast<int>(*id) : 0;
    };
    for (win::DWord m : {win::kWmRButtonDown, win::kWmRButtonUp})
      sim.windows.PostMessageA(form->CoolTrayIcon1->WindowHandle(),
                               vcl::TCoolTrayIcon::kCallbackMessage, vcl::TCoolTrayIcon::kIconId,
                               m);
    sim.windows.PumpMessages();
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

  support::ScopedSim sim;  // checked for leaks once the program is gone
  sim::ClassicShell shell{};
  std::unique_ptr<vcl::TApplication> app;
  std::unique_ptr<instance::InstanceWindow> door;
  TForm1* form = nullptr;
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
  std::string answers;
  const Hwnd asker = w.sim.windows.CreateWindowExA(
      0, "asker", "", 0, 0, 0, 0, 0, 0,
      [&](Hwnd, win::DWord msg, win::WParam, win::LParam lParam) -> win::LResult {
        if (msg != win::kWmCopyData) return 0;
        const auto& d = *reinterpret_cast<const win::CopyData*>(lParam);
        if (d.tag == cmdline::kReplyTag) answers.append(static_cast<const char*>(d.data), d.size);
        return 1;
      });
  EXPECT_EQ(
      w.Send({"--status", "--hide", "start,clock", "--label-back", "#102030", "--status"}, asker),
      cmdline::kAnswerDone);
  const std::string first =
      "icons=shown\nstart=shown\nswitchbar=shown\nquicklaunch=shown\nclock=shown\n"
      "taskbar=shown\narrows=off\nautostart=off\n";
  // The form's own label colours are system colours; the sim's scheme maps them.
  const std::string firstColours =
      "label-text=" + cmdline::FormatColor(w.sim.windows.GetSysColor(win::kColorWindowText)) +
      "\nlabel-back=transparent\n";
  const std::string second =
      "icons=shown\nstart=hidden\nswitchbar=shown\nquicklaunch=shown\nclock=hidden\n"
      "taskbar=shown\narrows=off\nautostart=off\nlabel-text=" +
      cmdline::FormatColor(w.sim.windows.GetSysColor(win::kColorWindowText)) +
      "\nlabel-back=#102030\n";
  EXPECT_EQ(answers, first + firstColours + second);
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
  w.sim.journal.Fail("RegSetValueExA", "Nimbrel!");
  EXPECT_EQ(w.Send({"--autostart", "on", "--hide", "clock"}), cmdline::kAnswerFailed);
  ASSERT_EQ(w.sim.windows.MessageBoxes().size(), 1u);
  EXPECT_EQ(w.sim.windows.MessageBoxes()[0].caption, "Nimbrel! 2000");
  EXPECT_EQ(w.sim.journal.Calls("ReplyMessage").size(), 1u);
  // The commands after the failing one did not run.
  EXPECT_TRUE(w.form->TrayClockVisible1->Checked());
}

// ---- a start with arguments ----

TEST(ProgramEntry, BadInputNamesTheWordAndAsksNobody) {
  for (bool console : {true, false}) {
    support::ScopedSim sim;
    sim.system.hasStdStreams = console;
    sim.system.mutexesOfOthers.insert(instance::kMutexName);
    EXPECT_EQ(RunProgram({"--hide", "startbutton"}), kExitUsage);
    EXPECT_TRUE(sim.journal.Calls("CreateMutexA").empty());
    EXPECT_TRUE(sim.journal.Calls("FindWindowA").empty());
    EXPECT_TRUE(sim.journal.Calls("SendCopyData").empty());
    if (console) {
      EXPECT_NE(sim.system.stdErr.find("\"startbutton\""), std::string::npos) << sim.system.stdErr;
      EXPECT_TRUE(sim.windows.MessageBoxes().empty());
    } else {
      ASSERT_EQ(sim.windows.MessageBoxes().size(), 1u);
      EXPECT_NE(sim.windows.MessageBoxes()[0].text.find("\"startbutton\""), std::string::npos);
    }
  }
}

TEST(ProgramEntry, HelpPrintsTheUsageAndStartsNothing) {
  support::ScopedSim sim;
  EXPECT_EQ(RunProgram({"--help"}), kExitDone);
  EXPECT_EQ(sim.system.stdOut, cmdline::UsageText());
  EXPECT_TRUE(sim.menus.TrayIcons().empty());
  EXPECT_TRUE(sim.journal.Calls("CreateMutexA").empty());
}

TEST(ProgramEntry, StatusAndCloseWithNothingRunningSayItAndStartNothing) {
  for (const char* option : {"--status", "--close"}) {
    support::ScopedSim sim;
    sim.windows.AddClassicShell();
    EXPECT_EQ(RunProgram({option}), kExitNotCarriedOut);
    EXPECT_EQ(sim.system.stdOut, kNotRunningText);
    EXPECT_TRUE(sim.journal.Calls("Shell_NotifyIconA").empty());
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

TEST(ProgramEntry, AFirstStartWithACommandRunsTheProgramThenTheCommand) {
  support::ScopedSim sim;
  const auto shell = sim.windows.AddClassicShell();
  TOstrelinAutostart::ResetFirstUpdate();
  // The message loop ends at once here: the queue is empty.
  EXPECT_EQ(RunProgram({"--hide", "start"}), kExitDone);
  const auto shows = sim.journal.Calls("ShowWindow");
  EXPECT_NE(
      std::find(shows.begin(), shows.end(), "ShowWindow(" + sim::Hex(shell.startButton) + ", 0)"),
      shows.end());
  EXPECT_EQ(sim.journal.Calls("Shell_NotifyIconA").front().rfind("Shell_NotifyIconA(NIM_ADD", 0),
            0u);
  // The mutex was the program's for its whole run.
  EXPECT_EQ(sim.journal.Calls("ReleaseMutex").size(), 1u);
}

}  // namespace
