// TNewDesktop: the shell windows it finds and how it shows and hides them.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "desktop/NewDesktop.h"
#include "platform/sim/sim_windows.h"
#include "tests/support/sim_test.h"

using namespace win;

namespace {

// Gives each test a fresh simulated system with no shell windows on it. A test adds the windows it
// needs before it constructs TNewDesktop, since what gets found depends on what exists by then,
// and afterwards it compares handles, visibility or the journal of system calls.
class NewDesktopTest : public support::SimTest {
 protected:
};

TEST_F(NewDesktopTest, FindsEveryShellWindowThroughTheExactChains) {
  auto shell = sim.windows.AddClassicShell();
  TNewDesktop md(nullptr);
  auto h = md.WindowHandles();
  EXPECT_EQ(h.desktopView, shell.defView);
  EXPECT_EQ(h.iconList, shell.listView);
  EXPECT_EQ(h.taskBar, shell.trayWnd);
  EXPECT_EQ(h.trayClock, shell.clock);
  EXPECT_EQ(h.appSwitchBar, shell.tabs);
  EXPECT_EQ(h.quickLaunch, shell.quickLaunch);
  EXPECT_EQ(h.startButton, shell.startButton);
  EXPECT_EQ(md.Window(seTrayIcons), shell.trayIcons);

  // The journal writes handles as hexadecimal text, so the real ones are put into the same form to
  // build the expected calls.
  const std::string P = sim::Hex(shell.progman);
  const std::string D = sim::Hex(shell.defView);
  const std::string T = sim::Hex(shell.trayWnd);
  const std::string N = sim::Hex(shell.trayNotify);
  const std::string R = sim::Hex(shell.rebar);
  const std::string S = sim::Hex(shell.taskSw);
  const std::string I = sim::Hex(shell.trayIcons);
  // The full list in its order: one extra, missing or moved lookup fails the test. "Shell_TrayWnd"
  // comes back several times because each chain starts again from the top instead of reusing a
  // handle found earlier.
  const std::vector<std::string> expected = {
      "FindWindowA(\"Progman\", NULL)",
      "FindWindowExA(" + P + ", 0x0, \"Shelldll_Defview\", NULL)",
      "FindWindowExA(" + D + ", 0x0, \"SysListView32\", \"\")",
      "FindWindowA(\"Shell_TrayWnd\", NULL)",
      "FindWindowExA(" + T + ", 0x0, \"Button\", NULL)",
      "FindWindowA(\"Shell_TrayWnd\", NULL)",
      "FindWindowExA(" + T + ", 0x0, \"ReBarWindow32\", NULL)",
      "FindWindowExA(" + R + ", 0x0, \"MSTaskSwWClass\", NULL)",
      "FindWindowExA(" + S + ", 0x0, \"SysTabControl32\", NULL)",
      "FindWindowA(\"Shell_TrayWnd\", NULL)",
      "FindWindowExA(" + T + ", 0x0, \"ReBarWindow32\", NULL)",
      "FindWindowExA(" + R + ", 0x0, \"ToolbarWindow32\", NULL)",
      "FindWindowA(\"Shell_TrayWnd\", NULL)",
      "FindWindowExA(" + T + ", 0x0, \"TrayNotifyWnd\", NULL)",
      "FindWindowExA(" + N + ", 0x0, \"TrayClockWClass\", NULL)",
      "FindWindowA(\"Shell_TrayWnd\", NULL)",
      // The main taskbar of its own, beside the whole taskbar.
      "FindWindowA(\"Shell_TrayWnd\", NULL)",
      "FindWindowA(\"Shell_TrayWnd\", NULL)",
      "FindWindowExA(" + T + ", 0x0, \"TrayNotifyWnd\", NULL)",
      "FindWindowExA(" + N + ", 0x0, \"SysPager\", NULL)",
      "FindWindowExA(" + N + ", 0x0, \"ToolbarWindow32\", NULL)",
      // The icons' toolbar is taken only as the one toolbar there.
      "FindWindowExA(" + N + ", " + I + ", \"ToolbarWindow32\", NULL)",
      // The look for the taskbars of further monitors, which finds none here.
      "FindWindowExA(0x0, 0x0, \"Shell_SecondaryTrayWnd\", NULL)",
  };
  EXPECT_EQ(sim.journal.Texts(), expected);
}

TEST_F(NewDesktopTest, ConstructionValuesAndFixedCopyright) {
  sim.windows.AddClassicShell();
  TNewDesktop md(nullptr);
  EXPECT_FALSE(md.ShowArrows());
  EXPECT_TRUE(md.ShowDesktop() && md.ShowTaskBar() && md.ShowTrayClock() && md.ShowAppSwitchBar() &&
              md.ShowQuickLaunch() && md.ShowStartButton());
  EXPECT_EQ(md.TextColor(), vcl::clWhite);
  EXPECT_EQ(md.BackColor(), vcl::clBlack);
  EXPECT_TRUE(md.Transparent());
  EXPECT_FALSE(md.RefreshAD());
  md.SetCopyright("Someone else");
  // The setter accepts the call but the value stays as it was, and the property table must report
  // the same text as the getter.
  EXPECT_EQ(md.Copyright(), "Quillaro");
  EXPECT_EQ(md.FindProperty("copyright")->getString(), "Quillaro");
}

// The untitled list view is asked for first; a titled one is found only by
// the lookups tried after that one gave nothing.
TEST_F(NewDesktopTest, UntitledListViewIsPreferredToATitledOne) {
  Hwnd progman = sim.windows.AddWindow("Progman");
  // The spelling differs from the "Shelldll_Defview" that the lookup asks for. Window class names
  // are matched without regard to case, so the view is still found.
  Hwnd view = sim.windows.AddWindow("SHELLDLL_DefView", "", progman);
  sim.windows.AddWindow("SysListView32", "FolderView", view);
  Hwnd untitled = sim.windows.AddWindow("SysListView32", "", view);
  TNewDesktop md(nullptr);
  EXPECT_EQ(md.WindowHandles().desktopView, view);
  EXPECT_EQ(md.WindowHandles().iconList, untitled);
}

TEST_F(NewDesktopTest, MissingProgmanSearchesTopLevelWindows) {
  Hwnd loneView = sim.windows.AddWindow("SHELLDLL_DefView");
  Hwnd list = sim.windows.AddWindow("SysListView32", "", loneView);
  TNewDesktop md(nullptr);
  EXPECT_EQ(md.WindowHandles().desktopView, loneView);
  EXPECT_EQ(md.WindowHandles().iconList, list);
  // The second call, right after the failed search for "Progman". The missing window's zero handle
  // is passed on as the parent, and a zero parent makes FindWindowExA search the top-level
  // windows.
  EXPECT_EQ(sim.journal.Texts()[1], "FindWindowExA(0x0, 0x0, \"Shelldll_Defview\", NULL)");
}

TEST_F(NewDesktopTest, WithoutTaskbarTheFirstTopLevelButtonIsTaken) {
  sim.windows.AddWindow("Button", "older");
  Hwnd newest = sim.windows.AddWindow("Button", "newest");
  TNewDesktop md(nullptr);
  // The missing taskbar gives a zero parent, so the button is looked for among the top-level
  // windows. The newest window is the first one that search meets.
  EXPECT_EQ(md.WindowHandles().startButton, newest);
  // The windows that really need the taskbar come back as 0 instead of some unrelated window.
  EXPECT_EQ(md.WindowHandles().taskBar, 0u);
  EXPECT_EQ(md.WindowHandles().trayClock, 0u);
}

// Describes one switch through member pointers, so a single test body can run the same steps on
// every row. The window is a pointer into ClassicShell because its handle is known only once a
// shell has been added.
struct VisibilityCase {
  const char* name;
  void (TNewDesktop::*set)(bool);
  bool (TNewDesktop::*get)() const;
  Hwnd sim::ClassicShell::*window;
};

// The name serves both as the trace text and as the key given to FindProperty, so it must match
// the published property exactly.
const VisibilityCase kVisibility[] = {
    {"ShowDesktop", &TNewDesktop::SetShowDesktop, &TNewDesktop::ShowDesktop,
     &sim::ClassicShell::defView},
    {"ShowTaskBar", &TNewDesktop::SetShowTaskBar, &TNewDesktop::ShowTaskBar,
     &sim::ClassicShell::trayWnd},
    {"ShowTrayClock", &TNewDesktop::SetShowTrayClock, &TNewDesktop::ShowTrayClock,
     &sim::ClassicShell::clock},
    {"ShowAppSwitchBar", &TNewDesktop::SetShowAppSwitchBar, &TNewDesktop::ShowAppSwitchBar,
     &sim::ClassicShell::tabs},
    {"ShowQuickLaunch", &TNewDesktop::SetShowQuickLaunch, &TNewDesktop::ShowQuickLaunch,
     &sim::ClassicShell::quickLaunch},
    {"ShowStartButton", &TNewDesktop::SetShowStartButton, &TNewDesktop::ShowStartButton,
     &sim::ClassicShell::startButton},
};

TEST_F(NewDesktopTest, EachVisibilitySetterActsOnlyOnChange) {
  auto shell = sim.windows.AddClassicShell();
  for (const auto& c : kVisibility) {
    SCOPED_TRACE(c.name);
    // A new object for each row starts with every flag true, while the shell windows are shared by
    // all rows. That is why each round ends by showing its window again.
    TNewDesktop md(nullptr);
    const std::string h = sim::Hex(shell.*c.window);
    sim.journal.Clear();
    (md.*c.set)(true);  // already True after construction
    EXPECT_TRUE(sim.journal.Calls("ShowWindow").empty());
    (md.*c.set)(false);
    (md.*c.set)(false);
    EXPECT_FALSE((md.*c.get)());
    EXPECT_FALSE(sim.windows.WindowOf(shell.*c.window).visible);
    (md.*c.set)(true);
    EXPECT_TRUE(sim.windows.WindowOf(shell.*c.window).visible);
    // Four calls of the setter leave just two entries, because the first true and the second false
    // change nothing. The 0 hides the window and the 5 shows it.
    EXPECT_EQ(sim.journal.Calls("ShowWindow"),
              (std::vector<std::string>{"ShowWindow(" + h + ", 0)", "ShowWindow(" + h + ", 5)"}));
    // The property table reaches the same setter.
    sim.journal.Clear();
    md.FindProperty(c.name)->setOrdinal(0);
    EXPECT_EQ(sim.journal.Calls("ShowWindow"),
              (std::vector<std::string>{"ShowWindow(" + h + ", 0)"}));
    (md.*c.set)(true);
  }
}

// Everything per element reaches its row by id or by name: a row out of
// place or a name given twice would act on another element.
TEST(ShellElements, EachRowStandsAtItsIdUnderNamesOfItsOwn) {
  std::set<std::string> names, properties;
  for (std::size_t i = 0; i < kShellElementCount; ++i) {
    const TShellElementRow& row = kShellElements[i];
    // A table with fewer rows than its count would end in rows of null pointers. The test has to
    // stop here, before the name is used as text below.
    ASSERT_NE(row.name, nullptr) << "no row for id " << i;
    ASSERT_NE(row.property, nullptr) << row.name;
    SCOPED_TRACE(row.name);
    EXPECT_EQ(static_cast<std::size_t>(row.element), i);
    // Compares addresses, so looking up an element by its id must lead to this very row and not to
    // an equal copy.
    EXPECT_EQ(&RowOf(row.element), &row);
    EXPECT_EQ(ElementNamed(row.name), &row);
    // insert reports false in `second` when the name is already in the set, which is how a
    // repeated name shows up.
    EXPECT_TRUE(names.insert(row.name).second);
    EXPECT_TRUE(properties.insert(row.property).second);
    EXPECT_TRUE(row.find || row.findOnSecondary) << "found nowhere";
  }
  // Names are matched exactly, case included, and an unknown or empty name gives null rather than
  // some default row.
  EXPECT_EQ(ElementNamed("startbutton"), nullptr);
  EXPECT_EQ(ElementNamed(""), nullptr);
}

TEST_F(NewDesktopTest, HidingTheDesktopViewHidesTheIconsWithIt) {
  auto shell = sim.windows.AddClassicShell();
  TNewDesktop md(nullptr);
  md.SetShowDesktop(false);
  // Only the view receives the hide. IsWindowVisible also looks at the parents, so the list inside
  // counts as hidden although its own flag has not changed.
  EXPECT_FALSE(sim.windows.IsWindowVisible(shell.listView));
}

TEST_F(NewDesktopTest, ZeroHandleStillChangesTheFlagAndCallsShowWindow) {
  TNewDesktop md(nullptr);  // no shell at all
  // A window that was not found does not stop the setter: the flag changes and ShowWindow is still
  // called, with a zero handle.
  md.SetShowTrayClock(false);
  EXPECT_FALSE(md.ShowTrayClock());
  EXPECT_EQ(sim.journal.Calls("ShowWindow"), (std::vector<std::string>{"ShowWindow(0x0, 0)"}));
}

// Destruction shows nothing again and touches nothing: the main form's close
// does the showing.
TEST_F(NewDesktopTest, DestructionMakesNoCall) {
  auto shell = sim.windows.AddClassicShell();
  // Created on the heap so that the destructor runs at a chosen point, after the journal has been
  // emptied, and whatever the journal then holds must come from it.
  auto* md = new TNewDesktop(nullptr);
  md->SetShowStartButton(false);
  md->SetShowTrayClock(false);
  md->SetShowArrows(true);
  sim.journal.Clear();
  delete md;
  EXPECT_TRUE(sim.journal.Lines().empty());
  EXPECT_FALSE(sim.windows.WindowOf(shell.startButton).visible);
  EXPECT_FALSE(sim.windows.WindowOf(shell.clock).visible);
}

}  // namespace
