// The record of what the running program has hidden: kept in a volatile key
// while it runs, so that a run ended from outside (End task, a debugger, an
// installer) leaves nothing hidden past the next start, and nothing that
// someone else hid is forced into sight.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Startup.h"
#include "app/Unit1.h"
#include "autostart/ostrelinAutostart.h"
#include "components/application.h"
#include "components/crashguard.h"
#include "desktop/NewDesktop.h"
#include "platform/sim/sim_windows.h"
#include "shell_layouts.h"
#include "tests/support/program_test.h"
#include "tests/support/sim_test.h"

using namespace win;

namespace {

// The simulated process runs in session 1.
const char kRecord[] = "HKCU\\Software\\Quillaro\\Nimbrel! 2000 hidden now (session 1)";
const char kOtherSessionsRecord[] =
    "HKCU\\Software\\Quillaro\\Nimbrel! 2000 hidden now (session 2)";
const char kOlderRecord[] = "HKCU\\Software\\Quillaro\\Nimbrel! 2000 hidden now";
const char kQuillaro[] = "HKCU\\Software\\Quillaro";
const char kSection[] = "HKCU\\Software\\Quillaro\\Nimbrel! 2000";

using Names = std::vector<std::string>;

class HiddenRecordTest : public support::ProgramTest {
 protected:
  // Not the fixture's own: the settings are kept as the start found them (a
  // kill puts them back), and nothing is pumped before the test looks.
  void Start() {
    stored.clear();
    for (const auto& name : sim.registry.ValueNames(kSection))
      stored.emplace_back(name, *sim.registry.Value(kSection, name));
    app = std::make_unique<vcl::TApplication>();
    StartProgram(*app);
    form = Form1;
  }
  // Ended from outside: no close query, nothing shown again, nothing saved.
  // (The program's own end would save the settings as it goes; a killed one
  // never gets there.)
  void Kill() {
    app.reset();
    form = nullptr;
    sim.registry.DeleteKeyTree(kSection);
    sim.registry.CreateKey(kSection);
    for (const auto& [name, value] : stored)
      sim.registry.SetValue(kSection, name, value.type, value.data);
  }
  // The ShowWindow calls on the shell's windows, in their order.
  std::vector<std::string> ShellShows() {
    std::vector<std::string> shows;
    for (const auto& call : sim.journal.Calls("ShowWindow"))
      for (Hwnd h :
           {shell.defView, shell.trayWnd, shell.startButton, shell.clock, shell.quickLaunch,
            shell.tabs, shell.trayIcons, second.bar, second.start, second.tasks, second.clock})
        if (call.rfind("ShowWindow(" + sim::Hex(h) + ",", 0) == 0) shows.push_back(call);
    return shows;
  }
  bool Visible(Hwnd h) { return sim.windows.WindowOf(h).visible; }
  Names Recorded() { return sim.registry.ValueNames(kRecord); }
  std::vector<std::string> RegistryCalls() {
    std::vector<std::string> calls;
    for (const auto& line : sim.journal.Texts())
      if (line.rfind("Reg", 0) == 0) calls.push_back(line);
    return calls;
  }

  sim::ClassicShell shell = sim.windows.AddClassicShell();
  layouts::Secondary second = layouts::AddSecondary(sim);
  std::vector<std::pair<std::string, sim::RegValue>> stored;  // the settings at the start
};

TEST_F(HiddenRecordTest, EachElementHiddenIsRecordedByItsCommandLineNameAndClearedWhenShown) {
  Start();
  for (const TShellElementRow& row : kShellElements) {
    const std::string name = row.name;
    SCOPED_TRACE(name);
    Command({"--hide", name});
    // The whole taskbar is its two parts, each recorded, and it carries the
    // appbar state to put back (the room is given only while every taskbar
    // is hidden: this shell has a second one).
    const Names recorded = name == std::string("taskbar")
                               ? Names{"maintaskbar", "othertaskbars", name, "taskbar state"}
                               : Names{name};
    EXPECT_EQ(Recorded(), recorded);
    EXPECT_EQ(sim.registry.String(kRecord, name), "hidden");
    // Gone with the logon session; the settings' parent stays a stored key.
    EXPECT_TRUE(sim.registry.IsVolatile(kRecord));
    EXPECT_FALSE(sim.registry.IsVolatile(kQuillaro));
    Command({"--show", name});
    EXPECT_FALSE(sim.registry.KeyExists(kRecord));
  }
  // The menu records too, and only what is hidden now.
  form->Startbuttonvisible1Click(nullptr);
  form->TrayClockVisible1Click(nullptr);
  Command({"--hide", "taskbar"});
  EXPECT_EQ(Recorded(), (Names{"clock", "maintaskbar", "othertaskbars", "start", "taskbar",
                               "taskbar state"}));
  form->TrayClockVisible1Click(nullptr);
  EXPECT_EQ(Recorded(),
            (Names{"maintaskbar", "othertaskbars", "start", "taskbar", "taskbar state"}));
  // Nothing of it went into the stored settings, which only a close writes.
  EXPECT_TRUE(sim.registry.ValueNames(kSection).empty());
  Close();
  EXPECT_FALSE(sim.registry.KeyExists(kRecord));
  EXPECT_EQ(sim.registry.SubkeyNames(kQuillaro), Names{"Nimbrel! 2000"});
}

// An element without a check mark is only the command line's: every way the
// program ends or is interrupted still brings it back, a session that goes
// on hides it again, and nothing of it is stored.
TEST_F(HiddenRecordTest, AnElementWithoutACheckMarkComesBackHoweverTheRunEnds) {
  const struct {
    const char* name;
    Hwnd window;
  } cases[] = {{"taskbar", shell.trayWnd}, {"tray", shell.trayIcons}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim.registry.DeleteKeyTree(kSection);
    Start();
    ASSERT_EQ(form->ItemOf(ElementNamed(c.name)->element), nullptr);
    Command({"--hide", c.name});
    EXPECT_FALSE(Visible(c.window));
    EXPECT_TRUE(Visible(shell.clock));
    EXPECT_NE(cmdline::FormatStatus(form->CurrentStatus()).find(std::string(c.name) + "=hidden\n"),
              std::string::npos);
    const Names recorded = Recorded();
    EXPECT_NE(std::find(recorded.begin(), recorded.end(), c.name), recorded.end());
    // The shell shows it again and says so.
    sim.windows.WindowOf(c.window).visible = true;
    form->ShellWatch1ShellChanged(nullptr);
    EXPECT_FALSE(Visible(c.window)) << "hidden again";
    // A log off that another program cancels.
    const Hwnd main = form->Handle();
    EXPECT_EQ(sim.windows.SendMessageA(main, kWmQueryEndSession, 0, 0), 1);
    EXPECT_TRUE(Visible(c.window)) << "shown for the end of the session";
    sim.windows.SendMessageA(main, kWmEndSession, 0, 0);
    EXPECT_FALSE(Visible(c.window)) << "hidden again as the session goes on";
    // A failing program.
    vcl::crash::RunUndos();
    EXPECT_TRUE(Visible(c.window)) << "shown by the crash undo";
    // A killed run: the next start shows it.
    Kill();
    sim.windows.WindowOf(c.window).visible = false;
    Start();
    EXPECT_TRUE(Visible(c.window)) << "shown by the next start after a killed run";
    EXPECT_FALSE(sim.registry.KeyExists(kRecord));
    // The close shows it, and stores nothing for it.
    Command({"--hide", c.name});
    Close();
    EXPECT_TRUE(Visible(c.window)) << "shown at the close";
    for (const auto& value : sim.registry.ValueNames(kSection))
      EXPECT_EQ(value.find(ElementNamed(c.name)->property), std::string::npos) << value;
    Start();
    EXPECT_TRUE(Visible(c.window)) << "not hidden by the next start";
    Close();
  }
}

TEST_F(HiddenRecordTest, AStartAfterAKilledRunShowsExactlyWhatItHadHiddenBeforeTheStoredSettings) {
  // The last proper close stored the clock as hidden.
  sim.registry.SetString(kSection, "TrayClockVisible1_Checked", "False");
  Start();
  Command({"--hide", "start,taskbar"});
  ASSERT_EQ(Recorded(), (Names{"clock", "maintaskbar", "othertaskbars", "start", "taskbar",
                               "taskbar state"}));
  Kill();
  for (Hwnd h :
       {shell.startButton, shell.clock, shell.trayWnd, second.bar, second.start, second.clock})
    ASSERT_FALSE(Visible(h));
  // Another tool hides the quick launch bar and the second taskbar's tasks.
  sim.windows.WindowOf(shell.quickLaunch).visible = false;
  sim.windows.WindowOf(second.tasks).visible = false;
  sim.journal.Clear();
  Start();
  for (Hwnd h : {shell.startButton, shell.trayWnd, second.bar, second.start})
    EXPECT_TRUE(Visible(h)) << sim::Hex(h);
  EXPECT_FALSE(Visible(shell.quickLaunch));
  EXPECT_FALSE(Visible(second.tasks));
  // The clock came back, then the stored settings hid it again: recorded by
  // this run, the others dropped with the old record.
  const auto shows = ShellShows();
  auto at = [&](Hwnd h, int cmd) {
    return std::find(shows.begin(), shows.end(),
                     "ShowWindow(" + sim::Hex(h) + ", " + std::to_string(cmd) + ")") -
           shows.begin();
  };
  ASSERT_LT(at(shell.clock, 5), static_cast<long>(shows.size()));
  EXPECT_LT(at(shell.clock, 5), at(shell.clock, 0));
  EXPECT_LT(at(second.clock, 5), at(second.clock, 0));
  EXPECT_FALSE(Visible(shell.clock));
  EXPECT_EQ(Recorded(), Names{"clock"});
  for (Hwnd untouched : {shell.quickLaunch, second.tasks, shell.defView, shell.tabs})
    for (int cmd : {0, 5}) EXPECT_EQ(at(untouched, cmd), static_cast<long>(shows.size()));
  // Once shown by this run, nothing is left to show at the next start.
  Close();
  sim.journal.Clear();
  Start();
  EXPECT_FALSE(Visible(shell.clock));  // stored as hidden at the close
  EXPECT_EQ(Recorded(), Names{"clock"});
}

// One copy runs per session, and the user may have two (a console and a
// remote one): each keeps its own record, named by its session, and a start
// looks at its own only. An earlier version's record (one per user) is taken
// as this session's; where the session cannot be told, that name is the one.
TEST_F(HiddenRecordTest, EachSessionKeepsItsOwnRecord) {
  const struct {
    const char* what;
    const char* leftBefore;  // the record a killed run left
    bool sessionKnown;
    bool shownAtStart;
    const char* recordNow;  // where this run records
  } cases[] = {
      {"another session's record", kOtherSessionsRecord, true, false, kRecord},
      {"this session's record", kRecord, true, true, kRecord},
      {"an earlier version's record", kOlderRecord, true, true, kRecord},
      {"the session cannot be told", kOlderRecord, false, true, kOlderRecord},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sim.system.sessionId = c.sessionKnown ? std::optional<DWord>(1) : std::nullopt;
    sim.registry.SetString(c.leftBefore, "start", "hidden");
    sim.windows.WindowOf(shell.startButton).visible = false;
    Start();
    EXPECT_EQ(Visible(shell.startButton), c.shownAtStart);
    EXPECT_EQ(sim.registry.KeyExists(c.leftBefore), !c.shownAtStart) << "dropped once taken";
    Command({"--hide", "clock"});
    EXPECT_EQ(sim.registry.ValueNames(c.recordNow), Names{"clock"});
    Close();
    EXPECT_FALSE(sim.registry.KeyExists(c.recordNow));
    sim.registry.DeleteKeyTree(c.leftBefore);
    sim.windows.WindowOf(shell.startButton).visible = true;
    sim.registry.DeleteKeyTree(kSection);
  }
}

// Each element alone: what a killed run hid is in sight again after the
// next start, on every taskbar, and the record is gone.
TEST_F(HiddenRecordTest, AStartAfterAKilledRunShowsEachElementItHadHidden) {
  const struct {
    const char* name;
    std::vector<Hwnd> windows;
  } cases[] = {
      {"icons", {shell.defView}},
      {"start", {shell.startButton, second.start}},
      {"switchbar", {shell.tabs, second.tasks}},
      {"quicklaunch", {shell.quickLaunch}},
      {"clock", {shell.clock, second.clock}},
      {"taskbar", {shell.trayWnd, second.bar}},
      {"maintaskbar", {shell.trayWnd}},
      {"othertaskbars", {second.bar}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    Command({"--hide", c.name});
    for (Hwnd h : c.windows) ASSERT_FALSE(Visible(h)) << sim::Hex(h);
    const Names recorded = Recorded();
    ASSERT_NE(std::find(recorded.begin(), recorded.end(), c.name), recorded.end());
    Kill();
    Start();
    for (Hwnd h : c.windows) EXPECT_TRUE(Visible(h)) << sim::Hex(h);
    EXPECT_FALSE(sim.registry.KeyExists(kRecord));
    Close();
  }
}

TEST_F(HiddenRecordTest, AStartWithNoRecordShowsNothingHiddenBySomeoneElse) {
  for (Hwnd h : {shell.startButton, shell.trayWnd, second.bar})
    sim.windows.WindowOf(h).visible = false;
  Start();
  EXPECT_EQ(ShellShows(), std::vector<std::string>{});
  for (Hwnd h : {shell.startButton, shell.trayWnd, second.bar}) EXPECT_FALSE(Visible(h));
}

// What --show is asked for comes back on every taskbar, whoever hid it and
// whatever the flags say; nothing is recorded for it.
TEST_F(HiddenRecordTest, ShowByNameReachesEveryTaskbar) {
  Start();
  for (Hwnd h : {shell.startButton, second.start, second.bar, shell.trayWnd})
    sim.windows.WindowOf(h).visible = false;
  Command({"--show", "start,taskbar"});
  for (Hwnd h : {shell.startButton, second.start, second.bar, shell.trayWnd})
    EXPECT_TRUE(Visible(h)) << sim::Hex(h);
  EXPECT_FALSE(sim.registry.KeyExists(kRecord));
}

TEST_F(HiddenRecordTest, ARecordIsTheProgramsOwnAndEndsWithTheLogonSession) {
  {
    // A desktop component of any other maker keeps no record.
    TNewDesktop md(nullptr);
    md.SetShowStartButton(false);
    md.SetShowTrayClock(true);
    EXPECT_TRUE(RegistryCalls().empty());
    md.SetShowStartButton(true);
  }
  Start();
  Command({"--hide", "start"});
  Kill();
  sim.registry.EndLogonSession();
  EXPECT_FALSE(sim.registry.KeyExists(kRecord));
  EXPECT_TRUE(sim.registry.KeyExists(kSection));
}

TEST_F(HiddenRecordTest, WithNoSettingsKeyYetTheRecordLeavesItsParentStored) {
  // No store ran yet: the record makes Software\Quillaro on its own.
  TNewDesktop md(nullptr);
  md.KeepHiddenRecord();
  md.SetShowTrayClock(false);
  EXPECT_EQ(sim.registry.ValueNames(kRecord), Names{"clock"});
  EXPECT_FALSE(sim.registry.IsVolatile(kQuillaro));
  // So the settings key can still be made below it.
  HKey key = 0;
  EXPECT_EQ(sim.registry.RegCreateKeyExA(kHkeyCurrentUser, "Software\\Quillaro\\Nimbrel! 2000",
                                         kRegOptionNonVolatile, kKeyAllAccess, &key, nullptr),
            kErrorSuccess);
  sim.registry.RegCloseKey(key);
  md.SetShowTrayClock(true);
  EXPECT_FALSE(sim.registry.KeyExists(kRecord));
}

TEST(HiddenRecord, ARecordThatCannotBeWrittenNeitherRaisesNorShowsABox) {
  // The record's calls name its key or one of its values; the settings'
  // calls do neither.
  const struct {
    const char* call;
    const char* contains;
  } cases[] = {
      {"RegCreateKeyExA", "hidden now"}, {"RegOpenKeyExA", "hidden now"},
      {"RegDeleteKeyA", "hidden now"},   {"RegSetValueExA", "\"start\""},
      {"RegDeleteValueA", "\"clock\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    support::ScopedSim sim;
    const auto shell = sim.windows.AddClassicShell();
    TOstrelinAutostart::ResetFirstUpdate();
    auto app = std::make_unique<vcl::TApplication>();
    StartProgram(*app);
    sim.journal.Fail(c.call, c.contains);
    EXPECT_NO_THROW(Form1->Startbuttonvisible1Click(nullptr));
    EXPECT_FALSE(sim.windows.WindowOf(shell.startButton).visible);
    const auto commands = cmdline::Parse({"--hide", "clock", "--show", "clock"}).commands;
    EXPECT_NO_THROW(Form1->RunCommands(commands));
    EXPECT_NO_THROW(Form1->Startbuttonvisible1Click(nullptr));
    EXPECT_TRUE(sim.windows.WindowOf(shell.startButton).visible);
    EXPECT_FALSE(sim.journal.Calls(c.call).empty());
    EXPECT_TRUE(sim.windows.MessageBoxes().empty());
    Form1->Exit1Click(nullptr);
    app->Run();
    app.reset();
    EXPECT_TRUE(sim.windows.MessageBoxes().empty());
  }
}

TEST_F(HiddenRecordTest, AFailingProgramShowsWhatItHidButWritesNoRegistry) {
  Start();
  Command({"--hide", "start,clock"});
  sim.journal.Clear();
  vcl::crash::RunUndos();
  EXPECT_TRUE(Visible(shell.startButton));
  EXPECT_TRUE(Visible(shell.clock));
  EXPECT_EQ(RegistryCalls(), std::vector<std::string>{});
  // The next start shows the two again, which changes nothing.
  Kill();
  Start();
  EXPECT_TRUE(Visible(shell.startButton));
  EXPECT_FALSE(sim.registry.KeyExists(kRecord));
}

}  // namespace
