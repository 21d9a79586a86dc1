// The whole main form on a simulated classic shell: what the stored settings
// do to the shell at start, what a close writes and shows again, and how
// errors of the store reach the user.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "components/formstorage.h"
#include "app/Startup.h"
#include "app/Unit1.h"
#include "desktop/NewDesktop.h"
#include "platform/sim/sim_windows.h"
#include "tests/support/sim_test.h"
#include "components/application.h"

using namespace win;

namespace {

const char kKey[] = "HKCU\\Software\\Quillaro";
const char kSection[] = "HKCU\\Software\\Quillaro\\Nimbrel! 2000";
const char kRun[] = "HKCU\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

class LifecycleTest : public support::SimTest {
 protected:
  sim::ClassicShell shell = sim.windows.AddClassicShell();
  std::unique_ptr<vcl::TApplication> app;
  TNewDesktop::Handles h{};  // the shell windows the desktop component drives

  void TearDown() override { app.reset(); }

  // The program entry up to the message loop.
  void Start() {
    app = std::make_unique<vcl::TApplication>();
    StartProgram(*app);
    h = Form1->MD->WindowHandles();
    ASSERT_NE(h.startButton, 0u);
    ASSERT_NE(h.trayClock, 0u);
    ASSERT_NE(h.quickLaunch, 0u);
    ASSERT_NE(h.appSwitchBar, 0u);
    ASSERT_NE(h.desktopView, 0u);
  }
  // The message loop until the program ends, after a close was asked for.
  void RunToEnd() {
    app->Run();
    app.reset();
  }
  bool Visible(Hwnd hwnd) { return sim.windows.WindowOf(hwnd).visible; }
  std::map<std::string, std::string> StoredValues() const {
    std::map<std::string, std::string> values;
    for (const auto& name : sim.registry.ValueNames(kSection)) {
      auto v = sim.registry.Value(kSection, name);
      values[name] = std::to_string(v->type) + ":" + v->data;
    }
    return values;
  }
  int ShellShowWindowCalls() const {
    int n = 0;
    for (const auto& c : sim.journal.Calls("ShowWindow"))
      for (Hwnd w : {h.iconList, h.desktopView, h.taskBar, h.trayClock, h.appSwitchBar,
                     h.quickLaunch, h.startButton})
        if (c.rfind("ShowWindow(" + sim::Hex(w) + ",", 0) == 0) ++n;
    return n;
  }
};

TEST_F(LifecycleTest, FirstStartWithNothingStored) {
  Start();
  EXPECT_TRUE(sim.registry.KeyExists(kKey));
  EXPECT_TRUE(sim.registry.SubkeyNames(kKey).empty());
  EXPECT_TRUE(Form1->Showdesktop1->Checked());
  EXPECT_TRUE(Form1->Startbuttonvisible1->Checked());
  EXPECT_TRUE(Form1->Transparent1->Checked());
  EXPECT_EQ(ShellShowWindowCalls(), 0);
  // The label's colours as the form gave them reach the icon list view;
  // a transparent back colour is CLR_NONE.
  EXPECT_EQ(sim.windows.WindowOf(shell.listView).textColor, 0x80000008u);
  EXPECT_EQ(sim.windows.WindowOf(shell.listView).textBkColor, kClrNone);
  EXPECT_FALSE(Visible(Form1->Handle()));
  EXPECT_TRUE(sim.windows.MessageBoxes().empty());
}

TEST_F(LifecycleTest, CloseWritesThirtyValuesAndTheNextStartHidesAgain) {
  Start();
  Form1->Startbuttonvisible1Click(nullptr);
  Form1->TrayClockVisible1Click(nullptr);
  ASSERT_FALSE(Visible(h.startButton));
  ASSERT_FALSE(Visible(h.trayClock));
  sim.journal.Clear();
  Form1->Exit1Click(nullptr);
  // Shown again before anything was written.
  const auto journal = sim.journal.Texts();
  size_t firstWrite = journal.size(), lastShow = 0;
  for (size_t i = 0; i < journal.size(); ++i) {
    if (journal[i].rfind("RegSetValueExA", 0) == 0 && firstWrite == journal.size()) firstWrite = i;
    if (journal[i].rfind("ShowWindow(" + sim::Hex(h.trayClock), 0) == 0 ||
        journal[i].rfind("ShowWindow(" + sim::Hex(h.startButton), 0) == 0)
      lastShow = i;
  }
  EXPECT_LT(lastShow, firstWrite);
  RunToEnd();
  EXPECT_TRUE(Visible(h.startButton));
  EXPECT_TRUE(Visible(h.trayClock));
  EXPECT_EQ(sim.registry.ValueNames(kSection).size(), 30u);
  EXPECT_EQ(sim.registry.String(kSection, "Startbuttonvisible1_Checked"), "False");
  EXPECT_EQ(sim.registry.String(kSection, "TrayClockVisible1_Checked"), "False");
  EXPECT_EQ(sim.registry.String(kSection, "Showdesktop1_Checked"), "True");
  EXPECT_EQ(sim.registry.String(kSection, "Visible"), "0");
  EXPECT_EQ(sim.registry.String(kSection, "OstrelinAutostart1_autostart"), "False");
  EXPECT_EQ(sim.registry.String(kSection, "lblIcon_Color"), "-2147483633");
  EXPECT_EQ(sim.registry.String(kSection, "lblIcon_FontColor"), "-2147483640");
  EXPECT_EQ(sim.registry.String(kSection, "lblIcon_FontName"), "MS Sans Serif");
  EXPECT_EQ(sim.registry.String(kSection, "lblIcon_FontSize"), "8");
  EXPECT_EQ(sim.registry.String(kSection, "lblIcon_FontHeight"), "-11");
  EXPECT_EQ(sim.registry.String(kSection, "lblIcon_FontStyle"), "[]");
  EXPECT_EQ(sim.registry.String(kSection, "FormVersion"), "0");

  sim.journal.Clear();
  Start();
  EXPECT_FALSE(Visible(h.startButton));
  EXPECT_FALSE(Visible(h.trayClock));
  EXPECT_TRUE(Visible(h.quickLaunch));
  EXPECT_EQ(ShellShowWindowCalls(), 2);  // the two hidden ones, nothing else
  EXPECT_FALSE(Form1->Startbuttonvisible1->Checked());
  // A first choice from the menu shows the element again.
  Form1->Startbuttonvisible1Click(nullptr);
  EXPECT_TRUE(Visible(h.startButton));
  EXPECT_TRUE(Form1->Startbuttonvisible1->Checked());
}

TEST_F(LifecycleTest, StoredValuesReachTheShellAtStart) {
  sim.registry.SetString(kSection, "Showdesktop1_Checked", "False");
  sim.registry.SetString(kSection, "Quicklaunchvisible1_Checked", "false");
  sim.registry.SetString(kSection, "ApplicationSwitchbarvisible1_Checked", "FALSE");
  sim.registry.SetString(kSection, "lblIcon_FontColor", "255");
  sim.registry.SetString(kSection, "lblIcon_Color", "16777215");
  sim.registry.SetString(kSection, "lblIcon_Transparent", "False");
  sim.registry.SetString(kSection, "Transparent1_Checked", "True");  // the label decides
  Start();
  EXPECT_FALSE(Visible(h.desktopView));
  EXPECT_FALSE(Visible(h.quickLaunch));
  EXPECT_FALSE(Visible(h.appSwitchBar));
  EXPECT_TRUE(Visible(h.startButton));
  EXPECT_FALSE(Form1->Transparent1->Checked());
  EXPECT_EQ(sim.windows.WindowOf(shell.listView).textColor, 255u);
  EXPECT_EQ(sim.windows.WindowOf(shell.listView).textBkColor, 0xFFFFFFu);
  Form1->Exit1Click(nullptr);
  RunToEnd();
  EXPECT_TRUE(Visible(h.desktopView));
  EXPECT_TRUE(Visible(h.quickLaunch));
  EXPECT_TRUE(Visible(h.appSwitchBar));
  EXPECT_EQ(sim.registry.String(kSection, "Quicklaunchvisible1_Checked"), "False");
}

TEST_F(LifecycleTest, StoredAutostartWritesTheRunEntryAtStart) {
  sim.registry.SetString(kSection, "OstrelinAutostart1_autostart", "True");
  Start();
  EXPECT_TRUE(sim.registry.String(kRun, "Nimbrel!").has_value());
}

TEST_F(LifecycleTest, WrongTypeOfFlagsStopsTheStartAndNothingIsWritten) {
  sim.registry.SetString(kSection, "Startbuttonvisible1_Checked", "False");
  sim.registry.SetString(kSection, "lblIcon_FontColor", "255");
  sim.registry.SetDword(kSection, "Flags", 3);
  const auto before = StoredValues();
  Start();
  ASSERT_EQ(sim.windows.MessageBoxes().size(), 1u);
  EXPECT_EQ(sim.windows.MessageBoxes()[0].text, "Invalid data type for 'Flags'.");
  EXPECT_EQ(sim.windows.MessageBoxes()[0].caption, "Nimbrel! 2000");
  EXPECT_EQ(sim.windows.MessageBoxes()[0].type, kMbOk | kMbIconError);
  // Nothing pushed to the shell: neither visibility nor colours.
  EXPECT_TRUE(Visible(h.startButton));
  EXPECT_EQ(ShellShowWindowCalls(), 0);
  EXPECT_EQ(sim.windows.WindowOf(shell.listView).textColor, kClrDefault);
  EXPECT_TRUE(Form1->Startbuttonvisible1->Checked());
  sim.journal.Clear();
  Form1->Exit1Click(nullptr);
  RunToEnd();
  EXPECT_TRUE(sim.journal.Calls("RegSetValueExA").empty());
  EXPECT_EQ(StoredValues(), before);
  EXPECT_EQ(sim.windows.MessageBoxes().size(), 1u);
}

TEST_F(LifecycleTest, FailedSaveAtCloseIsReportedAndRetriedAtDestruction) {
  Start();
  Form1->Quicklaunchvisible1Click(nullptr);
  sim.journal.Fail("RegSetValueExA", "\"Flags\"", kErrorAccessDenied, 1);
  Form1->Exit1Click(nullptr);
  ASSERT_EQ(sim.windows.MessageBoxes().size(), 1u);
  EXPECT_EQ(sim.windows.MessageBoxes()[0].text, "Failed to set data for 'Flags'.");
  EXPECT_EQ(sim.windows.MessageBoxes()[0].caption, "Nimbrel! 2000");
  EXPECT_TRUE(Visible(h.quickLaunch));  // shown again all the same
  RunToEnd();                           // the window closes all the same
  EXPECT_EQ(sim.registry.String(kSection, "Visible"), "1");
  EXPECT_EQ(sim.registry.String(kSection, "Quicklaunchvisible1_Checked"), "False");
  EXPECT_EQ(sim.registry.ValueNames(kSection).size(), 30u);
}

TEST_F(LifecycleTest, EndOfSessionWritesWhatCloseWrites) {
  auto run = [&](bool endSession) {
    sim.registry.DeleteKeyTree(kKey);
    Start();
    Form1->Startbuttonvisible1Click(nullptr);
    Form1->Force1Click(nullptr);
    if (endSession) {
      const Hwnd form = Form1->Handle();
      EXPECT_EQ(sim.windows.SendMessageA(form, kWmQueryEndSession, 0, 0), 1);
      EXPECT_TRUE(Visible(h.startButton));
      sim.windows.SendMessageA(form, kWmEndSession, 1, 0);
      EXPECT_EQ(Form1, nullptr);
      app.reset();
    } else {
      Form1->Exit1Click(nullptr);
      RunToEnd();
    }
    return StoredValues();
  };
  const auto byClose = run(false);
  const auto bySession = run(true);
  EXPECT_EQ(byClose.size(), 30u);
  EXPECT_EQ(bySession, byClose);
  EXPECT_TRUE(Visible(h.startButton));
}

// ---- an end of session that another program cancels ----

// The query showed everything and stored the settings; when the session goes
// on, the program does too, with the shell as the check marks say (and the
// whole taskbar as the command line left it), and nothing more is written.
TEST_F(LifecycleTest, ACancelledEndOfSessionHidesAgainWhatTheMarksSayAndWritesNothing) {
  const std::vector<std::vector<std::string>> hiddenByCase = {
      {"start", "clock"},
      {"taskbar"},
      {"icons", "start", "switchbar", "quicklaunch", "clock", "taskbar"},
      {"quicklaunch"},
      {},
  };
  for (const auto& hidden : hiddenByCase) {
    SCOPED_TRACE(::testing::PrintToString(hidden));
    sim.registry.DeleteKeyTree(kKey);
    Start();
    const std::map<std::string, Hwnd> windows = {
        {"icons", h.desktopView},       {"start", h.startButton}, {"switchbar", h.appSwitchBar},
        {"quicklaunch", h.quickLaunch}, {"clock", h.trayClock},   {"taskbar", shell.trayWnd}};
    std::string names;
    for (const auto& n : hidden) names += (names.empty() ? "" : ",") + n;
    if (!hidden.empty()) Form1->RunCommands(cmdline::Parse({"--hide", names}).commands);
    const bool taskbarHidden = std::find(hidden.begin(), hidden.end(), "taskbar") != hidden.end();
    auto marks = [] {
      std::string m;
      for (vcl::TMenuItem* item :
           {Form1->Showdesktop1, Form1->Startbuttonvisible1, Form1->ApplicationSwitchbarvisible1,
            Form1->Quicklaunchvisible1, Form1->TrayClockVisible1})
        m += item->Checked() ? '1' : '0';
      return m;
    };
    const std::string marksBefore = marks();

    const Hwnd form = Form1->Handle();
    EXPECT_EQ(sim.windows.SendMessageA(form, kWmQueryEndSession, 0, 0), 1);
    for (const auto& [name, window] : windows) EXPECT_TRUE(Visible(window)) << name;
    EXPECT_TRUE(app->Closing());
    const auto stored = StoredValues();
    EXPECT_EQ(stored.size(), 30u);
    sim.journal.Clear();

    sim.windows.SendMessageA(form, kWmEndSession, 0, 0);
    ASSERT_NE(Form1, nullptr);
    EXPECT_FALSE(app->Closing());
    EXPECT_FALSE(app->Terminated());
    for (const auto& [name, window] : windows) {
      const bool shouldHide = std::find(hidden.begin(), hidden.end(), name) != hidden.end();
      // Under a hidden taskbar its children keep their own flag.
      EXPECT_EQ(Visible(window), !shouldHide) << name;
    }
    EXPECT_EQ(Form1->MD->ShowTaskBar(), !taskbarHidden);
    EXPECT_EQ(marks(), marksBefore);
    // Only the record of what is hidden is written, never a setting.
    for (const auto& line : sim.journal.Texts()) {
      if (line.rfind("RegSet", 0) != 0 && line.rfind("RegDelete", 0) != 0) continue;
      for (const auto& [name, value] : stored)
        EXPECT_EQ(line.find("\"" + name + "\""), std::string::npos) << line;
    }
    std::vector<std::string> recorded =
        sim.registry.ValueNames("HKCU\\" + HiddenRecordKey());
    std::vector<std::string> wanted = hidden;
    // The whole taskbar is its two parts, with the appbar state to put back.
    if (taskbarHidden)
      wanted.insert(wanted.end(), {"maintaskbar", "othertaskbars", "taskbar state"});
    std::sort(recorded.begin(), recorded.end());
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(recorded, wanted);
    EXPECT_EQ(StoredValues(), stored);
    EXPECT_EQ(sim.menus.TrayIcons().size(), 1u);
    EXPECT_TRUE(sim.windows.MessageBoxes().empty());

    // It runs on as before: a later close shows everything again.
    Form1->Exit1Click(nullptr);
    RunToEnd();
    for (const auto& [name, window] : windows) EXPECT_TRUE(Visible(window)) << name;
  }
}

// The shell restarted while Windows asked (Explorer ended by the log off
// and started again once it was cancelled), and its "TaskbarCreated" has not
// come yet: the cancel hides again on the new shell's windows.
TEST_F(LifecycleTest, ACancelledEndOfSessionAfterAShellRestartHidesOnTheNewWindows) {
  Start();
  Form1->RunCommands(cmdline::Parse({"--hide", "icons,start,switchbar,quicklaunch,clock,taskbar"})
                         .commands);
  const Hwnd form = Form1->Handle();
  EXPECT_EQ(sim.windows.SendMessageA(form, kWmQueryEndSession, 0, 0), 1);
  for (Hwnd old : {shell.progman, shell.trayWnd}) sim.windows.RemoveWindow(old);
  const sim::ClassicShell now = sim.windows.AddClassicShell();
  sim.windows.SendMessageA(form, kWmEndSession, 0, 0);
  ASSERT_NE(Form1, nullptr);
  const TNewDesktop::Handles found = Form1->MD->WindowHandles();
  EXPECT_EQ(found.startButton, now.startButton);
  EXPECT_EQ(found.taskBar, now.trayWnd);
  for (Hwnd h : {now.defView, now.startButton, now.tabs, now.quickLaunch, now.clock, now.trayWnd})
    EXPECT_FALSE(Visible(h)) << sim::Hex(h);
  Form1->Exit1Click(nullptr);
  RunToEnd();
  for (Hwnd h : {now.defView, now.startButton, now.tabs, now.quickLaunch, now.clock, now.trayWnd})
    EXPECT_TRUE(Visible(h)) << sim::Hex(h);
}

// Windows may give up on a query whose error box waits and cancel at once:
// nothing is hidden while the box is open, and once it closes the program
// runs on as after any cancel.
TEST_F(LifecycleTest, ACancelDuringTheQuerysErrorBoxHidesAgainOnceTheBoxIsClosed) {
  Start();
  Form1->Startbuttonvisible1Click(nullptr);
  sim.journal.Fail("RegSetValueExA", "\"Flags\"", kErrorAccessDenied, 1);
  const Hwnd form = Form1->Handle();
  bool shownInTheBox = false, closingInTheBox = false;
  sim.windows.onMessageBox = [&] {
    sim.windows.SendMessageA(form, kWmEndSession, 0, 0);
    shownInTheBox = Visible(h.startButton);
    closingInTheBox = app->Closing();
  };
  EXPECT_EQ(sim.windows.SendMessageA(form, kWmQueryEndSession, 0, 0), 1);
  ASSERT_EQ(sim.windows.MessageBoxes().size(), 1u);
  EXPECT_TRUE(shownInTheBox);
  EXPECT_TRUE(closingInTheBox);
  EXPECT_FALSE(Visible(h.startButton));
  EXPECT_FALSE(app->Closing());
  EXPECT_FALSE(app->Terminated());
  sim.windows.onMessageBox = nullptr;
  Form1->Exit1Click(nullptr);
  RunToEnd();
  EXPECT_TRUE(Visible(h.startButton));
  EXPECT_EQ(sim.registry.String(kSection, "Startbuttonvisible1_Checked"), "False");
}

// A cancelled end leaves no trace on the next one: it shows everything,
// stores, and ends the program.
TEST_F(LifecycleTest, AfterACancelledEndOfSessionARealOneStillEnds) {
  Start();
  Form1->RunCommands(cmdline::Parse({"--hide", "start,taskbar"}).commands);
  const Hwnd form = Form1->Handle();
  EXPECT_EQ(sim.windows.SendMessageA(form, kWmQueryEndSession, 0, 0), 1);
  sim.windows.SendMessageA(form, kWmEndSession, 0, 0);
  ASSERT_FALSE(Visible(h.startButton));
  ASSERT_FALSE(Visible(shell.trayWnd));
  Form1->TrayClockVisible1Click(nullptr);  // a choice made in the session that went on
  sim.registry.DeleteKeyTree(kKey);
  sim.journal.Clear();

  EXPECT_EQ(sim.windows.SendMessageA(form, kWmQueryEndSession, 0, 0), 1);
  EXPECT_TRUE(Visible(h.startButton));
  EXPECT_TRUE(Visible(shell.trayWnd));
  EXPECT_TRUE(Visible(h.trayClock));
  sim.windows.SendMessageA(form, kWmEndSession, 1, 0);
  EXPECT_EQ(Form1, nullptr);
  EXPECT_TRUE(app->Terminated());
  EXPECT_EQ(sim.journal.Calls("ExitProcess").size(), 1u);
  app.reset();
  EXPECT_TRUE(Visible(h.startButton));
  EXPECT_TRUE(Visible(shell.trayWnd));
  EXPECT_EQ(sim.registry.String(kSection, "Startbuttonvisible1_Checked"), "False");
  EXPECT_EQ(sim.registry.String(kSection, "TrayClockVisible1_Checked"), "False");
}

// Any program may send the question without ending anything. Once its end
// is overdue the program runs on as after a cancelled log off; while the
// system says the session is shutting down it keeps waiting, and ends.
TEST_F(LifecycleTest, AQuestionToEndTheSessionThatNoEndFollowsIsOverAfterItsBound) {
  for (bool shuttingDown : {false, true}) {
    SCOPED_TRACE(shuttingDown ? "the session is shutting down" : "nothing follows");
    Start();
    Form1->RunCommands(cmdline::Parse({"--hide", "start"}).commands);
    sim.windows.systemMetrics[kSmShuttingDown] = shuttingDown ? 1 : 0;
    const Hwnd form = Form1->Handle();
    const auto timersBefore = sim.windows.Timers();
    EXPECT_EQ(sim.windows.SendMessageA(form, kWmQueryEndSession, 0, 0), 1);
    ASSERT_TRUE(Visible(h.startButton));
    // The bound's timer, whatever its id.
    std::vector<std::pair<Hwnd, std::uint64_t>> boundTimers;
    for (const auto& timer : sim.windows.Timers())
      if (!timersBefore.count(timer.first)) boundTimers.push_back(timer.first);
    ASSERT_EQ(boundTimers.size(), 1u) << "the wait for the end is bounded by a timer";
    // Within the bound it waits for the end.
    sim.windows.ElapseTimers(1000);
    app->ProcessMessages();
    EXPECT_TRUE(app->Closing());
    for (int round = 0; round < 3; ++round) {
      sim.windows.ElapseTimers(10000);
      app->ProcessMessages();
    }
    EXPECT_EQ(app->Closing(), shuttingDown);
    EXPECT_EQ(Visible(h.startButton), shuttingDown) << "hidden again as its mark says";
    if (shuttingDown) {
      sim.windows.SendMessageA(form, kWmEndSession, 1, 0);
      EXPECT_EQ(Form1, nullptr);
      app.reset();
      EXPECT_TRUE(Visible(h.startButton));
    } else {
      // Commands and the menu are taken again, and no timer is left running.
      Form1->RunCommands(cmdline::Parse({"--hide", "clock"}).commands);
      EXPECT_FALSE(Visible(h.trayClock));
      EXPECT_EQ(sim.windows.Timers().count(boundTimers[0]), 0u);
      Form1->Exit1Click(nullptr);
      RunToEnd();
      EXPECT_TRUE(Visible(h.startButton));
    }
    sim.windows.systemMetrics.erase(kSmShuttingDown);
  }
}

TEST_F(LifecycleTest, StoredMinimisedStateLeavesTheProgramInTheTrayAndTheAboutWindowOpens) {
  sim.registry.SetString(kSection, "ShowCmd", "2");
  Start();
  app->ProcessMessages();  // the loop gets the minimise the load posted
  EXPECT_TRUE(sim.windows.IsIconic(app->Handle()));
  EXPECT_FALSE(Visible(app->Handle()));
  EXPECT_FALSE(Visible(Form1->Handle()));
  EXPECT_EQ(sim.menus.TrayIcons().size(), 1u);

  Form1->AboutNimbrel1Click(nullptr);
  app->ProcessMessages();
  EXPECT_TRUE(Visible(Form1->Handle()));
  EXPECT_FALSE(sim.windows.IsIconic(app->Handle()));
  app->ProcessMessages();
  EXPECT_TRUE(Visible(Form1->Handle()));  // stays open

  Form1->Exit1Click(nullptr);
  RunToEnd();
  EXPECT_EQ(sim.registry.String(kSection, "ShowCmd"), "1");
}

TEST_F(LifecycleTest, ShowingTheAboutWindowKeepsThisRunsChoices) {
  sim.registry.SetString(kSection, "Startbuttonvisible1_Checked", "True");
  sim.registry.SetString(kSection, "lblIcon_FontColor", "255");
  Start();
  Form1->Startbuttonvisible1Click(nullptr);  // hidden in this run
  Form1->lblIcon->Font()->SetColor(0x00FF00);
  sim.journal.Clear();
  Form1->AboutNimbrel1Click(nullptr);
  EXPECT_FALSE(Form1->Startbuttonvisible1->Checked());
  EXPECT_EQ(Form1->lblIcon->Font()->Color(), 0x00FF00);
  EXPECT_FALSE(Visible(h.startButton));
  EXPECT_TRUE(sim.journal.Calls("RegOpenKeyExA").empty());
  Form1->Exit1Click(nullptr);
  RunToEnd();
  EXPECT_EQ(sim.registry.String(kSection, "Startbuttonvisible1_Checked"), "False");
  EXPECT_EQ(sim.registry.String(kSection, "lblIcon_FontColor"), "65280");
}

// ---- error boxes while the program ends ----

// A section that refuses every write: the save at the close query fails,
// and so does its retry at destruction. A WM_QUIT left in the queue would
// close either box before the user has read it.
TEST_F(LifecycleTest, EveryErrorBoxOfAFailingEndWaitsForTheUser) {
  for (bool endSession : {false, true}) {
    SCOPED_TRACE(endSession ? "end of session" : "Close");
    sim.registry.DeleteKeyTree(kKey);
    sim.journal.Fail("RegSetValueExA", "");
    const size_t before = sim.windows.MessageBoxes().size();
    Start();
    if (endSession) {
      const Hwnd form = Form1->Handle();
      EXPECT_EQ(sim.windows.SendMessageA(form, kWmQueryEndSession, 0, 0), 1);
      sim.windows.SendMessageA(form, kWmEndSession, 1, 0);
      app.reset();
    } else {
      Form1->Exit1Click(nullptr);
      RunToEnd();
    }
    const auto& boxes = sim.windows.MessageBoxes();
    ASSERT_EQ(boxes.size(), before + 2) << "the close's box, then the destruction's";
    for (size_t i = before; i < boxes.size(); ++i) {
      EXPECT_EQ(boxes[i].text, "Failed to set data for 'FormVersion'.");
      EXPECT_FALSE(boxes[i].closedByQuit) << "box " << i - before + 1 << " closed by itself";
    }
  }
}

// ---- the program failing abnormally ----

TEST_F(LifecycleTest, AnAbnormalEndShowsWhatWasHiddenRemovesTheIconAndWritesNothing) {
  sim.registry.SetString(kSection, "Startbuttonvisible1_Checked", "False");
  sim.registry.SetString(kSection, "TrayClockVisible1_Checked", "False");
  Start();
  Form1->Quicklaunchvisible1Click(nullptr);
  ASSERT_FALSE(Visible(h.startButton));
  ASSERT_FALSE(Visible(h.trayClock));
  ASSERT_FALSE(Visible(h.quickLaunch));
  ASSERT_EQ(sim.menus.TrayIcons().size(), 1u);
  ASSERT_EQ(sim.journal.Calls("SetCrashHandler").size(), 1u);
  const auto stored = StoredValues();
  sim.journal.Clear();

  sim.system.Crash();
  EXPECT_TRUE(Visible(h.startButton));
  EXPECT_TRUE(Visible(h.trayClock));
  EXPECT_TRUE(Visible(h.quickLaunch));
  EXPECT_TRUE(Visible(h.desktopView));
  EXPECT_TRUE(sim.menus.TrayIcons().empty());
  for (const auto& line : sim.journal.Texts()) EXPECT_NE(line.rfind("Reg", 0), 0u) << line;
  EXPECT_EQ(StoredValues(), stored);
  EXPECT_EQ(sim.windows.MessageBoxes().size(), 0u);

  // Once the program has ended normally nothing is left to undo.
  Form1->Exit1Click(nullptr);
  RunToEnd();
  sim.journal.Clear();
  sim.system.Crash();
  EXPECT_EQ(sim.journal.Texts(), std::vector<std::string>{"Crash()"});
}

// Each element alone, the whole taskbar too, which no menu item hides.
TEST_F(LifecycleTest, AnAbnormalEndShowsEachElementItHadHidden) {
  Start();
  const struct {
    const char* name;
    Hwnd window;
  } cases[] = {
      {"icons", h.desktopView},         {"start", h.startButton},
      {"switchbar", h.appSwitchBar},    {"quicklaunch", h.quickLaunch},
      {"clock", h.trayClock},           {"taskbar", h.taskBar},
      {"maintaskbar", h.taskBar},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const cmdline::Parsed parsed = cmdline::Parse({"--hide", c.name});
    ASSERT_TRUE(parsed.ok());
    Form1->RunCommands(parsed.commands);
    ASSERT_FALSE(Visible(c.window));
    sim.system.Crash();
    EXPECT_TRUE(Visible(c.window));
  }
  Form1->Exit1Click(nullptr);
  RunToEnd();
}

// ---- wrong-typed values of the placement and of the store ----

TEST_F(LifecycleTest, AWrongTypedPlacementOrStoreValueEndsTheLoadAndDecidesTheExitWrite) {
  struct Case {
    const char* name;
    bool propertiesLoaded;  // the stored check mark reached the menu
    bool exitWrites;
  } cases[] = {
      {"FormVersion", false, false},
      {"Flags", false, false},
      {"ShowCmd", false, false},
      {"PixelsPerInch", false, false},
      {"MinMaxPos(1024x768)", false, false},
      {"NormPos", false, false},
      {"ActiveControl", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim.registry.DeleteKeyTree(kKey);
    sim.registry.SetString(kSection, "Startbuttonvisible1_Checked", "False");
    sim.registry.SetDword(kSection, c.name, 1);
    const size_t boxes = sim.windows.MessageBoxes().size();
    Start();
    ASSERT_EQ(sim.windows.MessageBoxes().size(), boxes + 1);
    EXPECT_EQ(sim.windows.MessageBoxes().back().text,
              std::string("Invalid data type for '") + c.name + "'.");
    EXPECT_EQ(!Form1->Startbuttonvisible1->Checked(), c.propertiesLoaded);
    // The load ended creation: nothing reached the shell.
    EXPECT_TRUE(Visible(h.startButton));
    EXPECT_EQ(ShellShowWindowCalls(), 0);
    sim.journal.Clear();
    Form1->Exit1Click(nullptr);
    RunToEnd();
    EXPECT_EQ(!sim.journal.Calls("RegSetValueExA").empty(), c.exitWrites);
    EXPECT_EQ(sim.registry.Value(kSection, c.name)->type, kRegDword) << "the planted value stays";
  }
}

// ---- the order of the start ----

TEST_F(LifecycleTest, ThePlacementIsReadInItsOrderBeforeTheState) {
  sim.registry.SetString(kSection, "FormVersion", "0");
  Start();
  std::vector<std::string> names;
  for (const auto& c : sim.journal.Calls("RegQueryValueExA")) {
    if (c.find(", NULL)") == std::string::npos) continue;
    const size_t q = c.find('"');
    names.push_back(c.substr(q + 1, c.find('"', q + 1) - q - 1));
    if (names.back() == "ShowCmd") break;
  }
  EXPECT_EQ(names,
            (std::vector<std::string>{"FormVersion", "Flags", "MinMaxPos(1024x768)", "MinMaxPos",
                                      "NormPos(1024x768)", "NormPos", "PixelsPerInch", "ShowCmd"}));
}

TEST_F(LifecycleTest, CreationLoadsFirstThenHidesInItsOrderThenAppliesTheColours) {
  for (const char* name :
       {"Showdesktop1_Checked", "TrayClockVisible1_Checked", "Quicklaunchvisible1_Checked",
        "ApplicationSwitchbarvisible1_Checked", "Startbuttonvisible1_Checked"})
    sim.registry.SetString(kSection, name, "False");
  Start();
  // Each step as the journal shows it: the store's last read, the five
  // hides, the first list-view colour message. (Each hide also writes the
  // record of what is hidden, which reads nothing.)
  std::vector<std::string> steps;
  const std::string list = sim::Hex(shell.listView);
  for (const auto& line : sim.journal.Texts()) {
    if (line.rfind("RegQueryValueExA", 0) == 0) {
      if (steps.empty() || steps.back() != "load") steps.push_back("load");
    } else if (line.rfind("ShowWindow(", 0) == 0) {
      for (auto [name, w] : {std::pair{"desktop", h.desktopView},
                             {"clock", h.trayClock},
                             {"quick launch", h.quickLaunch},
                             {"switch bar", h.appSwitchBar},
                             {"start button", h.startButton}})
        if (line == "ShowWindow(" + sim::Hex(w) + ", 0)") steps.push_back(name);
    } else if (line.rfind("SendMessageA(" + list, 0) == 0) {
      if (steps.empty() || steps.back() != "colours") steps.push_back("colours");
    }
  }
  EXPECT_EQ(steps, (std::vector<std::string>{"load", "desktop", "start button", "switch bar",
                                             "quick launch", "clock", "colours"}));
}

}  // namespace
