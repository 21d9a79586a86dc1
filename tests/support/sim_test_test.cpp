// The fixture itself: a test that leaves something behind fails through the
// fixture alone, with no check of its own, and the failure names what was left.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <iterator>

#include "components/registry.h"
#include "tests/support/journal_names.h"
#include "tests/support/sim_test.h"

namespace {

using win::HKey;

// One way to leave something behind, and the failure it must give.
struct Leak {
  const char* failure;
  void (*leave)(sim::SimWindows& sim);
};

const Leak kLeaks[] = {
    {"1 registry key(s) left open",
     [](sim::SimWindows& sim) {
       HKey key = 0;
       sim.registry.RegCreateKeyExA(win::kHkeyCurrentUser, "Software\\Leak", 0, win::kKeyAllAccess,
                                    &key, nullptr);
     }},
    {"1 handle(s) left open",
     [](sim::SimWindows& sim) {
       win::Handle token = 0;
       sim.system.OpenProcessToken(sim.system.GetCurrentProcess(), 0x28, &token);
     }},
    {"1 item id list(s) not freed",
     [](sim::SimWindows& sim) {
       win::Pidl pidl = 0;
       sim.system.SHGetSpecialFolderLocation(0, 3, &pidl);
     }},
    {"1 GDI object(s) not deleted",
     [](sim::SimWindows& sim) { sim.gdi.CreateSolidBrush(0x123456); }},
    {"1 DC(s) not released", [](sim::SimWindows& sim) { sim.gdi.GetDC(0); }},
    {"1 menu(s) not destroyed", [](sim::SimWindows& sim) { sim.menus.CreatePopupMenu(); }},
    {"1 tray icon(s) not removed",
     [](sim::SimWindows& sim) {
       win::NotifyIconData icon;
       icon.hwnd = sim.windows.GetDesktopWindow();
       icon.uID = 1;
       sim.menus.Shell_NotifyIconA(win::kNimAdd, icon);
     }},
    {"1 hotkey(s) not unregistered",
     [](sim::SimWindows& sim) { sim.windows.RegisterHotKey(0, 1, 0x3, 'H'); }},
};

// A test on the fixture whose body leaves kLeaks[current] behind.
int current = 0;
class LeakyTest : public support::SimTest {
 public:
  void TestBody() override { kLeaks[current].leave(sim); }
};

// Runs a whole test on the fixture, from construction to destruction, as the
// test runner does.
void RunLeakyTest() {
  LeakyTest test;
  test.TestBody();
}

TEST(SimTestFixture, ATestThatLeavesSomethingBehindFailsThroughTheFixtureAlone) {
  for (current = 0; current < static_cast<int>(std::size(kLeaks)); ++current) {
    SCOPED_TRACE(kLeaks[current].failure);
    EXPECT_NONFATAL_FAILURE(RunLeakyTest(), kLeaks[current].failure);
  }
}

// The same body, giving back what it took, passes.
class TidyTest : public support::SimTest {
 public:
  void TestBody() override {
    HKey key = 0;
    sim.registry.RegCreateKeyExA(win::kHkeyCurrentUser, "Software\\Tidy", 0, win::kKeyAllAccess,
                                 &key, nullptr);
    sim.registry.RegCloseKey(key);
    vcl::TRegistry reg;
    reg.OpenKey("Software\\Tidy", false);
  }
};

TEST(SimTestFixture, ATestThatGivesEverythingBackPasses) {
  {
    TidyTest test;
    test.TestBody();
  }
  EXPECT_FALSE(::testing::Test::HasFailure());
}

TEST(JournalNames, HandedOutHandlesGetNamesAndOthersKeepTheirValue) {
  sim::SimWindows sim;
  HKey a = 0, b = 0;
  sim.registry.RegCreateKeyExA(win::kHkeyCurrentUser, "Software\\A", 0, win::kKeyAllAccess, &a,
                               nullptr);
  sim.registry.RegOpenKeyExA(win::kHkeyCurrentUser, "Software\\Missing", 0, win::kKeyRead, &b);
  sim.registry.RegOpenKeyExA(win::kHkeyCurrentUser, "Software\\A", 0, win::kKeyRead, &b);
  sim.registry.RegCloseKey(b);
  sim.registry.RegCloseKey(a);
  sim.windows.FindWindowA(std::nullopt, std::string("x"));
  support::JournalNaming naming;
  naming.sources = {{"RegCreateKeyExA", "k#"}, {"RegOpenKeyExA", "k#"}};
  naming.callPrefix = "Reg";
  naming.withResults = true;
  const auto lines = support::NamedJournal(sim.journal.Lines(), naming);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].substr(lines[0].size() - 6), " -> k1");
  EXPECT_EQ(lines[1].substr(lines[1].size() - 5), " -> 2") << "a failure keeps its status";
  EXPECT_EQ(lines[2].substr(lines[2].size() - 6), " -> k2");
  EXPECT_EQ(lines[3], "RegCloseKey(k2)");
  EXPECT_EQ(lines[4], "RegCloseKey(k1)");
}

}  // namespace
