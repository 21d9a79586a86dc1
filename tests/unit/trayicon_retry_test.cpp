// The tray icon with a shell that refuses it: asked again later, on a timer
// of the icon's own window, then only when a new taskbar is announced; removed
// only when it is really in.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "components/application.h"
#include "components/crashguard.h"
#include "components/trayicon.h"
#include "platform/sim/sim_windows.h"
#include "tests/support/sim_test.h"

using namespace win;

namespace {

using Timers = std::map<std::pair<Hwnd, std::uint64_t>, DWord>;

class TrayRetryTest : public support::SimTest {
 protected:
  vcl::TApplication app;
  std::unique_ptr<vcl::TCoolTrayIcon> tray;

  void SetUp() override {
    app.Initialize();
    app.SetTitle("Nimbrel! 2000");
  }
  void TearDown() override { tray.reset(); }

  // `refusals` NIM_ADDs fail from now on (-1: every one).
  void Refuse(int refusals) {
    if (refusals) sim.journal.Fail("Shell_NotifyIconA", "NIM_ADD", kErrorAccessDenied, refusals);
  }
  void Start() {
    tray = std::make_unique<vcl::TCoolTrayIcon>(nullptr);
    tray->SetIcon(Pixels{2, 2, std::vector<DWord>(4, 0x00FF00)}, 0xFFFFFF);
    tray->AddIcon();
  }
  Timers RetryAfter(DWord ms) const {
    return Timers{{{tray->WindowHandle(), vcl::TCoolTrayIcon::kRetryTimer}, ms}};
  }
  // Time passes by `ms`: the timers due fire and their messages are handled.
  void Elapse(DWord ms) {
    sim.windows.ElapseTimers(ms);
    sim.windows.PumpMessages();
  }
  void NewTaskbar() {
    sim.menus.TakeTrayIconsAway();
    sim.windows.Broadcast(sim.windows.RegisteredMessage("TaskbarCreated"), 0, 0);
    sim.windows.PumpMessages();
  }
  std::size_t Calls(const std::string& what) const {
    std::size_t n = 0;
    for (const auto& c : sim.journal.Calls("Shell_NotifyIconA"))
      if (c.find(what) != std::string::npos) ++n;
    return n;
  }
  bool IconIn() const { return sim.menus.TrayIcons().size() == 1; }
};

TEST_F(TrayRetryTest, RefusedTwiceTheIconIsAskedAgainUntilItIsInAndThenTheTimerIsGone) {
  Refuse(2);
  Start();
  EXPECT_FALSE(IconIn());
  EXPECT_EQ(sim.windows.Timers(), RetryAfter(500));
  Elapse(500);
  EXPECT_FALSE(IconIn());
  EXPECT_EQ(sim.windows.Timers(), RetryAfter(1000));
  Elapse(1000);
  EXPECT_TRUE(IconIn());
  EXPECT_TRUE(sim.windows.Timers().empty());
  EXPECT_EQ(Calls("NIM_ADD"), 3u);
  // In, it is asked no more, and a new picture reaches it.
  Elapse(60000);
  EXPECT_EQ(Calls("NIM_ADD"), 3u);
  const std::size_t modifies = Calls("NIM_MODIFY");
  tray->SetIcon(Pixels{2, 2, std::vector<DWord>(4, 0xFF0000)}, 0xFFFFFF);
  EXPECT_EQ(Calls("NIM_MODIFY"), modifies + 1);
  tray.reset();
  EXPECT_EQ(Calls("NIM_DELETE"), 1u);
  EXPECT_FALSE(IconIn());
}

TEST_F(TrayRetryTest, RefusedAlwaysItIsAskedSixTimesThenOnlyANewTaskbarBringsIt) {
  Refuse(1 + 6);
  Start();
  std::size_t adds = 1;
  for (DWord delay : vcl::TCoolTrayIcon::kRetryDelaysMs) {
    SCOPED_TRACE(delay);
    ASSERT_EQ(sim.windows.Timers(), RetryAfter(delay));
    EXPECT_EQ(sim.windows.ElapseTimers(delay - 1), 0) << "not before its time";
    Elapse(delay);
    EXPECT_EQ(Calls("NIM_ADD"), ++adds);
  }
  EXPECT_EQ(adds, 7u);
  EXPECT_TRUE(sim.windows.Timers().empty());
  EXPECT_FALSE(IconIn());
  // Not in: nothing to change or remove, a crash leaves nothing to undo.
  const std::size_t modifies = Calls("NIM_MODIFY");
  tray->SetIcon(Pixels{2, 2, std::vector<DWord>(4, 0xFF0000)}, 0xFFFFFF);
  vcl::crash::RunUndos();
  EXPECT_EQ(Calls("NIM_MODIFY"), modifies);
  EXPECT_EQ(Calls("NIM_DELETE"), 0u);

  NewTaskbar();
  EXPECT_TRUE(IconIn());
  EXPECT_EQ(Calls("NIM_ADD"), 8u);
  EXPECT_TRUE(sim.windows.Timers().empty());
  tray.reset();
  EXPECT_EQ(Calls("NIM_DELETE"), 1u);
}

// A new taskbar announced by a shell that kept its icons refuses the add as
// a duplicate: the icon is in all the same, asked no more, and removed at the end.
TEST_F(TrayRetryTest, ANewTaskbarThatKeptTheIconRefusesTheAddAndTheIconStaysIn) {
  Start();
  sim.windows.Broadcast(sim.windows.RegisteredMessage("TaskbarCreated"), 0, 0);
  sim.windows.PumpMessages();
  EXPECT_EQ(Calls("NIM_ADD"), 2u);
  EXPECT_TRUE(sim.windows.Timers().empty()) << "no retries for an icon that is in";
  tray.reset();
  EXPECT_EQ(Calls("NIM_DELETE"), 1u);
  EXPECT_FALSE(IconIn());
}

TEST_F(TrayRetryTest, AcceptedAtOnceNoTimerIsEverSet) {
  Start();
  EXPECT_TRUE(IconIn());
  NewTaskbar();  // a restarted shell that takes it too
  EXPECT_TRUE(IconIn());
  Elapse(60000);
  EXPECT_EQ(Calls("NIM_ADD"), 2u);
  EXPECT_TRUE(sim.journal.Calls("SetTimer").empty());
  EXPECT_TRUE(sim.journal.Calls("KillTimer").empty());
}

// A taskbar announced while the retries run takes the icon at once and ends
// them; a new taskbar that refuses it starts them over.
TEST_F(TrayRetryTest, ANewTaskbarAddsAtOnceAndARefusalThereStartsTheRetries) {
  Refuse(1);
  Start();
  ASSERT_EQ(sim.windows.Timers(), RetryAfter(500));
  // Its WM_TIMER is queued already when the taskbar comes: a late one asks
  // no more (the shell would refuse an icon it has).
  EXPECT_EQ(sim.windows.ElapseTimers(500), 1);
  NewTaskbar();
  EXPECT_TRUE(IconIn());
  EXPECT_TRUE(sim.windows.Timers().empty());
  Elapse(60000);
  EXPECT_EQ(Calls("NIM_ADD"), 2u);

  Refuse(2);
  NewTaskbar();
  EXPECT_FALSE(IconIn());
  EXPECT_EQ(sim.windows.Timers(), RetryAfter(500));
  // Gone from the old taskbar and refused by the new: nothing to remove.
  vcl::crash::RunUndos();
  EXPECT_EQ(Calls("NIM_DELETE"), 0u);
  Elapse(500);
  EXPECT_EQ(sim.windows.Timers(), RetryAfter(1000));
  // Refused by yet another taskbar, the retries start over from the first delay.
  Refuse(2);
  NewTaskbar();
  EXPECT_EQ(sim.windows.Timers(), RetryAfter(500));
  Elapse(500);
  EXPECT_EQ(sim.windows.Timers(), RetryAfter(1000));
  Elapse(1000);
  EXPECT_TRUE(IconIn());
  EXPECT_TRUE(sim.windows.Timers().empty());
  EXPECT_EQ(Calls("NIM_ADD"), 7u);
}

// Removed at the end only when in; a refused icon's timer goes with its window.
TEST_F(TrayRetryTest, DestructionRemovesTheIconOnlyWhenItIsIn) {
  // In this order, each case's refusals are used up before the next.
  struct Case {
    int refusals;
    std::size_t deletes;
  } cases[] = {{0, 1}, {1, 0}, {-1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusals);
    Refuse(c.refusals);
    Start();
    const Hwnd window = tray->WindowHandle();
    sim.journal.Clear();
    tray.reset();
    EXPECT_EQ(Calls("NIM_DELETE"), c.deletes);
    EXPECT_TRUE(sim.menus.TrayIcons().empty());
    EXPECT_FALSE(sim.windows.HasWindow(window));
    EXPECT_TRUE(sim.windows.Timers().empty());
  }
}

}  // namespace
