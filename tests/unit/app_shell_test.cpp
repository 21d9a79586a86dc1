// The main form while the shell changes under it: a restarted shell, the
// occasions on which a shell shows its parts again, and a menu that offers
// only what the running shell can do.
#include <gtest/gtest.h>

#include <functional>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/HotkeyBinding.h"
#include "app/Startup.h"
#include "app/Unit1.h"
#include "autostart/ostrelinAutostart.h"
#include "components/application.h"
#include "components/shellwatch.h"
#include "desktop/NewDesktop.h"
#include "platform/sim/sim_windows.h"
#include "shell_layouts.h"
#include "tests/support/program_test.h"
#include "tests/support/sim_test.h"
#include "tests/support/tray_clicks.h"

namespace {

using win::Hwnd;

class AppShellTest : public support::ProgramTest {
 protected:
  // The menu from the tray icon; `answer` picks an item by caption ("" none).
  void Menu(const std::string& answer) {
    sim.menus.onTrackPopupMenu = [this, answer](win::Handle menu, Hwnd) {
      lastMenu.clear();
      Collect(menu);
      if (answer.empty()) return 0;
      auto id = sim.menus.MenuCommand(menu, answer);
      return id ? static_cast<int>(*id) : 0;
    };
    support::PostRightClick(sim, *form->CoolTrayIcon1);
    sim.windows.PumpMessages();
  }
  void Collect(win::Handle menu) {
    for (const auto& e : sim.menus.MenuOf(menu).items) {
      if (e.submenu) Collect(e.submenu);
      if (vcl::TMenuItem* item = form->RxPopupMenu1->ItemOfData(e.itemData))
        lastMenu[item->Caption] = e.flags;
    }
  }
  bool Grayed(const std::string& caption) { return (lastMenu.at(caption) & win::kMfGrayed) != 0; }
  bool Visible(Hwnd h) { return sim.windows.WindowOf(h).visible; }

  // After an occasion the program looks again at each of the shell watch's
  // delays, hiding `window` each time the shell has shown it late; then no
  // timer is left.
  void ExpectLooksThatHideAgain(Hwnd window) {
    const std::pair<Hwnd, std::uint64_t> timer{form->ShellWatch1->WindowHandle(),
                                               vcl::TShellWatch::kRecheckTimer};
    for (win::DWord delay : vcl::TShellWatch::kRecheckDelaysMs) {
      SCOPED_TRACE(delay);
      EXPECT_EQ(sim.windows.Timers(),
                (std::map<std::pair<Hwnd, std::uint64_t>, win::DWord>{{timer, delay}}));
      sim.windows.WindowOf(window).visible = true;  // the late layout
      EXPECT_EQ(sim.windows.ElapseTimers(delay), 1);
      sim.windows.PumpMessages();
      EXPECT_FALSE(Visible(window));
    }
    EXPECT_TRUE(sim.windows.Timers().empty());
  }

  // The shell ends and a new one takes its place, then says so.
  sim::ClassicShell Restart(const sim::ClassicShell& old) {
    for (Hwnd h : {old.progman, old.trayWnd}) sim.windows.RemoveWindow(h);
    sim.menus.TakeTrayIconsAway();
    auto now = sim.windows.AddClassicShell();
    sim.windows.Broadcast(sim.windows.RegisteredMessage("TaskbarCreated"), 0, 0);
    sim.windows.PumpMessages();
    return now;
  }

  std::map<std::string, win::DWord> lastMenu;
};

TEST_F(AppShellTest, ARestartedShellGetsTheIconTheHiddenElementsAndTheLabelColoursBack) {
  auto old = sim.windows.AddClassicShell();
  Start();
  Menu("Start button visible");
  Menu("Tray Clock Visible");
  form->RunCommands(cmdline::Parse({"--hide", "tray"}).commands);
  const auto added = sim.journal.Calls("Shell_NotifyIconA");
  ASSERT_EQ(added.size(), 1u);
  sim.journal.Clear();
  const auto now = Restart(old);
  // The same icon, with the same data, on the new taskbar.
  EXPECT_EQ(sim.journal.Calls("Shell_NotifyIconA"), added);
  ASSERT_EQ(sim.menus.TrayIcons().size(), 1u);
  EXPECT_EQ(sim.menus.TrayIcons()[0].hwnd, form->CoolTrayIcon1->WindowHandle());
  // The new windows, found through the chains; what the user hid is hidden.
  EXPECT_EQ(form->MD->WindowHandles().startButton, now.startButton);
  EXPECT_FALSE(Visible(now.startButton));
  EXPECT_FALSE(Visible(now.clock));
  EXPECT_FALSE(Visible(now.trayIcons));
  for (Hwnd h : {now.defView, now.tabs, now.quickLaunch}) EXPECT_TRUE(Visible(h));
  // The label colours in force reach the new list view, with no broadcast.
  EXPECT_EQ(sim.windows.WindowOf(now.listView).textColor, 0x80000008u);
  EXPECT_EQ(sim.windows.WindowOf(now.listView).textBkColor, win::kClrNone);
  EXPECT_TRUE(sim.journal.Calls("SendMessageTimeoutA").empty());
  // The menu opens from the new icon and works; Close shows the new windows.
  Menu("Start button visible");
  EXPECT_TRUE(Visible(now.startButton));
  Menu("Close");
  EXPECT_TRUE(Visible(now.clock));
  EXPECT_TRUE(Visible(now.trayIcons));
}

TEST_F(AppShellTest, ARestartedShellsNewProcessIsWatchedForItsWindowsBeingShown) {
  auto old = sim.windows.AddClassicShell();
  Start();
  Menu("Start button visible");
  // The new shell is another process.
  for (Hwnd h : {old.progman, old.trayWnd}) sim.windows.RemoveWindow(h);
  sim.menus.TakeTrayIconsAway();
  const auto now = sim.windows.AddClassicShell();
  const win::DWord newShell = 0x7A11;
  for (Hwnd h : {now.progman, now.defView, now.listView, now.trayWnd, now.startButton,
                 now.trayNotify, now.clock, now.rebar, now.quickLaunch, now.taskSw, now.tabs})
    sim.windows.WindowOf(h).processId = newShell;
  sim.journal.Clear();
  sim.windows.Broadcast(sim.windows.RegisteredMessage("TaskbarCreated"), 0, 0);
  sim.windows.PumpMessages();
  const auto hooks = sim.journal.Calls("SetWinEventHook");
  ASSERT_EQ(hooks.size(), 1u);
  EXPECT_NE(hooks[0].find(sim::Hex(newShell)), std::string::npos) << hooks[0];
  EXPECT_EQ(sim.windows.OpenWinEventHookCount(), 1);
  // The new shell shows its start button again: heard, and hidden.
  sim.windows.WindowOf(now.startButton).visible = true;
  EXPECT_EQ(sim.windows.RaiseWinEvent(win::kEventObjectShow, now.startButton), 1);
  EXPECT_FALSE(Visible(now.startButton));
}

TEST_F(AppShellTest, AfterARestartTheSettingsBroadcastGoesOutOnlyWhenAskedFor) {
  auto old = sim.windows.AddClassicShell();
  Start();
  Menu("Apply to Active desktop");
  sim.journal.Clear();
  Restart(old);
  EXPECT_EQ(sim.journal.Calls("SendMessageTimeoutA").size(), 1u);
}

TEST_F(AppShellTest, TheRestartMessageIsLetInWhereTheSystemFiltersAndTheProgramRunsWithout) {
  for (bool filter : {true, false}) {
    SCOPED_TRACE(filter);
    support::ScopedSim local;
    local.windows.hasMessageFilter = filter;
    local.windows.hasSessionNotifications = filter;
    local.windows.hasWinEvents = filter;
    auto old = local.windows.AddClassicShell();
    auto application = std::make_unique<vcl::TApplication>();
    application->Initialize();
    application->CreateForm(Form1);
    const win::DWord created = local.windows.RegisteredMessage("TaskbarCreated");
    ASSERT_NE(created, 0u);
    EXPECT_EQ(local.windows.MessageAllowed(Form1->CoolTrayIcon1->WindowHandle(), created), filter);
    EXPECT_EQ(local.windows.MessageAllowed(Form1->ShellWatch1->WindowHandle(), created), filter);
    EXPECT_EQ(local.windows.SessionNotificationsTo(Form1->ShellWatch1->WindowHandle()), filter);
    EXPECT_EQ(local.windows.OpenWinEventHookCount(), filter ? 1 : 0);
    // Either way a restart brings the icon back.
    for (Hwnd h : {old.progman, old.trayWnd}) local.windows.RemoveWindow(h);
    local.menus.TakeTrayIconsAway();
    local.windows.AddClassicShell();
    local.windows.Broadcast(created, 0, 0);
    EXPECT_EQ(local.menus.TrayIcons().size(), 1u);
    application.reset();
    EXPECT_EQ(local.windows.OpenWinEventHookCount(), 0);
    EXPECT_TRUE(local.menus.TrayIcons().empty());
  }
}

TEST_F(AppShellTest, HiddenElementsAreHiddenAgainOnEachOccasionAndOnlyThose) {
  auto shell = sim.windows.AddClassicShell();
  Start();
  Menu("Start button visible");
  const Hwnd watch = form->ShellWatch1->WindowHandle();
  struct Occasion {
    const char* what;
    std::function<void()> raise;
  };
  const Occasion occasions[] = {
      {"menu closed, nothing chosen", [&] { Menu(""); }},
      {"settings changed", [&] { sim.windows.Broadcast(win::kWmSettingChange, 0, 0); }},
      {"display changed", [&] { sim.windows.Broadcast(win::kWmDisplayChange, 32, 0); }},
      {"theme changed", [&] { sim.windows.Broadcast(win::kWmThemeChanged, 0, 0); }},
      {"session unlocked",
       [&] {
         sim.windows.SendMessageA(watch, win::kWmWtsSessionChange, win::kWtsSessionUnlock, 0);
       }},
      {"the shell showed it (WinEvent)",
       [&] { EXPECT_EQ(sim.windows.RaiseWinEvent(win::kEventObjectShow, shell.startButton), 1); }},
  };
  for (const auto& o : occasions) {
    SCOPED_TRACE(o.what);
    // The shell lays its taskbar out again: every part shown.
    for (Hwnd h : {shell.startButton, shell.clock}) sim.windows.WindowOf(h).visible = true;
    sim.windows.WindowOf(shell.quickLaunch).visible = false;  // another tool's doing
    sim.journal.Clear();
    o.raise();
    EXPECT_FALSE(Visible(shell.startButton));
    EXPECT_TRUE(Visible(shell.clock));
    EXPECT_FALSE(Visible(shell.quickLaunch));
    EXPECT_EQ(sim.journal.Calls("ShowWindow"),
              (std::vector<std::string>{"ShowWindow(" + sim::Hex(shell.startButton) + ", 0)"}));
    // Nothing come back: asked, not touched.
    sim.journal.Clear();
    o.raise();
    EXPECT_TRUE(sim.journal.Calls("ShowWindow").empty());
  }
  // A lock alone is no occasion; nor is a window of another process.
  sim.windows.WindowOf(shell.startButton).visible = true;
  sim.windows.SendMessageA(watch, win::kWmWtsSessionChange, 0x7 /* lock */, 0);
  Hwnd other = sim.windows.CreateWindowExA(0, "Other", "", win::kWsPopup, 0, 0, 1, 1, 0, nullptr);
  EXPECT_EQ(sim.windows.RaiseWinEvent(win::kEventObjectShow, other), 0);
  EXPECT_TRUE(Visible(shell.startButton));
}

// Closing the menu makes some shells lay their taskbar out: the re-assertion
// comes after a round trip to the taskbar's thread.
TEST_F(AppShellTest, TheMenuClosingWaitsForTheTaskbarBeforeHidingAgain) {
  auto shell = sim.windows.AddClassicShell();
  Start();
  Menu("Start button visible");
  sim.windows.WindowOf(shell.startButton).visible = true;
  sim.journal.Clear();
  Menu("");
  const auto journal = sim.journal.Texts();
  const std::string start = sim::Hex(shell.startButton);
  // Where the first line that begins so stands in the journal.
  auto at = [&](const std::string& begin) {
    return std::find_if(journal.begin(), journal.end(),
                        [&](const std::string& l) { return l.rfind(begin, 0) == 0; }) -
           journal.begin();
  };
  const auto wait =
      at("SendMessageTimeoutA(" + sim::Hex(shell.trayWnd) + ", 0x0, 0x0, 0x0, 0x2, 1000)");
  const auto asked = at("IsWindowVisible(" + start + ")");
  const auto hidden = at("ShowWindow(" + start + ", 0)");
  ASSERT_LT(hidden, static_cast<long>(journal.size()));
  EXPECT_LT(at("TrackPopupMenu("), wait);
  EXPECT_LT(wait, asked);
  EXPECT_LT(asked, hidden);
  EXPECT_FALSE(Visible(shell.startButton));
}

// A shell may lay its taskbar out well after the menu closed and the
// command ran, and say nothing (Wine's, on a busy machine): the program looks
// again a few times over the next seconds, then stops looking.
// The same after a command line or a hotkey (which runs one): the asking
// start leaving the foreground is such an occasion under Wine.
TEST_F(AppShellTest, AfterTheMenuTheProgramLooksAgainForAShellThatShowsItsPartsLate) {
  auto shell = sim.windows.AddClassicShell();
  Start();
  auto command = [this](const std::vector<std::string>& args) {
    const cmdline::Parsed parsed = cmdline::Parse(args);
    ASSERT_TRUE(parsed.ok());
    form->RunCommands(parsed.commands);
  };
  const std::pair<std::string, std::function<void()>> occasions[] = {
      {"--hide start", [&] { command({"--hide", "start"}); }},
      {"--toggle start", [&] { command({"--toggle", "start"}); }},
      {"--hide clock,start", [&] { command({"--hide", "clock,start"}); }},
      {"the menu", [&] { Menu("Start button visible"); }},
  };
  const std::pair<Hwnd, std::uint64_t> timer{form->ShellWatch1->WindowHandle(),
                                             vcl::TShellWatch::kRecheckTimer};
  for (const auto& [what, hide] : occasions) {
    SCOPED_TRACE(what);
    command({"--show", "start"});
    for (win::DWord delay : vcl::TShellWatch::kRecheckDelaysMs) sim.windows.ElapseTimers(delay);
    sim.windows.PumpMessages();
    ASSERT_TRUE(sim.windows.Timers().empty());
    hide();
    EXPECT_FALSE(Visible(shell.startButton));
    ExpectLooksThatHideAgain(shell.startButton);
  }
  // What the user shows stays shown; the next menu starts the looking over.
  Menu("Start button visible");
  EXPECT_TRUE(Visible(shell.startButton));
  EXPECT_EQ(sim.windows.Timers().at(timer), vcl::TShellWatch::kRecheckDelaysMs[0]);
  sim.windows.ElapseTimers(vcl::TShellWatch::kRecheckDelaysMs[0]);
  sim.windows.PumpMessages();
  EXPECT_TRUE(Visible(shell.startButton));
}

// The start's own icon coming into the tray is such an occasion too (Wine's
// taskbar lays itself out then): a start that hides what the user hid looks
// again as a command does.
TEST_F(AppShellTest, AStartThatHidesAPartLooksAgainForAShellThatShowsItLate) {
  auto shell = sim.windows.AddClassicShell();
  sim.registry.SetString("HKCU\\Software\\Quillaro\\Nimbrel! 2000",
                         "Startbuttonvisible1_Checked", "False");
  Start();
  EXPECT_FALSE(Visible(shell.startButton));
  ExpectLooksThatHideAgain(shell.startButton);
}

TEST_F(AppShellTest, OnAXamlTaskbarItsItemsAreGreyedTheirMarksKeptAndStored) {
  layouts::Add(sim, "11");
  Start();
  Menu("");
  for (const char* greyed : {"Start button visible", "Application Switchbar visible",
                             "Tray Clock Visible", "Quick launch visible"})
    EXPECT_TRUE(Grayed(greyed)) << greyed;
  EXPECT_FALSE(Grayed("Show desktop"));
  EXPECT_FALSE(Grayed("Close"));
  // A greyed item is no command, whatever the menu loop answers.
  sim.journal.Clear();
  Menu("Start button visible");
  EXPECT_TRUE(form->Startbuttonvisible1->Checked());
  EXPECT_TRUE(sim.journal.Calls("ShowWindow").empty());
}

// The command line and the hotkeys are held to what the menu offers: an
// element whose item is greyed is refused before anything runs, and the
// close stores the marks as they were.
TEST_F(AppShellTest, OnAXamlTaskbarTheCommandLineAndHotkeysRefuseWhatTheMenuGreys) {
  const auto shell = layouts::Add(sim, "11");
  Start();
  const std::string kSection = "HKCU\\Software\\Quillaro\\Nimbrel! 2000";
  const struct {
    std::vector<std::string> args;
    const char* reason;
  } refused[] = {
      {{"--hide", "start"}, "start cannot be hidden on this shell"},
      {{"--toggle", "switchbar"}, "switchbar cannot be hidden on this shell"},
      {{"--show", "clock"}, "clock cannot be shown on this shell"},
      // The desktop's icons could go, but the line is refused as a whole.
      {{"--hide", "icons", "--hide", "quicklaunch"}, "quicklaunch cannot be hidden on this shell"},
      {{"--idle-hide", "icons,start=5"}, "start cannot be hidden on this shell"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.args.front() + " " + c.args[1]);
    sim.journal.Clear();
    try {
      form->RunCommands(cmdline::Parse(c.args).commands);
      ADD_FAILURE() << "carried out";
    } catch (const cmdline::Refusal& refusal) {
      EXPECT_EQ(std::string(refusal.what()), c.reason);
      EXPECT_FALSE(refusal.badInput);
    }
    EXPECT_TRUE(sim.journal.Calls("ShowWindow").empty());
  }
  for (vcl::TMenuItem* item : {form->Showdesktop1, form->Startbuttonvisible1,
                               form->ApplicationSwitchbarvisible1, form->TrayClockVisible1})
    EXPECT_TRUE(item->Checked()) << item->Name();
  EXPECT_TRUE(form->MD->ShowDesktop() && form->MD->ShowStartButton() &&
              form->MD->ShowAppSwitchBar());
  EXPECT_FALSE(sim.registry.String(kSection + "\\Clean screen", "IdleHide")) << "rule stored";

  // A key bound to it does nothing either, and says nothing.
  form->RunCommands(cmdline::Parse({"--hotkey", "hide:start=Ctrl+Alt+S"}).commands);
  sim.journal.Clear();
  ASSERT_TRUE(sim.windows.PressHotKey(hotkey::kModControl | hotkey::kModAlt, 'S'));
  sim.windows.PumpMessages();
  EXPECT_TRUE(sim.journal.Calls("ShowWindow").empty());
  EXPECT_TRUE(sim.windows.MessageBoxes().empty());
  EXPECT_TRUE(form->Startbuttonvisible1->Checked());

  // What the shell can hide still goes: the whole taskbar and the icons.
  form->RunCommands(cmdline::Parse({"--hide", "taskbar,icons"}).commands);
  EXPECT_FALSE(Visible(shell.trayWnd));
  EXPECT_FALSE(Visible(shell.defView));
  Menu("Close");
  EXPECT_EQ(sim.registry.String(kSection, "Startbuttonvisible1_Checked"), "True");
  EXPECT_EQ(sim.registry.String(kSection, "ApplicationSwitchbarvisible1_Checked"), "True");
  EXPECT_EQ(sim.registry.String(kSection, "Showdesktop1_Checked"), "False");
}

// A rule stored on another shell: what this one can hide goes while the
// user is away; a part it greys is left alone and not said to be away.
TEST_F(AppShellTest, OnAXamlTaskbarAStoredIdleRuleHidesOnlyWhatTheShellCanHide) {
  const auto shell = layouts::Add(sim, "11");
  sim.registry.SetString("HKCU\\Software\\Quillaro\\Nimbrel! 2000\\Clean screen", "IdleHide",
                         "icons,start=5");
  Start();
  sim.journal.Clear();
  support::AwayForTheIdleTime(sim, *form);
  EXPECT_FALSE(Visible(shell.defView));
  EXPECT_EQ(sim.journal.Calls("ShowWindow"),
            (std::vector<std::string>{"ShowWindow(" + sim::Hex(shell.defView) + ", 0)"}));
  const std::string status = form->RunCommands(cmdline::Parse({"--status"}).commands);
  EXPECT_NE(status.find("\nidle-hidden=icons\n"), std::string::npos) << status;
}

TEST_F(AppShellTest, AnItemIsEnabledAgainWhenALaterLookupFindsItsElement) {
  // No clock at start; the stored choice hides it.
  sim.registry.SetString("HKCU\\Software\\Quillaro\\Nimbrel! 2000", "TrayClockVisible1_Checked",
                         "False");
  auto shell = sim.windows.AddClassicShell();
  sim.windows.RemoveWindow(shell.clock);
  Start();
  Menu("");
  EXPECT_TRUE(Grayed("Tray Clock Visible"));
  EXPECT_FALSE(form->TrayClockVisible1->Checked());
  // The clock appears; the next menu finds it, offers it, and hides it.
  const Hwnd clock = sim.windows.AddWindow("TrayClockWClass", "12:00", shell.trayNotify);
  Menu("");
  EXPECT_FALSE(Grayed("Tray Clock Visible"));
  EXPECT_FALSE(Visible(clock));
  Menu("Close");
  EXPECT_TRUE(Visible(clock));
}

}  // namespace
