// The simulated Windows itself: the parts of it that tests lean on.
#include <gtest/gtest.h>

#include "platform/sim/sim_windows.h"
#include "tests/support/sim_test.h"

using namespace win;

namespace {

using SimWindows = support::SimTest;

TEST_F(SimWindows, FindWindowExTellsNullTitleFromEmptyTitle) {
  Hwnd parent = sim.AddWindow("SHELLDLL_DefView");
  Hwnd titled = sim.AddWindow("SysListView32", "FolderView", parent);
  Hwnd untitled = sim.AddWindow("SysListView32", "", parent);
  EXPECT_EQ(sim.FindWindowExA(parent, 0, "syslistview32", std::nullopt), titled);
  EXPECT_EQ(sim.FindWindowExA(parent, 0, "SysListView32", std::string()), untitled);
  EXPECT_EQ(sim.FindWindowExA(parent, titled, "SysListView32", std::nullopt), untitled);
  EXPECT_EQ(sim.FindWindowExA(0, 0, "SHELLDLL_DefView", std::nullopt), parent)
      << "a null parent searches the top-level windows";
}

TEST_F(SimWindows, NewerTopLevelWindowsAreFoundFirst) {
  Hwnd older = sim.AddWindow("Shell_TrayWnd");
  Hwnd newer = sim.AddWindow("Shell_TrayWnd");
  EXPECT_NE(older, newer);
  EXPECT_EQ(sim.FindWindowA("Shell_TrayWnd", std::nullopt), newer);
}

TEST_F(SimWindows, VisibilityFollowsAncestors) {
  auto shell = sim.AddClassicShell();
  EXPECT_TRUE(sim.IsWindowVisible(shell.listView));
  sim.ShowWindow(shell.defView, kSwHide);
  EXPECT_FALSE(sim.IsWindowVisible(shell.listView));
  EXPECT_TRUE(sim.WindowOf(shell.listView).visible) << "its own style is untouched";
}

TEST_F(SimWindows, ListViewAnswersColourAndCountMessages) {
  auto shell = sim.AddClassicShell(4);
  EXPECT_EQ(sim.SendMessageA(shell.listView, kLvmGetTextBkColor, 0, 0), kClrDefault);
  sim.SendMessageA(shell.listView, kLvmSetTextBkColor, 0, static_cast<LParam>(kClrNone));
  EXPECT_EQ(static_cast<DWord>(sim.SendMessageA(shell.listView, kLvmGetTextBkColor, 0, 0)),
            kClrNone);
  EXPECT_EQ(sim.SendMessageA(shell.listView, kLvmGetItemCount, 0, 0), 4);
  EXPECT_EQ(sim.SendMessageA(0, kLvmGetItemCount, 0, 0), 0) << "no window, no answer";
}

TEST_F(SimWindows, FailureRulesMatchOnTheJournalTextAndCount) {
  sim.Fail("RegCreateKeyExA", "\"lnkfile\"", kErrorAccessDenied, 1);
  HKey k = 0;
  DWord disp = 0;
  EXPECT_EQ(sim.RegCreateKeyExA(kHkeyClassesRoot, "lnkfile", 0, kKeyAllAccess, &k, &disp),
            kErrorAccessDenied);
  EXPECT_EQ(sim.RegCreateKeyExA(kHkeyClassesRoot, "other", 0, kKeyAllAccess, &k, &disp),
            kErrorSuccess);
  sim.RegCloseKey(k);
  EXPECT_EQ(sim.RegCreateKeyExA(kHkeyClassesRoot, "lnkfile", 0, kKeyAllAccess, &k, &disp),
            kErrorSuccess)
      << "the rule was for one call only";
  sim.RegCloseKey(k);
  EXPECT_EQ(sim.OpenKeyCount(), 0);
  EXPECT_EQ(sim.Journal().front().result, "failed 5");
}

TEST_F(SimWindows, TokenHandlesAreCounted) {
  Handle token = 0;
  ASSERT_TRUE(sim.OpenProcessToken(sim.GetCurrentProcess(), 0x28, &token));
  EXPECT_EQ(sim.OpenHandleCount(), 1);
  EXPECT_TRUE(sim.CloseHandle(token));
  EXPECT_FALSE(sim.CloseHandle(token)) << "closing twice is an error";
  EXPECT_EQ(sim.OpenHandleCount(), 0);
}

}  // namespace
