// The clean screen in the running program on the simulated classic shell:
// the options handed over and stored in their subkey, the parts in sight
// going while the user is away and coming back at the first input without a
// check mark, a stored flag or a status line changing, the record of what
// is hidden, every way of ending, stored values that are bad, and the
// double click on the desktop acting as "Show desktop".
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/IdleHide.h"
#include "desktop/NewDesktop.h"
#include "platform/sim/sim_windows.h"
#include "shell_layouts.h"
#include "tests/support/program_test.h"
#include "tests/support/running_program.h"

namespace {

using win::DWord;
using win::Hwnd;
using win::Point;

const char kSection[] = "HKCU\\Software\\Quillaro\\Nimbrel! 2000";
const char kClean[] = "HKCU\\Software\\Quillaro\\Nimbrel! 2000\\Clean screen";
const char kRecord[] = "HKCU\\Software\\Quillaro\\Nimbrel! 2000 hidden now (session 1)";

using Names = std::vector<std::string>;

// The running program on a desktop whose windows lie where a click can
// find them.
struct World : support::RunningProgram {
  explicit World(const std::function<void(sim::SimWindows&)>& before = nullptr)
      : RunningProgram(before) {
    sim.input.Place(shell.progman, win::Rect{0, 0, 1024, 768});
    sim.input.Place(shell.defView, win::Rect{0, 0, 1024, 740});
    sim.input.Place(shell.listView, win::Rect{0, 0, 1024, 740});
    sim.input.listViewItems[shell.listView] = {win::Rect{20, 2, 70, 70}};
  }

  std::string Status() {
    EXPECT_EQ(Send({"--status"}), cmdline::kAnswerDone);
    return answer;
  }
  bool StatusHas(const std::string& line) {
    const std::string status = "\n" + Status();
    return status.find("\n" + line + "\n") != std::string::npos;
  }
  DWord IdleTimer() {
    const auto timers = sim.windows.Timers();
    const auto it = timers.find({form->IdleHide1->WindowHandle(), TIdleHide::kTimer});
    return it == timers.end() ? 0 : it->second;
  }
  // The user has been away for the whole time: the count's timer comes.
  void Away() { support::AwayForTheIdleTime(sim, *form); }
  void User(DWord message, Point at) {
    sim.input.UserInput(message, at);
    sim.windows.PumpMessages();
  }
  void DoubleClick(Point at) {
    sim.input.tick += 1000;
    sim.input.UserInput(win::kWmLButtonDown, at);
    sim.input.tick += 100;
    sim.input.UserInput(win::kWmLButtonDown, at);
    sim.windows.PumpMessages();
  }
  bool Visible(Hwnd h) { return sim.windows.WindowOf(h).visible; }
  Names Recorded() {
    Names names = sim.registry.ValueNames(kRecord);
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST(CleanScreen, BothOffTheProgramHoldsNoTimerHookOrSubkeyForThem) {
  World w;
  EXPECT_EQ(w.sim.input.OpenHookCount(), 0);
  EXPECT_EQ(w.IdleTimer(), 0u);
  EXPECT_FALSE(w.sim.windows.SessionNotificationsTo(w.form->IdleHide1->WindowHandle()));
  EXPECT_TRUE(w.StatusHas("idle-hide=off"));
  EXPECT_TRUE(w.StatusHas("desktop-double-click=off"));
  EXPECT_TRUE(w.StatusHas("idle-hidden=none"));
  EXPECT_FALSE(w.sim.registry.KeyExists(kClean)) << "made only once an option is set";

  // Set, the option is stored in its subkey and nowhere else.
  EXPECT_EQ(w.Send({"--desktop-double-click", "off"}), cmdline::kAnswerDone);
  EXPECT_EQ(w.sim.registry.ValueNames(kClean), Names{"DesktopDoubleClick"});
  EXPECT_EQ(w.sim.registry.String(kClean, "DesktopDoubleClick"), "off");
  EXPECT_TRUE(w.sim.registry.ValueNames(kSection).empty()) << "the settings wait for the close";
  EXPECT_EQ(w.sim.input.OpenHookCount(), 0);
  w.form->Exit1Click(nullptr);
  w.app->Run();
  EXPECT_EQ(w.sim.registry.ValueNames(kSection).size(), 30u);
  EXPECT_EQ(w.sim.registry.SubkeyNames(kSection), Names{"Clean screen"});
}

// Away, the named parts in sight go; the user's choice (check mark, flag,
// status line) stays, the record has them, and the first input brings them
// back. A part the user hid stays hidden through it.
TEST(CleanScreen, AwayThePartsInSightGoAndTheFirstInputBringsThemBack) {
  World w;
  EXPECT_EQ(w.Send({"--hide", "clock"}), cmdline::kAnswerDone);
  EXPECT_EQ(w.Send({"--idle-hide", "icons,clock,start=1m"}), cmdline::kAnswerDone);
  EXPECT_EQ(w.sim.registry.String(kClean, "IdleHide"), "icons,clock,start=60");
  EXPECT_EQ(w.IdleTimer(), 60000u);
  EXPECT_EQ(w.sim.input.OpenHookCount(), 0);

  w.Away();
  EXPECT_FALSE(w.Visible(w.shell.defView));
  EXPECT_FALSE(w.Visible(w.shell.startButton));
  EXPECT_FALSE(w.Visible(w.shell.clock));
  EXPECT_TRUE(w.Visible(w.shell.quickLaunch)) << "not named";
  EXPECT_TRUE(w.form->Showdesktop1->Checked());
  EXPECT_TRUE(w.form->MD->ShowDesktop());
  EXPECT_TRUE(w.StatusHas("icons=shown"));
  EXPECT_TRUE(w.StatusHas("start=shown"));
  EXPECT_TRUE(w.StatusHas("clock=hidden"));
  EXPECT_TRUE(w.StatusHas("idle-hidden=icons,start")) << w.answer;
  EXPECT_EQ(w.Recorded(), (Names{"clock", "icons", "start"}));
  EXPECT_EQ(w.sim.input.OpenHookCount(), 2);

  w.User(win::kWmMouseMove, Point{512, 300});
  EXPECT_TRUE(w.Visible(w.shell.defView));
  EXPECT_TRUE(w.Visible(w.shell.startButton));
  EXPECT_FALSE(w.Visible(w.shell.clock)) << "the user hid it";
  EXPECT_EQ(w.Recorded(), Names{"clock"});
  EXPECT_TRUE(w.StatusHas("idle-hidden=none"));
  EXPECT_EQ(w.sim.input.OpenHookCount(), 0);
  EXPECT_EQ(w.IdleTimer(), 60000u);
  EXPECT_TRUE(w.sim.windows.MessageBoxes().empty());
}

// While away, a command, a menu command or a hotkey is the user's choice at
// once, and the input after it does not undo it.
TEST(CleanScreen, AChoiceMadeWhileAwayIsTakenAtOnce) {
  World w;
  EXPECT_EQ(w.Send({"--idle-hide", "icons,clock,start=60"}), cmdline::kAnswerDone);
  w.Away();
  ASSERT_FALSE(w.Visible(w.shell.clock));
  EXPECT_EQ(w.Send({"--hide", "icons", "--show", "clock"}), cmdline::kAnswerDone);
  w.form->Startbuttonvisible1Click(nullptr);  // the menu: the mark says shown, so it hides
  EXPECT_TRUE(w.Visible(w.shell.clock));
  EXPECT_FALSE(w.Visible(w.shell.defView));
  EXPECT_FALSE(w.Visible(w.shell.startButton));
  EXPECT_TRUE(w.StatusHas("idle-hidden=none"));
  EXPECT_EQ(w.Recorded(), (Names{"icons", "start"}));
  w.User(win::kWmKeyDown, Point{});
  EXPECT_FALSE(w.Visible(w.shell.defView));
  EXPECT_FALSE(w.Visible(w.shell.startButton));
  EXPECT_FALSE(w.form->Showdesktop1->Checked());
  EXPECT_FALSE(w.form->Startbuttonvisible1->Checked());
  EXPECT_TRUE(w.StatusHas("icons=hidden"));
}

TEST(CleanScreen, ANewRuleReplacesTheOldAndOffShowsWhatItHid) {
  World w;
  EXPECT_EQ(w.Send({"--idle-hide", "icons,clock=60"}), cmdline::kAnswerDone);
  w.Away();
  ASSERT_FALSE(w.Visible(w.shell.clock));
  EXPECT_EQ(w.Send({"--idle-hide", "start=5"}), cmdline::kAnswerDone);
  EXPECT_TRUE(w.Visible(w.shell.clock));
  EXPECT_TRUE(w.Visible(w.shell.defView));
  EXPECT_EQ(w.IdleTimer(), 10u) << "away longer than the new time already: at once";
  EXPECT_TRUE(w.StatusHas("idle-hide=start=5"));
  w.Away();
  EXPECT_FALSE(w.Visible(w.shell.startButton));
  EXPECT_TRUE(w.Visible(w.shell.defView));
  EXPECT_EQ(w.Send({"--idle-hide", "off"}), cmdline::kAnswerDone);
  EXPECT_TRUE(w.Visible(w.shell.startButton));
  EXPECT_EQ(w.IdleTimer(), 0u);
  EXPECT_EQ(w.sim.input.OpenHookCount(), 0);
  EXPECT_FALSE(w.sim.registry.KeyExists(kRecord));
  EXPECT_EQ(w.sim.registry.String(kClean, "IdleHide"), "off");
}

// The whole taskbar and its parts share windows: what the user hid of them
// stays hidden when the absence ends, and a choice for the whole is its
// parts' too.
TEST(CleanScreen, TheTaskbarsPartsTheUserHidStayHiddenAfterTheAbsence) {
  layouts::Secondary second{};
  World w([&second](sim::SimWindows& sim) { second = layouts::AddSecondary(sim); });
  EXPECT_EQ(w.Send({"--hide", "maintaskbar", "--idle-hide", "taskbar=60"}), cmdline::kAnswerDone);
  ASSERT_FALSE(w.Visible(w.shell.trayWnd));
  w.Away();
  EXPECT_FALSE(w.Visible(second.bar));
  EXPECT_TRUE(w.StatusHas("idle-hidden=taskbar"));
  w.sim.journal.Clear();
  w.User(win::kWmMouseMove, Point{512, 300});
  EXPECT_TRUE(w.Visible(second.bar));
  EXPECT_FALSE(w.Visible(w.shell.trayWnd)) << "the user hid the main taskbar";
  EXPECT_EQ(w.sim.journal.Calls("ShowWindow"),
            (std::vector<std::string>{"ShowWindow(" + sim::Hex(second.bar) + ", 5)"}))
      << "the main taskbar shown and hidden again: a flash";
  EXPECT_TRUE(w.StatusHas("maintaskbar=hidden"));

  EXPECT_EQ(w.Send({"--show", "maintaskbar", "--idle-hide", "maintaskbar,othertaskbars=60"}),
            cmdline::kAnswerDone);
  w.Away();
  EXPECT_FALSE(w.Visible(w.shell.trayWnd));
  EXPECT_FALSE(w.Visible(second.bar));
  EXPECT_EQ(w.Send({"--show", "taskbar"}), cmdline::kAnswerDone);
  EXPECT_TRUE(w.Visible(w.shell.trayWnd));
  EXPECT_TRUE(w.Visible(second.bar));
  EXPECT_TRUE(w.StatusHas("idle-hidden=none"));
}

// Never stranded: the close, a crash and a killed run's next start show
// what the user's absence hid, and the close stores the user's choice.
TEST(CleanScreen, EveryEndShowsWhatTheAbsenceHid) {
  {
    SCOPED_TRACE("close");
    World w;
    EXPECT_EQ(w.Send({"--idle-hide", "icons,taskbar=60"}), cmdline::kAnswerDone);
    w.Away();
    ASSERT_FALSE(w.Visible(w.shell.trayWnd));
    w.form->Exit1Click(nullptr);
    w.app->Run();
    EXPECT_TRUE(w.Visible(w.shell.defView));
    EXPECT_TRUE(w.Visible(w.shell.trayWnd));
    EXPECT_EQ(w.sim.registry.String(kSection, "Showdesktop1_Checked"), "True");
    EXPECT_FALSE(w.sim.registry.KeyExists(kRecord));
  }
  {
    SCOPED_TRACE("crash");
    World w;
    EXPECT_EQ(w.Send({"--idle-hide", "icons,taskbar=60"}), cmdline::kAnswerDone);
    w.Away();
    w.sim.system.Crash();
    EXPECT_TRUE(w.Visible(w.shell.defView));
    EXPECT_TRUE(w.Visible(w.shell.trayWnd));
  }
  {
    SCOPED_TRACE("killed");
    World w;
    EXPECT_EQ(w.Send({"--idle-hide", "icons,taskbar=60"}), cmdline::kAnswerDone);
    w.Away();
    EXPECT_EQ(w.Recorded(), (Names{"icons", "taskbar"}));
    w.Kill();
    ASSERT_FALSE(w.Visible(w.shell.defView));
    w.sim.input.UserInput(win::kWmMouseMove, Point{1, 1});  // the user starts it again
    w.Start();
    EXPECT_TRUE(w.Visible(w.shell.defView));
    EXPECT_TRUE(w.Visible(w.shell.trayWnd));
    EXPECT_EQ(w.IdleTimer(), 60000u) << "the stored rule counts anew";
  }
}

// The close query showed everything, then the session went on: what the
// absence hid stays in sight until the user is away again.
TEST(CleanScreen, ACancelledLogOffLeavesThemShownUntilTheNextAbsence) {
  World w;
  EXPECT_EQ(w.Send({"--hide", "clock", "--idle-hide", "icons=60"}), cmdline::kAnswerDone);
  w.Away();
  const Hwnd form = w.form->Handle();
  EXPECT_EQ(w.sim.windows.SendMessageA(form, win::kWmQueryEndSession, 0, 0), 1);
  EXPECT_TRUE(w.Visible(w.shell.defView));
  w.sim.windows.SendMessageA(form, win::kWmEndSession, 0, 0);
  w.sim.windows.PumpMessages();
  EXPECT_TRUE(w.Visible(w.shell.defView));
  EXPECT_FALSE(w.Visible(w.shell.clock)) << "hidden again, as its mark says";
  EXPECT_FALSE(w.form->IdleHide1->Away());
  EXPECT_EQ(w.sim.input.OpenHookCount(), 0);
  EXPECT_TRUE(w.StatusHas("idle-hidden=none"));
  w.Away();
  EXPECT_FALSE(w.Visible(w.shell.defView));
}

TEST(CleanScreen, TheStoredOptionsComeBackAtStartAndBadOnesAreSkippedAndNamed) {
  {
    World w([](sim::SimWindows& sim) {
      sim.registry.SetString(kClean, "IdleHide", "clock=5m");
      sim.registry.SetString(kClean, "DesktopDoubleClick", "on");
    });
    EXPECT_TRUE(w.StatusHas("idle-hide=clock=300"));
    EXPECT_TRUE(w.StatusHas("desktop-double-click=on"));
    EXPECT_EQ(w.IdleTimer(), 300000u);
    EXPECT_EQ(w.sim.input.LiveHookCount(win::kWhMouseLl), 1);
  }
  {
    World w([](sim::SimWindows& sim) {
      sim.registry.SetString(kClean, "IdleHide", "icons=2\x01");
      sim.registry.SetValue(kClean, "DesktopDoubleClick", win::kRegDword, std::string(4, '\1'));
    });
    const std::string status = w.Status();
    EXPECT_NE(status.find("\nidle-hide=off\n"), std::string::npos) << status;
    EXPECT_NE(status.find("\ndesktop-double-click=off\n"), std::string::npos);
    EXPECT_NE(status.find("\nClean screen\\IdleHide=icons=2? (skipped: \"2?\" is no time"),
              std::string::npos)
        << status;
    EXPECT_NE(status.find("\nClean screen\\DesktopDoubleClick (skipped: not a text value)\n"),
              std::string::npos);
    EXPECT_EQ(w.IdleTimer(), 0u);
    EXPECT_EQ(w.sim.input.OpenHookCount(), 0);
    EXPECT_TRUE(w.sim.windows.MessageBoxes().empty());
  }
}

TEST(CleanScreen, AnOptionThatCannotBeStoredChangesNothing) {
  World w;
  w.sim.journal.Fail("RegSetValueExA", "DesktopDoubleClick");
  w.sim.journal.Fail("RegSetValueExA", "IdleHide");
  EXPECT_EQ(w.Send({"--desktop-double-click", "on"}), cmdline::kAnswerFailed);
  EXPECT_EQ(w.Send({"--idle-hide", "icons=60"}), cmdline::kAnswerFailed);
  EXPECT_EQ(w.sim.input.OpenHookCount(), 0);
  EXPECT_EQ(w.IdleTimer(), 0u);
  EXPECT_TRUE(w.StatusHas("desktop-double-click=off"));
  EXPECT_TRUE(w.StatusHas("idle-hide=off"));
}

// A double click on an empty spot is "Show desktop": the check mark and the
// stored flag follow; on an icon or a window above it, nothing.
TEST(CleanScreen, ADoubleClickOnAnEmptySpotIsShowDesktop) {
  World w;
  const Hwnd above = w.sim.windows.AddWindow("Notepad", "above");
  w.sim.input.Place(above, win::Rect{300, 300, 600, 500});
  EXPECT_EQ(w.Send({"--desktop-double-click", "on"}), cmdline::kAnswerDone);
  EXPECT_EQ(w.sim.registry.String(kClean, "DesktopDoubleClick"), "on");

  w.DoubleClick(Point{40, 30});    // the icon
  w.DoubleClick(Point{400, 400});  // the window
  EXPECT_TRUE(w.Visible(w.shell.defView));
  EXPECT_TRUE(w.form->Showdesktop1->Checked());

  w.DoubleClick(Point{800, 600});
  EXPECT_FALSE(w.Visible(w.shell.defView));
  EXPECT_FALSE(w.form->Showdesktop1->Checked());
  EXPECT_TRUE(w.StatusHas("icons=hidden"));
  w.DoubleClick(Point{800, 600});  // on the desktop behind the hidden icons
  EXPECT_TRUE(w.Visible(w.shell.defView));
  EXPECT_TRUE(w.form->Showdesktop1->Checked());
  w.DoubleClick(Point{800, 600});
  w.form->Exit1Click(nullptr);
  w.app->Run();
  EXPECT_EQ(w.sim.registry.String(kSection, "Showdesktop1_Checked"), "False");
}

// The program's own occasions set a hook the system dropped again: a
// setting changed (the shell's broadcast) or a command.
TEST(CleanScreen, AHookTheSystemDroppedIsSetAgainWhenTheProgramWakes) {
  World w;
  EXPECT_EQ(w.Send({"--desktop-double-click", "on"}), cmdline::kAnswerDone);
  w.sim.input.DropHooks();
  w.DoubleClick(Point{800, 600});
  EXPECT_TRUE(w.Visible(w.shell.defView)) << "a dropped hook hears nothing";
  w.sim.windows.Broadcast(win::kWmSettingChange, 0, 0);
  w.sim.windows.PumpMessages();
  w.DoubleClick(Point{800, 600});
  EXPECT_FALSE(w.Visible(w.shell.defView));
  EXPECT_EQ(w.sim.input.OpenHookCount(), 1);
}

}  // namespace
