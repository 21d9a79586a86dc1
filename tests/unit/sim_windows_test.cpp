// The simulated Windows itself: the parts of it that tests lean on.
#include <gtest/gtest.h>

#include "platform/sim/sim_windows.h"
#include "tests/support/sim_test.h"

using namespace win;

namespace {

using SimWindows = support::SimTest;

TEST_F(SimWindows, FindWindowExTellsNullTitleFromEmptyTitle) {
  Hwnd parent = sim.windows.AddWindow("SHELLDLL_DefView");
  Hwnd titled = sim.windows.AddWindow("SysListView32", "FolderView", parent);
  Hwnd untitled = sim.windows.AddWindow("SysListView32", "", parent);
  EXPECT_EQ(sim.windows.FindWindowExA(parent, 0, "syslistview32", std::nullopt), titled);
  EXPECT_EQ(sim.windows.FindWindowExA(parent, 0, "SysListView32", std::string()), untitled);
  EXPECT_EQ(sim.windows.FindWindowExA(parent, titled, "SysListView32", std::nullopt), untitled);
  EXPECT_EQ(sim.windows.FindWindowExA(0, 0, "SHELLDLL_DefView", std::nullopt), parent)
      << "a null parent searches the top-level windows";
}

TEST_F(SimWindows, NewerTopLevelWindowsAreFoundFirst) {
  Hwnd older = sim.windows.AddWindow("Shell_TrayWnd");
  Hwnd newer = sim.windows.AddWindow("Shell_TrayWnd");
  EXPECT_NE(older, newer);
  EXPECT_EQ(sim.windows.FindWindowA("Shell_TrayWnd", std::nullopt), newer);
}

TEST_F(SimWindows, VisibilityFollowsAncestors) {
  auto shell = sim.windows.AddClassicShell();
  EXPECT_TRUE(sim.windows.IsWindowVisible(shell.listView));
  sim.windows.ShowWindow(shell.defView, kSwHide);
  EXPECT_FALSE(sim.windows.IsWindowVisible(shell.listView));
  EXPECT_TRUE(sim.windows.WindowOf(shell.listView).visible) << "its own style is untouched";
}

TEST_F(SimWindows, ListViewAnswersColourAndCountMessages) {
  auto shell = sim.windows.AddClassicShell(4);
  EXPECT_EQ(sim.windows.SendMessageA(shell.listView, kLvmGetTextBkColor, 0, 0), kClrDefault);
  sim.windows.SendMessageA(shell.listView, kLvmSetTextBkColor, 0, static_cast<LParam>(kClrNone));
  EXPECT_EQ(static_cast<DWord>(sim.windows.SendMessageA(shell.listView, kLvmGetTextBkColor, 0, 0)),
            kClrNone);
  EXPECT_EQ(sim.windows.SendMessageA(shell.listView, kLvmGetItemCount, 0, 0), 4);
  EXPECT_EQ(sim.windows.SendMessageA(0, kLvmGetItemCount, 0, 0), 0) << "no window, no answer";
}

TEST_F(SimWindows, FailureRulesMatchOnTheJournalTextAndCount) {
  sim.journal.Fail("RegCreateKeyExA", "\"lnkfile\"", kErrorAccessDenied, 1);
  HKey k = 0;
  DWord disp = 0;
  EXPECT_EQ(sim.registry.RegCreateKeyExA(kHkeyClassesRoot, "lnkfile", 0, kKeyAllAccess, &k, &disp),
            kErrorAccessDenied);
  EXPECT_EQ(sim.registry.RegCreateKeyExA(kHkeyClassesRoot, "other", 0, kKeyAllAccess, &k, &disp),
            kErrorSuccess);
  sim.registry.RegCloseKey(k);
  EXPECT_EQ(sim.registry.RegCreateKeyExA(kHkeyClassesRoot, "lnkfile", 0, kKeyAllAccess, &k, &disp),
            kErrorSuccess)
      << "the rule was for one call only";
  sim.registry.RegCloseKey(k);
  EXPECT_EQ(sim.registry.OpenKeyCount(), 0);
  EXPECT_EQ(sim.journal.Lines().front().result, "failed 5");
}

// As on Windows: every key a volatile call creates is volatile, an existing
// key keeps what it was, a volatile key takes no stored child, and the
// volatile keys end with the logon session.
TEST_F(SimWindows, VolatileKeysEndWithTheLogonSessionAndTakeNoStoredChild) {
  sim.registry.CreateKey("HKCU\\Software\\Stored");
  HKey k = 0;
  auto create = [&](const std::string& path, DWord options) {
    const Long status =
        sim.registry.RegCreateKeyExA(kHkeyCurrentUser, path, options, kKeyAllAccess, &k, nullptr);
    if (status == kErrorSuccess) sim.registry.RegCloseKey(k);
    return status;
  };
  EXPECT_EQ(create("Software\\Stored\\Now\\Deeper", kRegOptionVolatile), kErrorSuccess);
  EXPECT_EQ(create("Software\\Stored", kRegOptionVolatile), kErrorSuccess);
  EXPECT_FALSE(sim.registry.IsVolatile("HKCU\\Software\\Stored"));
  EXPECT_TRUE(sim.registry.IsVolatile("HKCU\\Software\\Stored\\Now"));
  EXPECT_TRUE(sim.registry.IsVolatile("HKCU\\Software\\Stored\\Now\\Deeper"));
  EXPECT_EQ(create("Software\\Stored\\Now\\Kept", kRegOptionNonVolatile),
            kErrorChildMustBeVolatile);
  EXPECT_FALSE(sim.registry.KeyExists("HKCU\\Software\\Stored\\Now\\Kept"));
  EXPECT_EQ(create("Software\\Stored\\Now\\Deeper", kRegOptionNonVolatile), kErrorSuccess)
      << "opening an existing key is no creation";
  EXPECT_EQ(create("Software\\Stored\\Kept", kRegOptionNonVolatile), kErrorSuccess);
  sim.registry.EndLogonSession();
  EXPECT_FALSE(sim.registry.KeyExists("HKCU\\Software\\Stored\\Now"));
  EXPECT_TRUE(sim.registry.KeyExists("HKCU\\Software\\Stored\\Kept"));
  EXPECT_EQ(sim.registry.OpenKeyCount(), 0);
}

TEST_F(SimWindows, TokenHandlesAreCounted) {
  Handle token = 0;
  ASSERT_TRUE(sim.system.OpenProcessToken(sim.system.GetCurrentProcess(), 0x28, &token));
  EXPECT_EQ(sim.system.OpenHandleCount(), 1);
  EXPECT_TRUE(sim.system.CloseHandle(token));
  EXPECT_FALSE(sim.system.CloseHandle(token)) << "closing twice is an error";
  EXPECT_EQ(sim.system.OpenHandleCount(), 0);
}

// The parts of the simulated Windows write into one journal, so a test reads
// the calls in the order the program made them, whichever part answered.
TEST_F(SimWindows, EveryPartWritesIntoTheOneJournalInCallOrder) {
  HKey key = 0;
  sim.registry.RegCreateKeyExA(kHkeyCurrentUser, "Software\\Order", 0, kKeyAllAccess, &key,
                               nullptr);
  const Handle menu = sim.menus.CreatePopupMenu();
  const Hdc dc = sim.gdi.GetDC(0);
  sim.windows.GetDesktopWindow();
  sim.system.GetCurrentProcess();
  sim.gdi.ReleaseDC(0, dc);
  sim.menus.DestroyMenu(menu);
  sim.registry.RegCloseKey(key);
  std::vector<std::string> names;
  for (const auto& line : sim.journal.Lines()) names.push_back(line.name);
  EXPECT_EQ(names, (std::vector<std::string>{"RegCreateKeyExA", "CreatePopupMenu", "GetDC",
                                             "GetDesktopWindow", "GetCurrentProcess", "ReleaseDC",
                                             "DestroyMenu", "RegCloseKey"}));
}

// A test may clear the journal from inside a call (a menu's answer, a message
// box): the result of the call that was under way then lands on no line, not
// on a line written since.
TEST_F(SimWindows, AResultOfACallClearedAwayLandsOnNoLaterLine) {
  const Hwnd owner = sim.windows.AddWindow("Owner");
  const Handle menu = sim.menus.CreatePopupMenu();  // line 0; TrackPopupMenu is line 1
  sim.menus.onTrackPopupMenu = [&](Handle, Hwnd) {
    sim.journal.Clear();
    sim.windows.FindWindowA(std::string("None"), std::nullopt);
    sim.windows.FindWindowA(std::string("Owner"), std::nullopt);
    return 7;
  };
  EXPECT_EQ(sim.menus.TrackPopupMenu(menu, 0, 0, 0, owner), 7);
  ASSERT_EQ(sim.journal.Lines().size(), 2u);
  EXPECT_EQ(sim.journal.Lines()[0].result, "0x0");
  EXPECT_EQ(sim.journal.Lines()[1].result, sim::Hex(owner));
  sim.menus.DestroyMenu(menu);
}


// The shell's one appbar state frees every monitor's strip at once, whichever
// edge its taskbar lies along; a state set keeps only the bits the shell knows.
TEST(SimAppBar, TheWorkAreaIsTheScreenLessTheStripUnlessAutoHidden) {
  sim::SimWindows s;
  const Rect screen{0, 0, 800, 600};
  struct Edge {
    const char* what;
    Rect strip, area;
  };
  const Edge edges[] = {
      {"bottom", {0, 570, 800, 600}, {0, 0, 800, 570}},
      {"top", {0, 0, 800, 40}, {0, 40, 800, 600}},
      {"left", {0, 0, 60, 600}, {60, 0, 800, 600}},
      {"right", {750, 0, 800, 600}, {0, 0, 750, 600}},
  };
  s.system.monitors.clear();
  for (const Edge& e : edges) s.system.monitors.push_back({screen, e.strip});
  AppBarData data;
  for (DWord state : {kAbsAlwaysOnTop, kAbsAlwaysOnTop | kAbsAutoHide}) {
    data.lParam = static_cast<LParam>(state) | 0x100;
    EXPECT_EQ(s.system.SHAppBarMessage(kAbmSetState, &data), 1u);
    EXPECT_EQ(s.system.SHAppBarMessage(kAbmGetState, &data), state);
    for (std::size_t i = 0; i < std::size(edges); ++i) {
      SCOPED_TRACE(edges[i].what);
      EXPECT_EQ(sim::RectText(s.system.WorkArea(i)),
                sim::RectText(state & kAbsAutoHide ? screen : edges[i].area));
    }
  }
}

}  // namespace

// A sent WM_COPYDATA waits on its handler: a box that shows before the
// handler replies keeps the sender past any bound (a person reads it), so
// the send fails with ERROR_TIMEOUT; an early reply lets the sender go with
// that answer, whatever the handler returns after its box.
TEST_F(SimWindows, ASendTimesOutWhenItsHandlerShowsABoxBeforeReplying) {
  const struct {
    const char* what;
    bool replyFirst, box;
    bool sent;
    LResult answer;
    Long error;
  } cases[] = {
      {"no box", false, false, true, 7, 0},
      {"a box before the reply", false, true, false, 0, kErrorTimeout},
      {"the reply before the box", true, true, true, 5, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Hwnd target = sim.windows.CreateWindowExA(
        0, "door", "", 0, 0, 0, 0, 0, 0, [&](Hwnd, DWord msg, WParam, LParam) -> LResult {
          if (msg != kWmCopyData) return 0;
          if (c.replyFirst) sim.windows.ReplyMessage(5);
          if (c.box) sim.windows.MessageBoxA(0, "wait", "t", kMbOk);
          return 7;
        });
    LResult answer = -1;
    Long error = 0;
    EXPECT_EQ(sim.windows.SendCopyData(target, 0, 1, "x", 5000, &answer, &error), c.sent);
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(error, c.error);
    sim.windows.DestroyWindow(target);
  }
}
