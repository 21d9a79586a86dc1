// The whole main form on the simulated Windows: commands are chosen from the
// tray icon's menu, as a person would, and judged by what the shell, the
// registry and the journal show afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Startup.h"
#include "app/Unit1.h"
#include "autostart/ostrelinAutostart.h"
#include "desktop/NewDesktop.h"
#include "platform/sim/sim_windows.h"
#include "tests/support/sim_test.h"
#include "tests/support/tray_clicks.h"
#include "components/application.h"

namespace {

using win::Hwnd;

// The root is part of the text because the simulated registry takes its keys as one path. Several
// tests look here for a value named "Nimbrel!" to tell whether autostart is on.
const char kRunKey[] = "HKCU\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

// Start must run before a test uses form, app or the tray helpers; the constructor only prepares
// the simulated Windows. The application object owns the form's lifetime, so once a test calls
// app.reset() the form pointer dangles, and such tests look only at sim and shell afterwards. As a
// member of the derived class, app is destroyed before anything the base class holds.
class AppTest : public support::SimTest {
 protected:
  AppTest() {
    // The shell windows have to exist before Start, since the program looks them up and changes
    // them.
    shell = sim.windows.AddClassicShell();
    // The first-update flag belongs to the process, not to an instance. Without this reset, the
    // first test to start the program would use it up for the ones that run after it in the same
    // binary.
    TOstrelinAutostart::ResetFirstUpdate();
  }

  // The program entry, up to the message loop.
  void Start() {
    // Form1 is read only after StartProgram has run, because that call builds the form. The pump
    // then empties the queue, so each test begins with an idle program.
    app = std::make_unique<vcl::TApplication>();
    StartProgram(*app);
    form = Form1;
    sim.windows.PumpMessages();
  }

  // Opens the menu with the right mouse button on the tray icon and picks the
  // item with this caption.
  void Choose(const std::string& caption) {
    support::ChooseFromTrayMenu(sim, *form->CoolTrayIcon1, caption);
  }

  void RightClickIcon() {
    // Posting and pumping are separate steps so that tests can also post a click from inside a
    // wait or a hook. There the program's own dispatch has to pick the message up, and pumping
    // here would hide a failure to do so.
    PostRightClick();
    sim.windows.PumpMessages();
  }
  void PostRightClick() { support::PostRightClick(sim, *form->CoolTrayIcon1); }

  // Journal lines of one function made while `act` runs.
  std::vector<std::string> CallsDuring(const std::string& fn, const std::function<void()>& act) {
    // Whatever the journal held before is lost. The lines made by `act` stay in it after the
    // return, so a test can go on to ask for calls of other functions from the same run, as the
    // power and control panel tests do.
    sim.journal.Clear();
    act();
    return sim.journal.Calls(fn);
  }

  // Reads the window's own flag straight from the simulation, so asking leaves the program out of
  // it.
  bool Visible(Hwnd h) { return sim.windows.WindowOf(h).visible; }

  sim::ClassicShell shell{};
  std::unique_ptr<vcl::TApplication> app;
  TForm1* form = nullptr;
};

TEST_F(AppTest, StartsInTheTrayWithNothingShownAndTheShellUntouched) {
  Start();
  EXPECT_FALSE(form->Showing());
  // The application has a window of its own besides the form, and a visible one would put a button
  // on the taskbar. Both are therefore checked.
  EXPECT_FALSE(sim.windows.IsWindowVisible(app->Handle()));  // no taskbar button
  ASSERT_EQ(sim.menus.TrayIcons().size(), 1u);
  for (Hwnd h : {shell.defView, shell.startButton, shell.taskSw, shell.quickLaunch, shell.clock})
    EXPECT_TRUE(Visible(h));
  // The icon labels got the form's colours, transparent.
  EXPECT_EQ(sim.windows.WindowOf(shell.listView).textColor, 0x80000008u);
  EXPECT_EQ(sim.windows.WindowOf(shell.listView).textBkColor, win::kClrNone);
  // Loading the form sets autostart to False as the process's first update, and with no Run entry
  // present that update must write nothing.
  EXPECT_FALSE(sim.registry.String(kRunKey, "Nimbrel!"));
  EXPECT_TRUE(sim.journal.Calls("ExitWindowsEx").empty());
}

// The icon is what a person waits for at start, so nothing the icon does not
// need comes before it: no settings read, no menu built, no shell window
// looked up, no shell event asked for.
TEST_F(AppTest, TheIconIsInTheTrayBeforeTheRestOfTheProgramIsBuilt) {
  Start();
  // The texts hold function name and arguments in call order, so a position in this list is a
  // moment in time.
  const std::vector<std::string> lines = sim.journal.Texts();
  // rfind with start position 0 can match only at the very beginning, which makes it a prefix
  // test. The arguments after NIM_ADD are left open.
  const auto add = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.rfind("Shell_NotifyIconA(NIM_ADD", 0) == 0;
  });
  // If the icon was never added, the loop below would judge the whole journal and report
  // misleading failures, so the test stops here.
  ASSERT_NE(add, lines.end());
  std::vector<std::string> windows;
  for (auto line = lines.begin(); line != add; ++line) {
    const std::string fn = line->substr(0, line->find('('));
    if (fn == "CreateWindowExA") {
      // The first quoted argument is the window class. In `f(0, "TForm"` the quotes stand at 5 and
      // 11, so the cut starts at 6 and is 11 - 5 - 1 = 5 characters long.
      const size_t quote = line->find('"');
      windows.push_back(line->substr(quote + 1, line->find('"', quote + 1) - quote - 1));
    }
    // Names are compared whole, so SendMessageA in this list does not also forbid
    // SendMessageTimeoutA.
    for (const char* later : {"RegOpenKeyExA", "RegCreateKeyExA", "RegQueryValueExA",
                              "CreatePopupMenu", "FindWindowExA", "FindWindowA", "SendMessageA",
                              "WTSRegisterSessionNotification", "SetWinEventHook"})
      EXPECT_NE(fn, later) << *line;
  }
  // Comparing the complete list fixes both the number of windows and their order. A further window
  // created ahead of the icon fails here even if its class is harmless.
  EXPECT_EQ(windows, (std::vector<std::string>{"TApplication", "TForm", "TCoolTrayIcon"}));
  // The application's window is hidden first, so there is never a taskbar button.
  EXPECT_NE(std::find(lines.begin(), add, "ShowWindow(" + sim::Hex(app->Handle()) + ", 0)"), add);
  // Built behind it, the menu still opens from the icon.
  RightClickIcon();
  EXPECT_EQ(sim.journal.Calls("TrackPopupMenu").size(), 1u);
}

TEST_F(AppTest, MenuHasItsTopLevelEntriesAndFourSubMenus) {
  Start();
  int top = 0, subMenus = 0;
  // The hook stands in for the person at the open menu and receives the top-level handle, so the
  // loop counts that level alone and does not descend. Returning 0 means the menu was dismissed
  // without a choice, and no command follows the count.
  sim.menus.onTrackPopupMenu = [&](win::Handle menu, Hwnd) {
    for (const auto& e : sim.menus.MenuOf(menu).items) {
      ++top;
      if (e.submenu) ++subMenus;
    }
    return 0;
  };
  RightClickIcon();
  EXPECT_EQ(top, 12);
  EXPECT_EQ(subMenus, 4);
}

// The fields after the caption are pointers to members, not to objects. The table can therefore be
// written before Start has created the form, and is bound to form and MD inside the loop.
struct DesktopOption {
  const char* caption;
  vcl::TMenuItem* TForm1::*item;
  Hwnd TNewDesktop::Handles::*window;
};

TEST_F(AppTest, EachDesktopOptionFlipsItsMarkWithOneShowWindowAndTwiceReturns) {
  const DesktopOption options[] = {
      {"Show desktop", &TForm1::Showdesktop1, &TNewDesktop::Handles::desktopView},
      {"Start button visible", &TForm1::Startbuttonvisible1, &TNewDesktop::Handles::startButton},
      {"Application Switchbar visible", &TForm1::ApplicationSwitchbarvisible1,
       &TNewDesktop::Handles::appSwitchBar},
      {"Quick launch visible", &TForm1::Quicklaunchvisible1, &TNewDesktop::Handles::quickLaunch},
      {"Tray Clock Visible", &TForm1::TrayClockVisible1, &TNewDesktop::Handles::trayClock},
  };
  Start();
  for (const auto& o : options) {
    SCOPED_TRACE(o.caption);
    vcl::TMenuItem* item = form->*o.item;
    // This is the handle the program itself found. The journal line is compared with it, which
    // ties the menu item to the right window, while Visible asks the simulation for the outcome.
    const Hwnd window = form->MD->WindowHandles().*o.window;
    // A window that was not found would have handle 0, and the checks below would then say nothing
    // about the option.
    ASSERT_NE(window, 0u);
    // The options start out checked and visible, so the first choice hides. The 0 in the expected
    // line is SW_HIDE, and the one-element list also rules out a second ShowWindow on some other
    // window.
    auto shows = CallsDuring("ShowWindow", [&] { Choose(o.caption); });
    EXPECT_FALSE(item->Checked());
    EXPECT_EQ(shows, std::vector<std::string>{"ShowWindow(" + sim::Hex(window) + ", 0)"});
    EXPECT_FALSE(Visible(window));
    shows = CallsDuring("ShowWindow", [&] { Choose(o.caption); });
    EXPECT_TRUE(item->Checked());
    // Only the number of calls is fixed for showing again. Which show command is used is left
    // open, and the visible flag decides.
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_TRUE(Visible(window));
  }
}

// The flag word is a sum of EWX_SHUTDOWN 1, EWX_REBOOT 2, EWX_FORCE 4 and EWX_POWEROFF 8. A forced
// shutdown with power off gives 1 + 4 + 8 = 0xD, and a forced reboot 2 + 4 = 0x6. Logging off
// contributes 0 and ignores the power-off option, so its last two cases both give 0x4.
TEST_F(AppTest, PowerCommandsPassTheFlagWordOfTheirOptions) {
  struct Case {
    const char* command;
    bool force, powerOff;
    const char* flags;
  } cases[] = {
      {"Shutdown", false, false, "0x1"}, {"Shutdown", false, true, "0x9"},
      {"Shutdown", true, false, "0x5"},  {"Shutdown", true, true, "0xD"},
      {"Reboot", false, false, "0x2"},   {"Reboot", false, true, "0xA"},
      {"Reboot", true, false, "0x6"},    {"Reboot", true, true, "0xE"},
      {"Log off", false, false, "0x0"},  {"Log off", false, true, "0x0"},
      {"Log off", true, false, "0x4"},   {"Log off", true, true, "0x4"},
  };
  Start();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " force " + std::to_string(c.force) + " power off " +
                 std::to_string(c.powerOff));
    // The options are set through their own menu items.
    if (form->Force1->Checked() != c.force) Choose("Force terminate");
    // The marks carry over from one case to the next because the program is started once, so an
    // item is clicked only when its mark differs. Going from the second case (false, true) to the
    // third (true, false) clicks both items.
    if (form->Poweroff1->Checked() != c.powerOff) Choose("Power off");
    // A mark that did not flip would make the flag word look wrong, so the case ends here with the
    // real cause.
    ASSERT_EQ(form->Force1->Checked(), c.force);
    ASSERT_EQ(form->Poweroff1->Checked(), c.powerOff);
    auto calls = CallsDuring("ExitWindowsEx", [&] { Choose(c.command); });
    EXPECT_EQ(calls, std::vector<std::string>{std::string("ExitWindowsEx(") + c.flags + ", 0)"});
    // CallsDuring has left the journal of this command in place, so this covers the same run.
    EXPECT_TRUE(sim.journal.Calls("SetSystemPowerState").empty());
  }
}

TEST_F(AppTest, EnabledTwiceWritesThenRemovesTheRunValue) {
  Start();
  // This write succeeds only because start-up has already spent the first update. As a first
  // update with no Run entry, it would have written nothing.
  Choose("Enabled");
  EXPECT_TRUE(form->Enable->Checked());
  // The quotes are part of the stored text. They keep a path with spaces in one piece when Windows
  // reads it as a command line.
  EXPECT_EQ(sim.registry.String(kRunKey, "Nimbrel!"), "\"" + sim.system.modulePath + "\"");
  Choose("Enabled");
  EXPECT_FALSE(form->Enable->Checked());
  EXPECT_FALSE(sim.registry.String(kRunKey, "Nimbrel!"));
  EXPECT_EQ(sim.registry.OpenKeyCount(), 0);
}

TEST_F(AppTest, ColourCommandsApplyTheLabelsCurrentValuesAcceptedOrCancelled) {
  Start();
  // A reference, so every later check sees the window's present colours and the test can overwrite
  // them itself.
  auto& list = sim.windows.WindowOf(shell.listView);

  // Text colour accepted: the list view gets it, the back stays transparent.
  sim.menus.chooseColorAnswer = 0x00123456;
  Choose("Text color");
  EXPECT_EQ(form->lblIcon->Font()->Color(), 0x00123456);
  EXPECT_EQ(list.textColor, 0x00123456u);
  EXPECT_EQ(list.textBkColor, win::kClrNone);

  // Back colour accepted while transparent: kept on the label, not shown.
  sim.menus.chooseColorAnswer = 0x00ABCDEF;
  Choose("Back color");
  EXPECT_EQ(form->lblIcon->Color(), 0x00ABCDEF);
  EXPECT_EQ(list.textBkColor, win::kClrNone);

  // Removing transparency sends the kept back colour.
  Choose("Transparent icons!");
  // The label keeps its own back colour while transparent, so turning transparency off needs no
  // new choice: 0x00ABCDEF was accepted earlier and only now reaches the list view.
  EXPECT_FALSE(form->Transparent1->Checked());
  EXPECT_FALSE(form->lblIcon->Transparent());
  EXPECT_EQ(list.textBkColor, 0x00ABCDEFu);

  // Cancel changes nothing but still applies the current values.
  list.textColor = list.textBkColor = win::kClrDefault;
  // An empty answer stands for the Cancel button of the colour dialog.
  sim.menus.chooseColorAnswer.reset();
  for (const char* command : {"Text color", "Back color"}) {
    SCOPED_TRACE(command);
    // Both colours are spoiled before each command. Otherwise the second pass would succeed on
    // what the first had applied, and a command that did nothing after Cancel would go unnoticed.
    list.textColor = list.textBkColor = win::kClrDefault;
    Choose(command);
    EXPECT_EQ(form->lblIcon->Font()->Color(), 0x00123456);
    EXPECT_EQ(form->lblIcon->Color(), 0x00ABCDEF);
    EXPECT_EQ(list.textColor, 0x00123456u);
    EXPECT_EQ(list.textBkColor, 0x00ABCDEFu);
  }

  // The dialog opens on the colour last accepted in either command.
  EXPECT_EQ(form->ClrDlg->Color, 0x00ABCDEF);
}

TEST_F(AppTest, ApplyToActiveDesktopTakesEffectWithTheNextColourCommand) {
  Start();
  // Only those to every top-level window: the menu's closing also waits for
  // the taskbar with a message of its own.
  auto toAll = [](std::vector<std::string> calls) {
    // 0xFFFF is HWND_BROADCAST. The comma in the prefix ends the argument, so a longer handle that
    // merely begins with those digits is not counted.
    std::vector<std::string> out;
    for (auto& c : calls)
      if (c.rfind("SendMessageTimeoutA(0xFFFF,", 0) == 0) out.push_back(c);
    return out;
  };
  auto broadcasts =
      toAll(CallsDuring("SendMessageTimeoutA", [&] { Choose("Apply to Active desktop"); }));
  EXPECT_TRUE(form->ApplytoActivedesktop1->Checked());
  EXPECT_TRUE(broadcasts.empty());
  // Cancelling is enough here, because a cancelled colour command still applies the current
  // values, and that is what sends the broadcast.
  sim.menus.chooseColorAnswer.reset();
  broadcasts = toAll(CallsDuring("SendMessageTimeoutA", [&] { Choose("Text color"); }));
  EXPECT_EQ(broadcasts.size(), 1u);
}

// A stored mark the registry no longer agrees with (regedit, another tool):
// the mark says what the registry holds, and a click asks for the other.
TEST_F(AppTest, ShowArrowsFollowsTheRegistryNotAStoredCheckMark) {
  // The stored mark says True while the registry holds no IsShortcut value, so the two sources
  // disagree when the program starts.
  sim.registry.SetString("HKCU\\Software\\Quillaro\\Nimbrel! 2000", "ShowArrows1_Checked", "True");
  Start();
  EXPECT_FALSE(form->ShowArrows1->Checked());
  EXPECT_FALSE(form->MD->ShowArrows());
  // With the mark off, the first click must ask for arrows and create the value; the second must
  // remove it. A program that trusted the stored mark would do the two in the opposite order.
  Choose("Show arrows");
  EXPECT_TRUE(sim.registry.Value("HKCR\\lnkfile", "IsShortcut"));
  EXPECT_TRUE(form->ShowArrows1->Checked());
  Choose("Show arrows");
  EXPECT_FALSE(sim.registry.Value("HKCR\\lnkfile", "IsShortcut"));
  EXPECT_FALSE(form->ShowArrows1->Checked());
}

TEST_F(AppTest, ControlPanelOpenedInTheRunningShellReturnsAfterOneWait) {
  Start();
  // With -1 the shell starts no process of its own for the folder, so there is no handle: the
  // single wait is made on 0x0 and must not be repeated.
  sim.system.startedProcessWaits = -1;
  auto waits = CallsDuring("WaitForSingleObject", [&] { Choose("Control panel"); });
  EXPECT_EQ(waits, std::vector<std::string>{"WaitForSingleObject(0x0, 500)"});
  auto exec = sim.journal.Calls("ShellExecuteExA");
  ASSERT_EQ(exec.size(), 1u);
  // The mask 0x44 is SEE_MASK_NOCLOSEPROCESS (0x40), which asks for a process handle, plus
  // SEE_MASK_IDLIST (0x4), which names the folder by item list. The size 60 is that of the
  // structure with 32-bit pointers: 15 fields of 4 bytes.
  EXPECT_NE(exec[0].find("cbSize 60, fMask 0x44, hwnd " + sim::Hex(form->Handle())),
            std::string::npos);
  EXPECT_NE(exec[0].find("nShow 1"), std::string::npos);
  // The folder's item list is allocated for this call and has to be given back even though there
  // was no process to wait for.
  EXPECT_EQ(sim.system.OpenPidlCount(), 0);
}

TEST_F(AppTest, ControlPanelWaitsForItsProcessKeepsTheMenuWorkingAndFreesEverything) {
  Start();
  sim.system.startedProcessWaits = 2;
  bool choseDuringWait = false;
  sim.system.onWait = [&] {
    // The hook runs at every wait, and the click belongs to the first one alone. The flag is set
    // before anything is posted, so later waits fall straight through.
    if (choseDuringWait) return;
    choseDuringWait = true;
    // Posted like the tray's notification, so the wait's dispatch runs it.
    PostRightClick();
    support::AnswerMenusWith(sim, "Start button visible");
  };
  auto waits = CallsDuring("WaitForSingleObject", [&] { Choose("Control panel"); });
  // Two waits end without the process having finished and the third sees its end: 2 + 1 = 3.
  EXPECT_EQ(waits.size(), 3u);
  EXPECT_FALSE(form->Startbuttonvisible1->Checked());
  EXPECT_FALSE(Visible(shell.startButton));
  EXPECT_EQ(sim.system.OpenHandleCount(), 0);
  EXPECT_EQ(sim.system.OpenPidlCount(), 0);
}

TEST_F(AppTest, ShortcutsIntoTheSystem) {
  Start();
  EXPECT_EQ(CallsDuring("ShellExecuteA", [&] { Choose("Display properties"); }),
            std::vector<std::string>{"ShellExecuteA(" + sim::Hex(form->Handle()) +
                                     ", \"open\", \"rundll32.exe\", \"shell32.dll,Control_RunDLL "
                                     "desk.cpl,,0\", NULL, 1)"});
  // Only the last SendMessageA counts, since the menu and the shell may be sent others before it.
  // 0x112 is WM_SYSCOMMAND and 0xF140 is SC_SCREENSAVE.
  EXPECT_EQ(CallsDuring("SendMessageA", [&] { Choose("Start screensaver"); }).back(),
            "SendMessageA(" + sim::Hex(form->Handle()) + ", 0x112, 0xF140, 0x0)");
  sim.journal.Clear();
  // The click is made on the control directly because this command has no menu item. Its call
  // names the desktop window as owner, where the display command names the form.
  form->Image1->Click();
  EXPECT_EQ(sim.journal.Calls("ShellExecuteA"),
            std::vector<std::string>{"ShellExecuteA(" + sim::Hex(sim.windows.GetDesktopWindow()) +
                                     ", \"open\", \"" + kMakerWebAddress + "\", NULL, NULL, 5)"});
}

TEST_F(AppTest, AnErrorEscapingACommandIsReportedAndTheProgramGoesOn) {
  Start();
  // Only writes whose text mentions IsShortcut fail, so other registry writes still go through.
  sim.journal.Fail("RegSetValueExA", "IsShortcut");
  Choose("Show arrows");
  ASSERT_EQ(sim.windows.MessageBoxes().size(), 1u);
  // The full stop at the end comes from the error report; the exception's own text has none.
  EXPECT_EQ(sim.windows.MessageBoxes()[0].text, "Failed to set data for 'IsShortcut'.");
  EXPECT_EQ(sim.windows.MessageBoxes()[0].caption, "Nimbrel! 2000");
  EXPECT_TRUE(sim.windows.MessageBoxes()[0].type & win::kMbIconError);
  EXPECT_FALSE(form->ShowArrows1->Checked());  // as the registry holds: no value
  EXPECT_EQ(sim.registry.OpenKeyCount(), 0);

  // A further command through the same tray menu shows that the message loop survived the error.
  Choose("Start button visible");
  EXPECT_FALSE(Visible(shell.startButton));
  EXPECT_FALSE(app->Terminated());
}

TEST_F(AppTest, AnAnswerThatNamesNoCommandRunsNothing) {
  Start();
  // The cast turns the unsigned constant into -2, an answer outside the ids of the menu. It must
  // be dropped rather than matched to some item.
  sim.menus.onTrackPopupMenu = [](win::Handle, Hwnd) { return static_cast<int>(0xFFFFFFFE); };
  // Start has already hidden the application's window, so without this clearing its ShowWindow
  // call would fail the first check below.
  sim.journal.Clear();
  RightClickIcon();
  EXPECT_TRUE(sim.journal.Calls("ShowWindow").empty());
  EXPECT_TRUE(sim.journal.Calls("ExitWindowsEx").empty());
  EXPECT_TRUE(sim.journal.Calls("ShellExecuteA").empty());
  EXPECT_TRUE(sim.windows.MessageBoxes().empty());
}

TEST_F(AppTest, AboutWindowShowsHidesAndItsCloseButtonEndsLikeClose) {
  Start();
  Choose("About Nimbrel!");
  EXPECT_TRUE(form->Showing());
  // Hiding the window must not end the program, which lives on in the tray.
  form->RxSpeedButton2->Click();  // "Hide"
  EXPECT_FALSE(form->Showing());
  EXPECT_FALSE(app->Terminated());

  // Two elements are hidden first so that the close has something to show again.
  Choose("Start button visible");
  Choose("Tray Clock Visible");
  Choose("About Nimbrel!");
  form->RxSpeedButton3->Click();  // "Close"
  EXPECT_TRUE(Visible(shell.startButton));
  EXPECT_TRUE(Visible(shell.clock));
  // The check marks still say what the user hid.
  EXPECT_FALSE(form->Startbuttonvisible1->Checked());
  // Showing the elements again is a courtesy to the desktop, not a change of setting. The marks
  // stay off, so what is saved for the next start is the user's choice.
  EXPECT_TRUE(app->Terminated());
}

TEST_F(AppTest, CloseShowsEveryHiddenElementAndRemovesTheIcon) {
  Start();
  for (const char* c : {"Show desktop", "Start button visible", "Application Switchbar visible",
                        "Quick launch visible", "Tray Clock Visible"})
    Choose(c);
  Choose("Close");
  EXPECT_TRUE(app->Terminated());
  // The form is gone after this line. The loop below therefore works with the handles in shell,
  // which belong to the simulation.
  app.reset();  // the end of the message loop destroys the form
  for (Hwnd h : {shell.defView, shell.startButton, shell.taskSw, shell.quickLaunch, shell.clock})
    EXPECT_TRUE(Visible(h));
  EXPECT_TRUE(sim.menus.TrayIcons().empty());
}

// ---- the menu and a command that keeps the program busy ----

TEST_F(AppTest, WmNullIsPostedAsSoonAsTheMenuClosesBeforeTheChosenCommandRuns) {
  Start();
  sim.menus.chooseColorAnswer = 0x0000FF;
  // 0x0 is WM_NULL. Posting it to the owner after a tray menu is the customary way to make Windows
  // finish with the menu.
  const std::string null = "PostMessageA(" + sim::Hex(form->Handle()) + ", 0x0, 0x0, 0x0)";
  sim.journal.Clear();
  Choose("Text color");
  const auto journal = sim.journal.Texts();
  // Gives the index of the first line with this prefix, or -1. Comparing two indexes then tells
  // which call came first.
  auto at = [&](const std::string& prefix) {
    for (size_t i = 0; i < journal.size(); ++i)
      if (journal[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
    return -1;
  };
  const int track = at("TrackPopupMenu("), posted = at(null), dialog = at("ChooseColorA(");
  // The three lines must exist before they are compared: a missing post would give -1 and pass as
  // earlier than the dialog.
  ASSERT_GE(track, 0);
  ASSERT_GE(posted, 0);
  ASSERT_GE(dialog, 0);
  EXPECT_GT(posted, track);
  EXPECT_LT(posted, dialog) << "the dialog must not hold back the WM_NULL";
}

// The tag of every item, top to bottom, and the strip cell its picture is.
TEST_F(AppTest, EachItemHasItsTagAndTheTopLevelOnesTheirPicture) {
  Start();
  // The list is in the order of a walk that names each item ahead of its children, so it fixes the
  // nesting order as well as the tags.
  const std::vector<std::pair<std::string, int>> expected = {
      {"IconManager1", 1},
      {"TextColor1", 0},
      {"BackgroundColor1", 0},
      {"Transparent1", 0},
      {"N1", 0},
      {"ShowArrows1", 0},
      {"N4", 0},
      {"ApplytoActivedesktop1", 0},
      {"Taskbaroptions1", 7},
      {"Showdesktop1", 0},
      {"N5", 0},
      {"Startbuttonvisible1", 0},
      {"ApplicationSwitchbarvisible1", 0},
      {"Quicklaunchvisible1", 0},
      {"TrayClockVisible1", 0},
      {"N3", 0},
      {"DisplayProperties1", 5},
      {"Controlpanel1", 9},
      {"Startscreensaver1", 11},
      {"Powermanager1", 10},
      {"Shutdown1", 0},
      {"Reboot1", 0},
      {"Logoff1", 0},
      {"N2", 0},
      {"Force1", 0},
      {"Poweroff1", 0},
      {"N6", 0},
      {"Autorun", 2},
      {"Enable", 0},
      {"N7", 0},
      {"Exit1", 3},
      {"AboutNimbrel1", 6},
  };
  std::vector<std::pair<std::string, int>> actual;
  // A std::function rather than a plain lambda, because the walk has to call itself by name.
  std::function<void(vcl::TMenuItem*)> walk = [&](vcl::TMenuItem* parent) {
    for (vcl::TMenuItem* item : parent->Items()) {
      actual.emplace_back(item->Name(), item->Tag);
      walk(item);
    }
  };
  walk(form->RxPopupMenu1->Items());
  EXPECT_EQ(actual, expected);

  for (vcl::TMenuItem* item : form->RxPopupMenu1->Items()->Items()) {
    SCOPED_TRACE(item->Name());
    // The tag is taken from the expected list, not from the item, so the picture is judged against
    // the stated value.
    int tag = 0;
    for (const auto& [name, t] : expected)
      if (name == item->Name()) tag = t;
    vcl::TFont font;
    vcl::TColor color = vcl::clMenu;
    std::shared_ptr<vcl::TGraphic> graphic;
    int glyphs = 1;
    // The handler is called directly, with the arguments a menu would pass while drawing. graphic
    // goes in empty and stays so for an item without a picture.
    form->RxPopupMenu1GetItemParams(form->RxPopupMenu1, item, 0, &font, color, graphic, glyphs);
    if (tag == 0) {
      EXPECT_FALSE(graphic);
      continue;
    }
    ASSERT_TRUE(graphic);
    // Tags count from 1 and strip cells from 0: tag 1 is cell 0 and tag 11 is cell 10. The pixels
    // are compared, not the pointers, so the handler may hand out a copy.
    EXPECT_EQ(graphic->Pixels.data, form->PopupImg->GraphicCell(tag - 1)->Pixels.data);
  }
}

// "Close" chosen while "Control panel" waits for its process, after a
// choice that hid the start button in the same wait.
TEST_F(AppTest, CloseDuringTheControlPanelWaitEndsTheWaitAndTheProgram) {
  Start();
  // High enough that a wait which ignored the close would show up as many more calls.
  sim.system.startedProcessWaits = 100;
  std::vector<std::string> answers = {"Start button visible", "Close"};
  bool clicked = false;
  sim.system.onWait = [&] {
    if (clicked) return;
    clicked = true;
    // Each opening of the menu takes the next caption from the front of the list. The two clicks
    // posted below thus hide the start button first and then close.
    sim.menus.onTrackPopupMenu = [&](win::Handle menu, Hwnd) {
      const std::string caption = answers.front();
      answers.erase(answers.begin());
      return static_cast<int>(*sim.menus.MenuCommand(menu, caption));
    };
    for (int i = 0; i < 2; ++i) PostRightClick();
  };
  auto waits = CallsDuring("WaitForSingleObject", [&] { Choose("Control panel"); });
  EXPECT_TRUE(answers.empty());
  // Both commands run from the dispatch of the first wait, so the loop has to notice the end of
  // the program before it waits again.
  EXPECT_EQ(waits.size(), 1u) << "the wait goes on after the close";
  EXPECT_TRUE(app->Terminated());
  EXPECT_TRUE(Visible(shell.startButton));
  EXPECT_EQ(sim.system.OpenHandleCount(), 0);
  // The close shows the button again, yet the stored mark is False: the save follows the check
  // mark, not the window's momentary state.
  EXPECT_EQ(
      sim.registry.String("HKCU\\Software\\Quillaro\\Nimbrel! 2000", "Startbuttonvisible1_Checked"),
      "False");
  sim.journal.Clear();
  app->Run();  // ends at once, destroying everything
  EXPECT_TRUE(sim.journal.Calls("DispatchMessageA").empty());
  EXPECT_TRUE(sim.menus.TrayIcons().empty());
  EXPECT_TRUE(Visible(shell.startButton));
}

TEST_F(AppTest, ASecondControlPanelDuringTheWaitOpensTheFolderWithoutASecondWait) {
  Start();
  // The first process needs 2 + 1 = 3 waits, and the hook clicks during the first of them.
  sim.system.startedProcessWaits = 2;
  bool clicked = false;
  sim.system.onWait = [&] {
    if (clicked) return;
    clicked = true;
    PostRightClick();  // the menu still answers "Control panel"
  };
  auto waits = CallsDuring("WaitForSingleObject", [&] { Choose("Control panel"); });
  std::vector<std::string> processes;
  for (const auto& c : sim.journal.Lines())
    if (c.name == "ShellExecuteExA") processes.push_back(c.result);
  ASSERT_EQ(processes.size(), 2u);
  // The result holds the return value, a space and the process handle, so from a text like "1
  // 0x24" this takes "0x24".
  const std::string first = processes[0].substr(processes[0].find(' ') + 1);
  // The three waits name the first process. A nested wait for the second would add calls with
  // another handle.
  EXPECT_EQ(waits, std::vector<std::string>(3, "WaitForSingleObject(" + first + ", 500)"));
  // The second process handle is not waited for, but it still has to be closed.
  EXPECT_EQ(sim.system.OpenHandleCount(), 0);
  EXPECT_FALSE(app->Terminated());
}

// The close query's save fails and its error box waits; a command chosen
// from the tray meanwhile would hide again what the close showed.
TEST_F(AppTest, NoCommandRunsWhileTheCloseIsUnderWay) {
  Start();
  sim.journal.Fail("RegSetValueExA", "");
  int boxes = 0;
  sim.windows.onMessageBox = [&] {
    // The command is attempted once, at the first box. Later boxes are only counted, which keeps
    // the hook from nesting.
    if (++boxes > 1) return;
    // "Close" itself opened the menu a moment ago; clearing removes that call, so any
    // TrackPopupMenu found later is from the attempt below.
    sim.journal.Clear();
    Choose("Start button visible");
  };
  Choose("Close");
  EXPECT_GE(boxes, 1);
  EXPECT_TRUE(sim.journal.Calls("TrackPopupMenu").empty()) << "the menu opened during the close";
  EXPECT_TRUE(Visible(shell.startButton));
  // The mark is untouched too, so the refused command left nothing half done.
  EXPECT_TRUE(form->Startbuttonvisible1->Checked());
  app.reset();
  EXPECT_TRUE(Visible(shell.startButton));
}

}  // namespace
