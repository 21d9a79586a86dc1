// The hidden taskbar's room: the shell's auto-hide state switched on while
// the taskbar is hidden, so the windows get its strip, and put back exactly
// as the user had it on every way a run ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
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
// The simulated monitor and what its taskbar leaves of it.
const std::string kScreen = sim::RectText(Rect{0, 0, 1024, 768});
const std::string kBelowTheStrip = sim::RectText(Rect{0, 0, 1024, 738});

std::string SetState(Hwnd taskBar, DWord state) {
  return "SHAppBarMessage(ABM_SETSTATE, " + sim::Hex(taskBar) + ", " + sim::Hex(state) + ")";
}
const char kGetState[] = "SHAppBarMessage(ABM_GETSTATE, 0x0, 0x0)";

// The states a user may have: Windows 7 and later always on top, with or
// without auto-hide; XP's taskbar may be neither.
struct UserState {
  const char* what;
  DWord state;
};
const UserState kUserStates[] = {
    {"on top (Windows 7 and later)", kAbsAlwaysOnTop},
    {"auto-hide chosen by the user", kAbsAlwaysOnTop | kAbsAutoHide},
    {"neither (XP)", 0},
    {"auto-hide, not on top (XP)", kAbsAutoHide},
};

class TaskbarRoomTest : public support::ProgramTest {
 protected:
  // Ended from outside: nothing of the program runs any more.
  void Kill() {
    app.reset();
    form = nullptr;
  }
  std::vector<std::string> AppBarCalls() { return sim.journal.Calls("SHAppBarMessage"); }
  bool Visible(Hwnd h) { return sim.windows.WindowOf(h).visible; }
  std::string WorkArea() { return sim::RectText(sim.system.WorkArea()); }
  bool RoomGiven() { return WorkArea() == kScreen; }

  sim::ClassicShell shell = sim.windows.AddClassicShell();
};

TEST_F(TaskbarRoomTest, TheStateIsReadBeforeTheFirstChangeAndPutBackExactly) {
  for (const UserState& user : kUserStates) {
    SCOPED_TRACE(user.what);
    sim.system.appBarState = user.state;
    const std::string before = WorkArea();
    Start();
    sim.journal.Clear();
    Command({"--hide", "taskbar"});
    EXPECT_FALSE(Visible(shell.trayWnd));
    EXPECT_TRUE(RoomGiven());
    EXPECT_EQ(sim.system.appBarState, user.state | kAbsAutoHide);
    // The user's own auto-hide frees the strip already: nothing is set.
    const bool userHadAutoHide = user.state & kAbsAutoHide;
    std::vector<std::string> wanted = {kGetState};
    if (!userHadAutoHide) wanted.push_back(SetState(shell.trayWnd, user.state | kAbsAutoHide));
    EXPECT_EQ(AppBarCalls(), wanted);

    sim.journal.Clear();
    Command({"--show", "taskbar"});
    EXPECT_TRUE(Visible(shell.trayWnd));
    EXPECT_EQ(sim.system.appBarState, user.state);
    EXPECT_EQ(WorkArea(), before);
    EXPECT_EQ(AppBarCalls(), userHadAutoHide ? std::vector<std::string>{}
                                             : std::vector<std::string>{SetState(shell.trayWnd,
                                                                                 user.state)});
    // Hidden again later, the state is read again: the user may have changed it.
    sim.system.appBarState = user.state ^ kAbsAlwaysOnTop;
    Command({"--toggle", "taskbar"});
    Command({"--toggle", "taskbar"});
    EXPECT_EQ(sim.system.appBarState, user.state ^ kAbsAlwaysOnTop);
    sim.system.appBarState = user.state;
    Close();
  }
}

// However the run ends with the taskbar hidden, the user gets the taskbar,
// its strip and their own state back; the crash undo writes no registry.
TEST_F(TaskbarRoomTest, EveryWayARunEndsWithTheTaskbarHiddenGivesTheStateBack) {
  struct Ending {
    const char* what;
    std::function<void(DWord user)> end;
  };
  const Ending endings[] = {
      {"close", [this](DWord) { Close(); }},
      {"log off",
       [this](DWord) {
         const Hwnd window = form->Handle();
         EXPECT_EQ(sim.windows.SendMessageA(window, kWmQueryEndSession, 0, 0), 1);
         sim.windows.SendMessageA(window, kWmEndSession, 1, 0);
         Kill();  // the session ends: the process goes
       }},
      {"crash",
       [this](DWord) {
         sim.journal.Clear();
         vcl::crash::RunUndos();
         for (const auto& line : sim.journal.Texts())
           EXPECT_NE(line.rfind("Reg", 0), 0u) << line;
         Kill();
       }},
      {"killed, then started again",
       [this](DWord user) {
         Kill();
         // Left behind until the next start, which puts the state back first,
         // before it shows anything or reads the state for itself.
         EXPECT_TRUE(RoomGiven());
         sim.journal.Clear();
         Start();
         const std::string showTaskbar = "ShowWindow(" + sim::Hex(shell.trayWnd) + ", 5)";
         const auto lines = sim.journal.Texts();
         const auto first = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
           return l.rfind("SHAppBarMessage", 0) == 0 || l == showTaskbar;
         });
         ASSERT_NE(first, lines.end());
         // A state with the user's own auto-hide was never changed.
         const bool changed = !(user & kAbsAutoHide);
         EXPECT_EQ(*first, changed ? kGetState : showTaskbar);
         std::vector<std::string> wanted;
         if (changed) wanted = {kGetState, SetState(shell.trayWnd, user)};
         EXPECT_EQ(AppBarCalls(), wanted);
         EXPECT_FALSE(sim.registry.KeyExists(kRecord));
         Close();
       }},
  };
  for (const UserState& user : kUserStates) {
    for (const Ending& ending : endings) {
      SCOPED_TRACE(std::string(user.what) + ", " + ending.what);
      sim.system.appBarState = user.state;
      // Each case a logon session of its own: a crashed run's record stays
      // for the next start of the same session.
      sim.registry.DeleteKeyTree(kRecord);
      Start();
      Command({"--hide", "taskbar"});
      ASSERT_TRUE(RoomGiven());
      ending.end(user.state);
      EXPECT_TRUE(Visible(shell.trayWnd));
      EXPECT_EQ(sim.system.appBarState, user.state);
      EXPECT_EQ(RoomGiven(), (user.state & kAbsAutoHide) != 0);
    }
  }
}

// The session went on after all, the shell came back new, or it switched
// auto-hide off: the taskbar is hidden again with its room, and the close
// still gives back the state from before the first change.
TEST_F(TaskbarRoomTest, ACancelledLogOffARestartAndASettingKeepTheRoomGiven) {
  sim.system.appBarState = kAbsAlwaysOnTop;
  Start();
  Command({"--hide", "taskbar"});

  const Hwnd window = form->Handle();
  EXPECT_EQ(sim.windows.SendMessageA(window, kWmQueryEndSession, 0, 0), 1);
  EXPECT_TRUE(Visible(shell.trayWnd));
  EXPECT_EQ(sim.system.appBarState, kAbsAlwaysOnTop);
  sim.windows.SendMessageA(window, kWmEndSession, 0, 0);
  EXPECT_FALSE(Visible(shell.trayWnd));
  EXPECT_TRUE(RoomGiven());

  // A new shell that comes up with auto-hide off.
  for (Hwnd h : {shell.progman, shell.trayWnd}) sim.windows.RemoveWindow(h);
  sim.menus.TakeTrayIconsAway();
  shell = sim.windows.AddClassicShell();
  sim.system.appBarState = kAbsAlwaysOnTop;
  sim.journal.Clear();
  sim.windows.Broadcast(sim.windows.RegisteredMessage("TaskbarCreated"), 0, 0);
  sim.windows.PumpMessages();
  EXPECT_FALSE(Visible(shell.trayWnd));
  EXPECT_TRUE(RoomGiven());
  EXPECT_EQ(AppBarCalls(),
            (std::vector<std::string>{kGetState, SetState(shell.trayWnd, kAbsAlwaysOnTop |
                                                                             kAbsAutoHide)}));

  // Someone switches it off; the setting change the shell sends is heard.
  sim.system.appBarState = kAbsAlwaysOnTop;
  sim.windows.Broadcast(kWmSettingChange, 0, 0);
  sim.windows.PumpMessages();
  EXPECT_TRUE(RoomGiven());

  // The shell shows the taskbar (the mouse at the edge): hidden at once, the
  // state left as it is.
  sim.journal.Clear();
  sim.windows.WindowOf(shell.trayWnd).visible = true;
  sim.windows.RaiseWinEvent(kEventObjectShow, shell.trayWnd);
  sim.windows.PumpMessages();
  EXPECT_FALSE(Visible(shell.trayWnd));
  for (const auto& call : AppBarCalls()) EXPECT_EQ(call, kGetState);

  Close();
  EXPECT_TRUE(Visible(shell.trayWnd));
  EXPECT_EQ(sim.system.appBarState, kAbsAlwaysOnTop);
  EXPECT_EQ(WorkArea(), kBelowTheStrip);
}

TEST_F(TaskbarRoomTest, ARunThatNeverHidesTheTaskbarNeverTouchesTheState) {
  Start();
  Command({"--hide", "start,clock,icons,quicklaunch,switchbar"});
  sim.windows.Broadcast(kWmSettingChange, 0, 0);
  sim.windows.PumpMessages();
  Command({"--show", "start"});
  Kill();
  Start();  // after a killed run that hid other parts
  const Hwnd window = form->Handle();
  EXPECT_EQ(sim.windows.SendMessageA(window, kWmQueryEndSession, 0, 0), 1);
  sim.windows.SendMessageA(window, kWmEndSession, 0, 0);
  Close();
  EXPECT_EQ(AppBarCalls(), std::vector<std::string>{});
  EXPECT_EQ(WorkArea(), kBelowTheStrip);
}

// The record carries the state so a killed run can be undone; a failure to
// write it costs that only, not the room.
TEST_F(TaskbarRoomTest, TheRecordCarriesTheStateToPutBack) {
  sim.system.appBarState = kAbsAlwaysOnTop;
  Start();
  Command({"--hide", "taskbar"});
  const auto value = sim.registry.Value(kRecord, "taskbar state");
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(value->type, kRegDword);
  EXPECT_EQ(value->data, std::string("\x02\0\0\0", 4));
  Command({"--show", "taskbar"});
  EXPECT_FALSE(sim.registry.KeyExists(kRecord));

  // A record that cannot be written: the room is still given and put back.
  sim.journal.Fail("RegCreateKeyExA", "hidden now");
  Command({"--hide", "taskbar"});
  EXPECT_TRUE(RoomGiven());
  EXPECT_FALSE(sim.registry.KeyExists(kRecord));
  Close();
  EXPECT_EQ(sim.system.appBarState, kAbsAlwaysOnTop);
}

// ---- per monitor ----

// The lines of --status about the taskbars, in their order.
std::string TaskbarStatus(TForm1* form) {
  std::string lines;
  for (const std::string& line : {std::string("taskbar="), std::string("maintaskbar="),
                                  std::string("othertaskbars=")}) {
    const std::string all = cmdline::FormatStatus(form->CurrentStatus());
    const auto at = all.find("\n" + line);
    lines += all.substr(at + 1, all.find('\n', at + 1) - at);
  }
  return lines;
}

// With a second monitor: each name hides its own taskbars and leaves the
// others; the room is given only while every taskbar is hidden, since
// auto-hide is one setting for all of them and the taskbar the user keeps
// must not slide away.
TEST_F(TaskbarRoomTest, EachNameHidesItsOwnTaskbarsAndTheRoomGoesOnlyWithAllOfThem) {
  const layouts::Secondary second = layouts::AddSecondary(sim);
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, const char*>> commands;
    bool mainShown, secondShown, roomGiven;
    const char* status;
  };
  const Case cases[] = {
      {"the other monitors' only", {{"--hide", "othertaskbars"}}, true, false, false,
       "taskbar=shown\nmaintaskbar=shown\nothertaskbars=hidden\n"},
      {"the main monitor's only", {{"--hide", "maintaskbar"}}, false, true, false,
       "taskbar=shown\nmaintaskbar=hidden\nothertaskbars=shown\n"},
      {"both, one after the other",
       {{"--hide", "maintaskbar"}, {"--hide", "othertaskbars"}}, false, false, true,
       "taskbar=hidden\nmaintaskbar=hidden\nothertaskbars=hidden\n"},
      {"all, then the main one shown", {{"--hide", "taskbar"}, {"--show", "maintaskbar"}}, true,
       false, false, "taskbar=shown\nmaintaskbar=shown\nothertaskbars=hidden\n"},
      {"the main one, then the whole shown", {{"--hide", "maintaskbar"}, {"--show", "taskbar"}},
       true, true, false, "taskbar=shown\nmaintaskbar=shown\nothertaskbars=shown\n"},
      {"the main one, then the whole hidden", {{"--hide", "maintaskbar"}, {"--hide", "taskbar"}},
       false, false, true, "taskbar=hidden\nmaintaskbar=hidden\nothertaskbars=hidden\n"},
      {"all, then the others toggled back",
       {{"--hide", "taskbar"}, {"--toggle", "othertaskbars"}}, false, true, false,
       "taskbar=shown\nmaintaskbar=hidden\nothertaskbars=shown\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim.system.appBarState = kAbsAlwaysOnTop;
    Start();
    for (const auto& [verb, names] : c.commands) Command({verb, names});
    EXPECT_EQ(Visible(shell.trayWnd), c.mainShown);
    EXPECT_EQ(Visible(second.bar), c.secondShown);
    EXPECT_EQ(RoomGiven(), c.roomGiven);
    EXPECT_EQ(sim.system.appBarState, c.roomGiven ? kAbsAlwaysOnTop | kAbsAutoHide
                                                  : kAbsAlwaysOnTop);
    EXPECT_EQ(TaskbarStatus(form), c.status);
    // The shell shows them again: only the hidden ones are hidden again.
    for (Hwnd bar : {shell.trayWnd, second.bar}) {
      sim.windows.WindowOf(bar).visible = true;
      sim.windows.RaiseWinEvent(kEventObjectShow, bar);
    }
    sim.windows.PumpMessages();
    EXPECT_EQ(Visible(shell.trayWnd), c.mainShown);
    EXPECT_EQ(Visible(second.bar), c.secondShown);
    Close();
    EXPECT_TRUE(Visible(shell.trayWnd));
    EXPECT_TRUE(Visible(second.bar));
    EXPECT_EQ(sim.system.appBarState, kAbsAlwaysOnTop);
  }
}

// One monitor: its taskbar is every taskbar, so hiding it gives the room; a
// monitor plugged in then gets its taskbar with the user's own state.
TEST_F(TaskbarRoomTest, TheMainTaskbarAloneGivesTheRoomUntilAnotherMonitorComes) {
  sim.system.appBarState = kAbsAlwaysOnTop;
  Start();
  Command({"--hide", "maintaskbar"});
  EXPECT_FALSE(Visible(shell.trayWnd));
  EXPECT_TRUE(RoomGiven());
  const layouts::Secondary second = layouts::AddSecondary(sim);
  sim.windows.Broadcast(kWmSettingChange, 0, 0);
  sim.windows.PumpMessages();
  EXPECT_TRUE(Visible(second.bar));
  EXPECT_FALSE(Visible(shell.trayWnd));
  EXPECT_EQ(sim.system.appBarState, kAbsAlwaysOnTop);
  // It goes again: the room comes back.
  sim.windows.RemoveWindow(second.bar);
  sim.windows.Broadcast(kWmSettingChange, 0, 0);
  sim.windows.PumpMessages();
  EXPECT_TRUE(RoomGiven());
  Close();
  EXPECT_EQ(sim.system.appBarState, kAbsAlwaysOnTop);
  EXPECT_TRUE(Visible(shell.trayWnd));
}

}  // namespace
