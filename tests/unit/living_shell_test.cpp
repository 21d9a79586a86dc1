// TNewDesktop on shells that change under it and on the shells of later
// Windows versions: lookups made again, hidden elements kept hidden, the
// fallbacks of later layouts, every taskbar, and what the menu may offer.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "desktop/NewDesktop.h"
#include "desktop/ShellLookups.h"
#include "platform/sim/sim_windows.h"
#include "shell_layouts.h"
#include "tests/support/sim_test.h"

using namespace win;

namespace {

// Builds a simulated shell, constructs a TNewDesktop on it, then judges the component by two
// things: the visible flags of the simulated windows and the journal of the API calls it made. The
// shell has to exist first, because the constructor already walks the lookup chains and keeps the
// handles it finds. Expected calls are written as journal text and compared as strings, so this
// helper's hex form is part of what is compared. Tests that go through several layouts make a
// ScopedSim per case, and the component then works on that one instead of the fixture's
// simulation.
std::string X(Hwnd h) { return sim::Hex(h); }

// The helpers that touch a simulation read the fixture's own `sim`. A test that makes a local
// ScopedSim must ask that one for windows and journal lines, or it would look at a shell the
// component never saw.
class LivingShellTest : public support::SimTest {
 protected:
  // The journal is cleared before the action but not after it, so a test can still ask
  // sim.journal.Calls about the same action. The result is a copy, which a later JournalOf does
  // not disturb.
  std::vector<std::string> JournalOf(const std::function<void()>& act) {
    sim.journal.Clear();
    act();
    return sim.journal.Texts();
  }
  // The journal lines from the first that contains `from` on.
  std::vector<std::string> From(const std::vector<std::string>& lines, const std::string& from) {
    // When no line contains `from`, the search ends at lines.end() and the result is empty.
    // Callers therefore check or trim the size before they take the first few lines.
    auto it = std::find_if(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(from) != std::string::npos; });
    return std::vector<std::string>(it, lines.end());
  }
  bool Visible(Hwnd h) { return sim.windows.WindowOf(h).visible; }
};

// ---- a classic shell that never restarts: the operations as they were ----

TEST_F(LivingShellTest, OnAShellThatNeverRestartsEachOperationMakesExactlyItsOwnCalls) {
  // One component runs through the whole table, so the order of the steps matters: the four
  // elements are hidden first and shown again later, which gives ShowWindow first the argument 0
  // and then 5.
  auto shell = sim.windows.AddClassicShell();
  TNewDesktop md(nullptr);
  const std::string L = X(shell.listView);
  struct Step {
    const char* what;
    std::function<void()> act;
    std::vector<std::string> calls;
  };
  // In the colour step the two colours leave in the opposite order to the arguments: 0x445566,
  // passed second, goes out first with message 0x1026, and 0x112233 follows with 0x1024.
  const Step steps[] = {
      {"hide the start button",
       [&] { md.SetShowStartButton(false); },
       {"ShowWindow(" + X(shell.startButton) + ", 0)"}},
      {"hide the clock",
       [&] { md.SetShowTrayClock(false); },
       {"ShowWindow(" + X(shell.clock) + ", 0)"}},
      {"hide the task buttons",
       [&] { md.SetShowAppSwitchBar(false); },
       {"ShowWindow(" + X(shell.tabs) + ", 0)"}},
      {"hide the desktop",
       [&] { md.SetShowDesktop(false); },
       {"ShowWindow(" + X(shell.defView) + ", 0)"}},
      {"show the start button",
       [&] { md.SetShowStartButton(true); },
       {"ShowWindow(" + X(shell.startButton) + ", 5)"}},
      {"show the clock",
       [&] { md.SetShowTrayClock(true); },
       {"ShowWindow(" + X(shell.clock) + ", 5)"}},
      {"show the task buttons",
       [&] { md.SetShowAppSwitchBar(true); },
       {"ShowWindow(" + X(shell.tabs) + ", 5)"}},
      {"show the desktop",
       [&] { md.SetShowDesktop(true); },
       {"ShowWindow(" + X(shell.defView) + ", 5)"}},
      {"label colours",
       [&] { md.ApplyIconColors(0x112233, 0x445566, false, false); },
       {"SendMessageA(" + L + ", 0x1026, 0x0, 0x445566)",
        "SendMessageA(" + L + ", 0x1024, 0x0, 0x112233)",
        "SendMessageA(" + L + ", 0x1004, 0x0, 0x0)", "SendMessageA(" + L + ", 0x1015, 0x0, 0x2)"}},
  };
  // The whole journal of a step is compared, not just the expected line. A setter that first asked
  // IsWindow about its handle, or looked a window up again, would add a line and fail here.
  for (const Step& step : steps) EXPECT_EQ(JournalOf(step.act), step.calls) << step.what;
}

TEST_F(LivingShellTest, AReassertionWithNothingComeBackOnlyAsks) {
  auto shell = sim.windows.AddClassicShell();
  TNewDesktop md(nullptr);
  md.SetShowStartButton(false);
  md.SetShowTrayClock(false);
  // The loop below names the calls that may appear. Of the searches only those with parent 0x0,
  // among the top-level windows, are accepted; a FindWindowExA under some parent would mean that a
  // chain was walked again although no window was lost.
  const auto journal = JournalOf([&] { md.KeepHidden(); });
  EXPECT_TRUE(sim.journal.Calls("ShowWindow").empty());
  for (const auto& line : journal)
    EXPECT_TRUE(line.rfind("IsWindow(", 0) == 0 || line.rfind("IsWindowVisible(", 0) == 0 ||
                line.rfind("FindWindowExA(0x0, ", 0) == 0)
        << line;
  // Only the two hidden elements were asked whether they are visible.
  EXPECT_EQ(sim.journal.Calls("IsWindowVisible"),
            (std::vector<std::string>{"IsWindowVisible(" + X(shell.startButton) + ")",
                                      "IsWindowVisible(" + X(shell.clock) + ")"}));
}

// ---- keep hidden ----

TEST_F(LivingShellTest, ReassertionHidesOnlyHiddenElementsThatCameBack) {
  // Three elements are hidden by the component, but only the start button is made visible again
  // behind its back. The single ShowWindow expected below shows that the desktop and the clock,
  // still hidden, are left alone.
  auto shell = sim.windows.AddClassicShell();
  TNewDesktop md(nullptr);
  md.SetShowStartButton(false);
  md.SetShowDesktop(false);
  md.SetShowTrayClock(false);
  // The shell lays its taskbar out again: the start button comes back; the
  // clock stays hidden. Another tool hides the quick launch bar, which the
  // user left visible.
  sim.windows.WindowOf(shell.startButton).visible = true;
  // Writing the flag directly changes the window without a ShowWindow in the journal and without
  // the component knowing. To the component the quick launch bar is still an element the user
  // wants shown.
  sim.windows.WindowOf(shell.quickLaunch).visible = false;
  JournalOf([&] { md.KeepHidden(); });
  EXPECT_EQ(sim.journal.Calls("ShowWindow"),
            (std::vector<std::string>{"ShowWindow(" + X(shell.startButton) + ", 0)"}));
  EXPECT_FALSE(Visible(shell.startButton));
  EXPECT_FALSE(Visible(shell.quickLaunch));  // not ours to touch
  // The bar must not even be asked about, since the component never hid it. Asking first and
  // deciding afterwards would fail here although nothing visible changed.
  for (const auto& asked : sim.journal.Calls("IsWindowVisible"))
    EXPECT_EQ(asked.find(X(shell.quickLaunch)), std::string::npos) << asked;
}

TEST_F(LivingShellTest, AWindowShownAgainIsHiddenOnlyIfTheUserHidItAndItIsOne) {
  auto shell = sim.windows.AddClassicShell();
  TNewDesktop md(nullptr);
  md.SetShowStartButton(false);
  sim.windows.WindowOf(shell.startButton).visible = true;
  // This window has the class the start button is searched by and the same parent, so only its
  // handle tells the two apart. An empty journal means it was turned away without any call.
  Hwnd other = sim.windows.AddWindow("Button", "other", shell.trayWnd);
  EXPECT_TRUE(JournalOf([&] { md.WindowShown(other); }).empty());
  EXPECT_TRUE(JournalOf([&] { md.WindowShown(shell.clock); }).empty());
  // The notification alone is not enough: the window is asked whether it is visible before it is
  // hidden, and the order of these two lines is part of the expectation.
  EXPECT_EQ(JournalOf([&] { md.WindowShown(shell.startButton); }),
            (std::vector<std::string>{"IsWindowVisible(" + X(shell.startButton) + ")",
                                      "ShowWindow(" + X(shell.startButton) + ", 0)"}));
}

// ---- a restarted shell and stale handles ----

TEST_F(LivingShellTest, ARestartedShellIsFoundAgainThroughTheChainsAndGetsWhatTheUserHid) {
  auto old = sim.windows.AddClassicShell();
  TNewDesktop md(nullptr);
  md.SetShowStartButton(false);
  md.SetShowTrayClock(false);
  // Both top-level windows the chains start from are removed before the second shell is added, so
  // the lookups by class lead to the new windows and the handles kept from the old shell are
  // stale.
  for (Hwnd h : {old.progman, old.trayWnd}) sim.windows.RemoveWindow(h);
  auto now = sim.windows.AddClassicShell();
  const auto journal = JournalOf([&] { md.ShellRestarted(); });
  const auto h = md.WindowHandles();
  EXPECT_EQ(h.desktopView, now.defView);
  EXPECT_EQ(h.iconList, now.listView);
  EXPECT_EQ(h.taskBar, now.trayWnd);
  EXPECT_EQ(h.trayClock, now.clock);
  EXPECT_EQ(h.appSwitchBar, now.tabs);
  EXPECT_EQ(h.quickLaunch, now.quickLaunch);
  EXPECT_EQ(h.startButton, now.startButton);
  // The same chains as at construction, then the hidden elements only.
  const auto lookups = JournalOf([&] { TNewDesktop again(nullptr); });
  // The size is asserted first because begin() + lookups.size() would run past the end of a
  // shorter journal.
  ASSERT_GE(journal.size(), lookups.size());
  EXPECT_EQ(std::vector<std::string>(journal.begin(), journal.begin() + lookups.size()), lookups);
  EXPECT_FALSE(Visible(now.startButton));
  EXPECT_FALSE(Visible(now.clock));
  for (Hwnd shown : {now.defView, now.tabs, now.quickLaunch}) EXPECT_TRUE(Visible(shown));
  // Exactly two calls in the whole restart, for the start button and the clock. Elements the user
  // left visible get no ShowWindow, not even one that would show them.
  EXPECT_EQ(std::count_if(journal.begin(), journal.end(),
                          [](const std::string& l) { return l.rfind("ShowWindow(", 0) == 0; }),
            2);
}

TEST_F(LivingShellTest, AWindowThatIsGoneIsLookedUpAgainAloneBeforeUse) {
  auto shell = sim.windows.AddClassicShell();
  TNewDesktop md(nullptr);
  sim.windows.RemoveWindow(shell.clock);
  const Hwnd clock = sim.windows.AddWindow("TrayClockWClass", "12:01", shell.trayNotify);
  const auto journal = JournalOf([&] { md.RefindLost(); });
  EXPECT_EQ(md.WindowHandles().trayClock, clock);
  // Nine handles are checked, yet one FindWindowA and two FindWindowExA follow. Only the lost
  // clock has its chain walked, from the taskbar through the notification area down to the clock,
  // while the windows that still exist cost one question each.
  EXPECT_EQ(sim.journal.Calls("IsWindow").size(), 9u);
  EXPECT_EQ(sim.journal.Calls("FindWindowA"),
            (std::vector<std::string>{"FindWindowA(\"Shell_TrayWnd\", NULL)"}));
  EXPECT_EQ(sim.journal.Calls("FindWindowExA"),
            (std::vector<std::string>{
                "FindWindowExA(" + X(shell.trayWnd) + ", 0x0, \"TrayNotifyWnd\", NULL)",
                "FindWindowExA(" + X(shell.trayNotify) + ", 0x0, \"TrayClockWClass\", NULL)"}));
  // Close shows the clock of the shell running now.
  md.SetShowTrayClock(false);
  EXPECT_FALSE(Visible(clock));
  md.SetShowTrayClock(true);
  EXPECT_TRUE(Visible(clock));
}

// ---- the layouts of later shells ----

struct FallbackCase {
  const char* layout;
  // These two member pointers name the same element on both sides: the window the layout built and
  // the handle the component kept. They let one loop check the icon list, the task buttons and the
  // start button.
  Hwnd layouts::Shell::*window;
  Hwnd TNewDesktop::Handles::*kept;
  // The journal from the Part's chain's last stage on, with the names of
  // the tree: {P}rogman, {D}efView, {T}askbar, task {S}witch window.
  std::vector<std::string> tail;
};

// Handles are known only once a layout is built, so the table holds placeholders that are filled
// in afterwards. With {D} in it, "FindWindowExA({D}, 0x0" gets the hex handle of the desktop view.
// The replacement cuts exactly three characters, so a new placeholder must be three long as well.
std::string Fill(std::string text, const layouts::Shell& s) {
  const std::pair<const char*, Hwnd> names[] = {
      {"{D}", s.defView}, {"{T}", s.trayWnd}, {"{S}", s.taskSw}, {"{P}", s.progman}};
  for (const auto& [name, h] : names)
    for (size_t at; (at = text.find(name)) != std::string::npos;) text.replace(at, 3, X(h));
  return text;
}

TEST_F(LivingShellTest, FallbacksAreTriedOnlyAfterTheChainGaveNothingInTheirOrder) {
  // Each tail ends with the FindWindowA that opens the next chain, which proves that the search
  // stopped at its first match. On "7" the task list is found under MSTaskListWClass, so the
  // ToolbarWindow32 try seen on "xp" must not appear.
  const FallbackCase cases[] = {
      {"xp",
       &layouts::Shell::listView,
       &TNewDesktop::Handles::iconList,
       {"FindWindowExA({D}, 0x0, \"SysListView32\", \"\")",
        "FindWindowExA({D}, 0x0, \"SysListView32\", \"FolderView\")",
        "FindWindowA(\"Shell_TrayWnd\", NULL)"}},
      {"xp",
       &layouts::Shell::tasks,
       &TNewDesktop::Handles::appSwitchBar,
       {"FindWindowExA({S}, 0x0, \"SysTabControl32\", NULL)",
        "FindWindowExA({S}, 0x0, \"MSTaskListWClass\", NULL)",
        "FindWindowExA({S}, 0x0, \"ToolbarWindow32\", NULL)",
        "FindWindowA(\"Shell_TrayWnd\", NULL)"}},
      {"7",
       &layouts::Shell::tasks,
       &TNewDesktop::Handles::appSwitchBar,
       {"FindWindowExA({S}, 0x0, \"SysTabControl32\", NULL)",
        "FindWindowExA({S}, 0x0, \"MSTaskListWClass\", NULL)",
        "FindWindowA(\"Shell_TrayWnd\", NULL)"}},
      {"10",
       &layouts::Shell::startButton,
       &TNewDesktop::Handles::startButton,
       {"FindWindowExA({T}, 0x0, \"Button\", NULL)", "FindWindowExA({T}, 0x0, \"Start\", NULL)",
        "FindWindowA(\"Shell_TrayWnd\", NULL)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.layout) + " " + c.tail.front());
    support::ScopedSim local;
    const auto shell = layouts::Add(local, c.layout);
    TNewDesktop md(nullptr);
    EXPECT_EQ(md.WindowHandles().*c.kept, shell.*c.window);
    std::vector<std::string> tail;
    for (const auto& l : c.tail) tail.push_back(Fill(l, shell));
    auto from = From(local.journal.Texts(), tail.front());
    // Cuts the journal to the length of the expected tail. Taking the smaller size keeps a journal
    // that is too short as it is, so it fails the comparison instead of being padded with empty
    // strings.
    from.resize(std::min(from.size(), tail.size()));
    EXPECT_EQ(from, tail);
  }
}

TEST_F(LivingShellTest, AListViewWithAnotherTitleIsTakenLast) {
  Hwnd progman = sim.windows.AddWindow("Progman");
  Hwnd view = sim.windows.AddWindow("SHELLDLL_DefView", "", progman);
  // The title "Desktop" fits neither search that names a title. Only the third, whose NULL title
  // accepts any, can find this list, so the three lines below show the full order of the tries.
  Hwnd list = sim.windows.AddWindow("SysListView32", "Desktop", view);
  TNewDesktop md(nullptr);
  EXPECT_EQ(md.WindowHandles().iconList, list);
  const auto tail = From(sim.journal.Texts(), "SysListView32");
  ASSERT_GE(tail.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(tail.begin(), tail.begin() + 3),
            (std::vector<std::string>{
                "FindWindowExA(" + X(view) + ", 0x0, \"SysListView32\", \"\")",
                "FindWindowExA(" + X(view) + ", 0x0, \"SysListView32\", \"FolderView\")",
                "FindWindowExA(" + X(view) + ", 0x0, \"SysListView32\", NULL)"}));
}

TEST_F(LivingShellTest, TheDesktopViewIsFoundUnderATopLevelWorkerWWhenProgmanHasNone) {
  sim.windows.AddWindow("Progman", "Program Manager");
  Hwnd withView = sim.windows.AddWindow("WorkerW");
  Hwnd view = sim.windows.AddWindow("SHELLDLL_DefView", "", withView);
  Hwnd list = sim.windows.AddWindow("SysListView32", "FolderView", view);
  Hwnd empty = sim.windows.AddWindow("WorkerW");  // on top, so looked at first
  TNewDesktop md(nullptr);
  EXPECT_EQ(md.WindowHandles().desktopView, view);
  EXPECT_EQ(md.WindowHandles().iconList, list);
  const auto tail = From(sim.journal.Texts(), "\"WorkerW\"");
  ASSERT_GE(tail.size(), 4u);
  // The first WorkerW found has no view, so its handle is passed as the window to continue after,
  // and the search goes on to the next one. Stopping at the first WorkerW would leave the desktop
  // and its icon list unfound.
  EXPECT_EQ(std::vector<std::string>(tail.begin(), tail.begin() + 4),
            (std::vector<std::string>{
                "FindWindowExA(0x0, 0x0, \"WorkerW\", NULL)",
                "FindWindowExA(" + X(empty) + ", 0x0, \"SHELLDLL_DefView\", NULL)",
                "FindWindowExA(0x0, " + X(empty) + ", \"WorkerW\", NULL)",
                "FindWindowExA(" + X(withView) + ", 0x0, \"SHELLDLL_DefView\", NULL)"}));
}

TEST_F(LivingShellTest, OnSevenTheStartOrbIsTheTopLevelStartButtonOfTheTaskbarsProcess) {
  const auto shell = layouts::Add(sim, "7");
  // Another program's button titled "Start", above the orb in the z-order.
  Hwnd foreign = sim.windows.AddWindow("Button", "Start");
  // The process id is what sets this button apart: class and title are those of a start button,
  // and it would be met first.
  sim.windows.WindowOf(foreign).processId = 0x999;
  TNewDesktop md(nullptr);
  EXPECT_EQ(md.WindowHandles().startButton, shell.startButton);
  const auto tail = From(sim.journal.Texts(), "\"Start\", NULL)");
  ASSERT_GE(tail.size(), 2u);
  // The taskbar's process is read right after the last search below the taskbar has failed, which
  // gives the value that top-level buttons are compared with.
  EXPECT_EQ(tail[1], "GetWindowThreadProcessId(" + X(shell.trayWnd) + ")");
  md.SetShowStartButton(false);
  EXPECT_FALSE(Visible(shell.startButton));
  EXPECT_TRUE(Visible(foreign));
}

TEST_F(LivingShellTest, OnSevenTheStartOrbIsFoundWhateverItsTitleInTheUsersLanguage) {
  for (const char* title : {"Start", "Starten", ""}) {
    SCOPED_TRACE(std::string("title \"") + title + "\"");
    support::ScopedSim local;
    // The shell is built before the two foreign buttons, so both lie above the orb and are met
    // first. With the empty title all three buttons look alike except for their process.
    const auto shell = layouts::Add(local, "7");
    local.windows.WindowOf(shell.startButton).title = title;
    // Another program's buttons above the orb: one with the orb's title, one untitled.
    Hwnd sameTitle = local.windows.AddWindow("Button", title);
    local.windows.WindowOf(sameTitle).processId = 0x999;
    Hwnd untitled = local.windows.AddWindow("Button", "");
    local.windows.WindowOf(untitled).processId = 0x998;
    TNewDesktop md(nullptr);
    EXPECT_EQ(md.WindowHandles().startButton, shell.startButton);
    md.SetShowStartButton(false);
    EXPECT_FALSE(local.windows.WindowOf(shell.startButton).visible);
    EXPECT_TRUE(local.windows.WindowOf(sameTitle).visible);
    EXPECT_TRUE(local.windows.WindowOf(untitled).visible);
    md.SetShowStartButton(true);
  }
}

TEST_F(LivingShellTest, OnSevenNoButtonOfAnotherProcessIsTakenForTheOrb) {
  const auto shell = layouts::Add(sim, "7");
  sim.windows.WindowOf(shell.startButton).processId = 0x999;
  TNewDesktop md(nullptr);
  // The only candidate belongs to another process, so the handle stays 0. No start button is a
  // valid result and is preferred to hiding a stranger's window.
  EXPECT_EQ(md.WindowHandles().startButton, 0u);
}

// ---- the notification area's icons ----

// Its own toolbar or nothing: the pager's from XP on, the area's only one on
// 2000; where another toolbar could be taken instead, none is.
TEST(LivingShell, TheTrayIconsAreTheirOwnToolbarOrNothing) {
  const struct {
    const char* what;
    // Builds the shell in the simulation it is given, so it must run before the component is
    // constructed. The result and canHide are separate answers: on "11" the toolbar is found but
    // may not be hidden.
    std::function<Hwnd(support::ScopedSim&)> build;  // the icons' toolbar, or 0
    bool canHide;
  } cases[] = {
      {"2000", [](support::ScopedSim& s) { return s.windows.AddClassicShell().trayIcons; }, true},
      {"xp", [](support::ScopedSim& s) { return layouts::Add(s, "xp").trayIcons; }, true},
      {"10", [](support::ScopedSim& s) { return layouts::Add(s, "10").trayIcons; }, true},
      {"7, with the system icons' toolbar beside the pager",
       [](support::ScopedSim& s) {
         // The added toolbar sits directly under the notification area, while the wanted one
         // belongs to the pager. A search that took the area's first toolbar would hide the system
         // icons instead.
         const auto shell = layouts::Add(s, "7");
         s.windows.AddWindow("ToolbarWindow32", "System Promoted Notification Area",
                             shell.trayNotify);
         return shell.trayIcons;
       },
       true},
      {"11, under the XAML content",
       [](support::ScopedSim& s) { return layouts::Add(s, "11").trayIcons; }, false},
      {"an area without a toolbar",
       [](support::ScopedSim& s) {
         s.windows.RemoveWindow(s.windows.AddClassicShell().trayIcons);
         return Hwnd{0};
       },
       false},
      {"two toolbars and no pager",
       [](support::ScopedSim& s) {
         // With a second toolbar beside the classic one and no pager to decide between them, the
         // answer is 0 rather than a guess.
         s.windows.AddWindow("ToolbarWindow32", "", s.windows.AddClassicShell().trayNotify);
         return Hwnd{0};
       },
       false},
      {"a pager without a toolbar",
       [](support::ScopedSim& s) {
         // Once a pager exists, the toolbar must be inside it. The classic toolbar is still
         // directly under the area, but it is not used as a fallback.
         s.windows.AddWindow("SysPager", "", s.windows.AddClassicShell().trayNotify);
         return Hwnd{0};
       },
       false},
      {"no shell at all", [](support::ScopedSim&) { return Hwnd{0}; }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    support::ScopedSim local;
    const Hwnd icons = c.build(local);
    TNewDesktop md(nullptr);
    EXPECT_EQ(md.Window(seTrayIcons), icons);
    EXPECT_EQ(md.CanHide(seTrayIcons), c.canHide);
    // The toolbar is looked for under the notification area alone, never
    // among the top-level windows (as the chain's first stages may be).
    local.journal.Clear();
    // The lookup is called on its own, with the journal just cleared, so the searches checked
    // below are this function's and not those of the component's constructor.
    EXPECT_EQ(FindTrayIcons(), icons);
    for (const auto& call : local.journal.Calls("FindWindowExA"))
      EXPECT_TRUE(call.find("(0x0, ") == std::string::npos ||
                  call.find("\"TrayNotifyWnd\"") != std::string::npos)
          << call;
    // Cases without a toolbar, or with one that may not be hidden, end here; the hiding below
    // needs a real window.
    if (!icons || !c.canHide) continue;
    // Hidden alone: the clock beside it stays.
    local.journal.Clear();
    md.SetShown(seTrayIcons, false);
    EXPECT_EQ(local.journal.Calls("ShowWindow"),
              std::vector<std::string>{"ShowWindow(" + X(icons) + ", 0)"});
    EXPECT_FALSE(local.windows.WindowOf(icons).visible);
  }
}

// ---- every taskbar ----

TEST_F(LivingShellTest, EveryTaskbarFollowsTheStartButtonTaskButtonsAndClock) {
  const auto shell = layouts::Add(sim, "10");
  const auto second = layouts::AddSecondary(sim);
  TNewDesktop md(nullptr);
  // The second taskbar was there before the component, so it must be known from construction on.
  // If it were not, the checks below would fail for a less obvious reason.
  ASSERT_EQ(md.SecondaryWindows(seTaskBar), std::vector<Hwnd>{second.bar});
  md.SetShowStartButton(false);
  md.SetShowAppSwitchBar(false);
  md.SetShowTrayClock(false);
  for (Hwnd h :
       {shell.startButton, shell.tasks, shell.clock, second.start, second.tasks, second.clock})
    EXPECT_FALSE(Visible(h)) << X(h);
  // One call of the setter reaches both taskbars, the main one first and then the secondary one.
  EXPECT_EQ(JournalOf([&] { md.SetShowStartButton(true); }),
            (std::vector<std::string>{"ShowWindow(" + X(shell.startButton) + ", 5)",
                                      "ShowWindow(" + X(second.start) + ", 5)"}));
  EXPECT_TRUE(Visible(second.start));
}

TEST_F(LivingShellTest, ATaskbarThatAppearsLaterGetsTheCurrentState) {
  layouts::Add(sim, "10");
  TNewDesktop md(nullptr);
  md.SetShowStartButton(false);
  md.SetShowAppSwitchBar(false);
  const auto later = layouts::AddSecondary(sim);      // a monitor plugged in
  // The component was never told to hide the clock, so this one has to stay as it is: neither
  // hidden by the component nor shown again.
  sim.windows.WindowOf(later.clock).visible = false;  // hidden by someone else
  // No notification announces the new taskbar here. The reassertion itself has to discover it and
  // hide the two parts already chosen, the start button before the task buttons.
  md.KeepHidden();
  EXPECT_FALSE(Visible(later.start));
  EXPECT_FALSE(Visible(later.tasks));
  EXPECT_FALSE(Visible(later.clock));
  EXPECT_EQ(sim.journal.Calls("ShowWindow").back(), "ShowWindow(" + X(later.tasks) + ", 0)");
  for (const auto& call : sim.journal.Calls("ShowWindow"))
    EXPECT_EQ(call.find(X(later.clock)), std::string::npos) << call;
  // It follows from now on.
  md.SetShowStartButton(true);
  EXPECT_TRUE(Visible(later.start));
}

TEST_F(LivingShellTest, EveryTaskbarPartHiddenIsHiddenAgainOnEachReassertion) {
  const struct {
    const char* what;
    // The setter and the two windows it acts on are member pointers, so the three ways of hiding
    // again run unchanged for three parts and for the whole taskbar.
    void (TNewDesktop::*set)(bool);
    Hwnd layouts::Shell::*main;
    Hwnd layouts::Secondary::*other;
  } cases[] = {
      {"start button", &TNewDesktop::SetShowStartButton, &layouts::Shell::startButton,
       &layouts::Secondary::start},
      {"task buttons", &TNewDesktop::SetShowAppSwitchBar, &layouts::Shell::tasks,
       &layouts::Secondary::tasks},
      {"clock", &TNewDesktop::SetShowTrayClock, &layouts::Shell::clock, &layouts::Secondary::clock},
      {"whole taskbar", &TNewDesktop::SetShowTaskBar, &layouts::Shell::trayWnd,
       &layouts::Secondary::bar},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    support::ScopedSim local;
    const auto shell = layouts::Add(local, "10");
    const auto second = layouts::AddSecondary(local);
    TNewDesktop md(nullptr);
    auto visible = [&](Hwnd h) { return local.windows.WindowOf(h).visible; };
    (md.*c.set)(false);
    EXPECT_FALSE(visible(shell.*c.main));
    EXPECT_FALSE(visible(second.*c.other));
    // The shell shows the second taskbar's part again, and says so or not.
    local.windows.WindowOf(second.*c.other).visible = true;
    md.KeepHidden();
    EXPECT_FALSE(visible(second.*c.other)) << "KeepHidden";
    local.windows.WindowOf(second.*c.other).visible = true;
    md.WindowShown(second.*c.other);
    EXPECT_FALSE(visible(second.*c.other)) << "WindowShown";
    local.windows.WindowOf(second.*c.other).visible = true;
    // The shell has not really changed here, so the handles found again are the same ones. What
    // counts is that the choice to hide survives the new lookup and reaches the second taskbar as
    // well.
    md.ShellRestarted();
    EXPECT_FALSE(visible(second.*c.other)) << "ShellRestarted";
    (md.*c.set)(true);
    EXPECT_TRUE(visible(shell.*c.main));
    EXPECT_TRUE(visible(second.*c.other));
  }
}

// ---- what the menu may offer ----

TEST_F(LivingShellTest, OnlyElementsTheShellHasAndCanHideAreOffered) {
  struct Case {
    const char* layout;
    // The flags stand in the order of the checks at the end of the loop. On "10" only the quick
    // launch bar is missing, and on "11" the desktop alone can still be offered.
    bool desktop, start, tasks, quickLaunch, clock;
  };
  const Case cases[] = {
      {"xp", true, true, true, true, true},
      {"7", true, true, true, true, true},
      {"10", true, true, true, false, true},
      // The XAML content covers the old children; no clock at all.
      {"11", true, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    support::ScopedSim local;
    layouts::Add(local, c.layout);
    TNewDesktop md(nullptr);
    EXPECT_EQ(md.CanHide(seDesktop), c.desktop);
    EXPECT_EQ(md.CanHide(seStartButton), c.start);
    EXPECT_EQ(md.CanHide(seAppSwitchBar), c.tasks);
    EXPECT_EQ(md.CanHide(seQuickLaunch), c.quickLaunch);
    EXPECT_EQ(md.CanHide(seTrayClock), c.clock);
  }
}

}  // namespace
