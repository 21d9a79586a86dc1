// The two watches of the clean screen on the simulated Windows, each on its
// own: the idle count (one timer while the user works, the hooks only while
// the user is away) and the desktop double click (a hook only while on,
// whose procedure only notes and posts).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/DesktopDoubleClick.h"
#include "app/IdleHide.h"
#include "platform/sim/sim_windows.h"
#include "tests/support/sim_test.h"

namespace {

using win::DWord;
using win::Hwnd;
using win::Point;

// ---- the idle count ----

class IdleHideTest : public support::SimTest {
 protected:
  IdleHideTest() {
    idle = std::make_unique<TIdleHide>(nullptr);
    idle->OnIdle = [this] { ++idles; };
    idle->OnBack = [this] { ++backs; };
    sim.journal.Clear();
  }
  ~IdleHideTest() override { idle.reset(); }

  // The period of the count's timer; 0 when none runs.
  DWord Timer() {
    const auto timers = sim.windows.Timers();
    const auto it = timers.find({idle->WindowHandle(), TIdleHide::kTimer});
    return it == timers.end() ? 0 : it->second;
  }
  // `ms` go by; the timer comes each time its period has passed since it
  // was set, as the system sends it.
  void Pass(DWord ms) {
    Restarted();
    sim.input.tick += ms;
    sinceSet_ += ms;
    const DWord period = Timer();
    if (period && sinceSet_ >= period) {
      sinceSet_ = 0;
      sim.windows.PostMessageA(idle->WindowHandle(), win::kWmTimer, TIdleHide::kTimer, 0);
    }
    sim.windows.PumpMessages();
    Restarted();
  }
  // A timer set (again) starts its period now.
  void Restarted() {
    if (Calls("SetTimer") == setsSeen_) return;
    setsSeen_ = Calls("SetTimer");
    sinceSet_ = 0;
  }
  void User(DWord message, Point at = Point{300, 200}) {
    sim.input.UserInput(message, at);
    sim.windows.PumpMessages();
  }
  void Session(DWord change) {
    sim.windows.SendMessageA(idle->WindowHandle(), win::kWmWtsSessionChange, change, 0);
    sim.windows.PumpMessages();
  }
  int Hooks() {
    return sim.input.LiveHookCount(win::kWhMouseLl) + sim.input.LiveHookCount(win::kWhKeyboardLl);
  }
  size_t Calls(const std::string& fn) { return sim.journal.Calls(fn).size(); }

  std::unique_ptr<TIdleHide> idle;
  int idles = 0, backs = 0;
  size_t setsSeen_ = 0;
  DWord sinceSet_ = 0;
};

// Working, the user touches something before each count ends: one timer,
// set again for what is left, and never a hook.
TEST_F(IdleHideTest, WorkingCostsOneTimerAndNoWatch) {
  idle->SetTimeout(60000);
  EXPECT_EQ(Timer(), 60000u);
  Pass(20000);
  User(win::kWmKeyDown);
  Pass(40000);  // the timer comes 40 s after that key: set again for the 20 s left
  EXPECT_EQ(Timer(), 20000u);
  Pass(10000);
  User(win::kWmMouseMove, Point{400, 300});
  Pass(10000);
  EXPECT_EQ(Timer(), 50000u);
  EXPECT_EQ(idles, 0);
  EXPECT_EQ(sim.windows.Timers().size(), 1u);
  EXPECT_EQ(Calls("SetWindowsHookExA"), 0u) << "no watch while the user works";
  EXPECT_EQ(Calls("KillTimer") + 1, Calls("SetTimer")) << "one timer at a time";
  // Then the user leaves.
  Pass(50000);
  EXPECT_EQ(idles, 1);
  EXPECT_EQ(Timer(), 0u);
  EXPECT_EQ(Hooks(), 2);
}

TEST_F(IdleHideTest, AwayTheHooksGoOnAndTheFirstInputOfEachKindBringsTheUserBack) {
  const DWord inputs[] = {win::kWmMouseMove,  win::kWmLButtonDown, win::kWmRButtonDown,
                          win::kWmMouseWheel, win::kWmKeyDown,     win::kWmSysKeyDown};
  idle->SetTimeout(5000);
  for (DWord input : inputs) {
    SCOPED_TRACE(input);
    Pass(5000);
    ASSERT_TRUE(idle->Away());
    EXPECT_EQ(Timer(), 0u) << "no timer while away";
    EXPECT_EQ(Hooks(), 2);
    const int before = backs;
    sim.input.UserInput(input, Point{500, 500});
    EXPECT_EQ(backs, before) << "the hook only posts; the program acts on its own queue";
    sim.windows.PumpMessages();
    EXPECT_EQ(backs, before + 1);
    EXPECT_FALSE(idle->Away());
    EXPECT_EQ(Hooks(), 0) << "released at once";
    EXPECT_EQ(Timer(), 5000u) << "the count starts anew";
    sim.input.UserInput(win::kWmMouseMove, Point{300, 200});  // away from the next spot
    sim.input.tick += 1;
  }
  EXPECT_EQ(idles, static_cast<int>(std::size(inputs)));
  EXPECT_EQ(sim.input.OpenHookCount(), 0);
}

// A window that moves under a still mouse makes the system send a move that
// no hook hears; a move to where the cursor already is counts as no input
// either.
TEST_F(IdleHideTest, AMoveWithoutTheMouseMovingIsNoInput) {
  sim.windows.cursorPos = Point{640, 480};
  idle->SetTimeout(5000);
  Pass(5000);
  ASSERT_TRUE(idle->Away());
  const Hwnd under = sim.windows.AddWindow("Notepad", "moving");
  sim.windows.MoveWindow(under, 600, 450, 200, 100, true);
  sim.windows.PostMessageA(under, win::kWmMouseMove, 0, (480 - 450) << 16 | (640 - 600));
  sim.input.UserInput(win::kWmMouseMove, Point{640, 480});
  sim.windows.PumpMessages();
  EXPECT_TRUE(idle->Away());
  EXPECT_EQ(backs, 0);
  User(win::kWmMouseMove, Point{641, 480});
  EXPECT_EQ(backs, 1);
}

TEST_F(IdleHideTest, TheCountHoldsAcrossTheTicksWrapAround) {
  const struct {
    DWord now, last, idle;
  } cases[] = {
      {1000, 400, 600},   {0x00000010, 0xFFFFFFF0, 0x20},
      {0, 0xFFFFFFFF, 1}, {0x7FFFFFFF, 0, 0x7FFFFFFF},
      {400, 1000, 0},  // stamped after the tick read: just now
  };
  for (const auto& c : cases)
    EXPECT_EQ(TIdleHide::Elapsed(c.now, c.last), c.idle) << c.now << " " << c.last;

  sim.input.tick = sim.input.lastInput = 0xFFFFF000;
  idle->SetTimeout(10000);
  Pass(0x800);
  User(win::kWmKeyDown);  // at 0xFFFFF800
  Pass(10000 - 0x800);    // the tick wraps on the way
  EXPECT_EQ(sim.input.tick, 0x1710u);
  EXPECT_FALSE(idle->Away()) << "7952 ms since the key, not 49.7 days";
  EXPECT_EQ(Timer(), 0x800u);
  Pass(0x800);
  EXPECT_TRUE(idle->Away());
}

TEST_F(IdleHideTest, LockedOrBehindTheScreenSaverNothingIsHiddenOrShown) {
  idle->SetTimeout(5000);
  // The screen saver runs when the time is up: nothing hides, the count goes on.
  sim.input.screenSaverRunning = true;
  Pass(5000);
  EXPECT_FALSE(idle->Away());
  EXPECT_EQ(Timer(), 5000u);
  sim.input.screenSaverRunning = false;
  Pass(5000);
  EXPECT_TRUE(idle->Away());

  // Locked while away: an input on the lock screen shows nothing...
  Session(win::kWtsSessionLock);
  sim.input.UserInput(win::kWmKeyDown);
  sim.windows.PumpMessages();
  EXPECT_TRUE(idle->Away());
  EXPECT_EQ(backs, 0);
  // ... unlocking is the user's return.
  Session(win::kWtsSessionUnlock);
  EXPECT_FALSE(idle->Away());
  EXPECT_EQ(backs, 1);
  EXPECT_EQ(Timer(), 5000u);

  // Locked while counting: no timer until the unlock, which counts from the
  // last input.
  Session(win::kWtsSessionLock);
  EXPECT_EQ(Timer(), 0u);
  sim.input.tick += 60000;
  sim.windows.PostMessageA(idle->WindowHandle(), win::kWmTimer, TIdleHide::kTimer, 0);
  sim.windows.PumpMessages();
  EXPECT_FALSE(idle->Away()) << "a timer already queued hides nothing while locked";
  Session(win::kWtsSessionUnlock);
  EXPECT_EQ(Timer(), 10u) << "long past: at once";
  Pass(10);
  EXPECT_TRUE(idle->Away());
}

TEST_F(IdleHideTest, OffHoldsNothingAndEndingItShowsWhatItHid) {
  Pass(60000);
  EXPECT_EQ(Timer(), 0u);
  EXPECT_FALSE(sim.windows.SessionNotificationsTo(idle->WindowHandle()));
  for (const char* call : {"SetTimer", "SetWindowsHookExA", "WTSRegisterSessionNotification",
                           "GetLastInputInfo", "GetTickCount"})
    EXPECT_EQ(Calls(call), 0u) << call;

  idle->SetTimeout(5000);
  EXPECT_TRUE(sim.windows.SessionNotificationsTo(idle->WindowHandle()));
  Pass(5000);
  ASSERT_TRUE(idle->Away());
  idle->SetTimeout(0);
  EXPECT_EQ(backs, 1);
  EXPECT_FALSE(idle->Away());
  EXPECT_EQ(Timer(), 0u);
  EXPECT_EQ(sim.input.OpenHookCount(), 0);
  EXPECT_FALSE(sim.windows.SessionNotificationsTo(idle->WindowHandle()));
}

TEST_F(IdleHideTest, AWatchTheSystemDroppedIsSetAgainOnRenew) {
  idle->Renew();
  EXPECT_EQ(sim.input.OpenHookCount(), 0) << "nothing to renew while counting";
  idle->SetTimeout(5000);
  Pass(5000);
  ASSERT_TRUE(idle->Away());
  sim.input.DropHooks();
  User(win::kWmMouseMove, Point{10, 10});
  EXPECT_TRUE(idle->Away()) << "a dropped hook hears nothing";
  idle->Renew();
  EXPECT_EQ(Hooks(), 2);
  EXPECT_EQ(sim.input.OpenHookCount(), 2) << "the dropped ones are let go";
  User(win::kWmMouseMove, Point{20, 10});
  EXPECT_FALSE(idle->Away());
  EXPECT_EQ(backs, 1);
}

TEST_F(IdleHideTest, ShownElsewhereTheWatchGoesAndTheCountStartsOver) {
  idle->SetTimeout(5000);
  Pass(5000);
  ASSERT_TRUE(idle->Away());
  idle->ShownElsewhere();
  EXPECT_FALSE(idle->Away());
  EXPECT_EQ(backs, 0) << "nothing to show: it is shown";
  EXPECT_EQ(sim.input.OpenHookCount(), 0);
  EXPECT_EQ(Timer(), 10u) << "the user is still away";
}

// ---- the desktop double click ----

struct DoubleClickWorld {
  DoubleClickWorld() {
    shell = sim.windows.AddClassicShell();
    sim.input.Place(shell.progman, win::Rect{0, 0, 1024, 768});
    sim.input.Place(shell.defView, win::Rect{0, 0, 1024, 740});
    sim.input.Place(shell.listView, win::Rect{0, 0, 1024, 740});
    sim.input.listViewItems[shell.listView] = {win::Rect{20, 2, 70, 70}};
    above = sim.windows.AddWindow("Notepad", "above the desktop");
    sim.input.Place(above, win::Rect{300, 300, 600, 500});
    watch = std::make_unique<TDesktopDoubleClick>(nullptr);
    watch->DesktopWindows = [this] {
      return TDesktopDoubleClick::Desktop{shell.listView, shell.defView};
    };
    watch->OnDoubleClick = [this] { ++doubleClicks; };
  }
  ~DoubleClickWorld() { watch.reset(); }
  void Press(DWord message, Point at, DWord after) {
    sim.input.tick += after;
    sim.input.UserInput(message, at);
  }

  support::ScopedSim sim;
  sim::ClassicShell shell{};
  Hwnd above = 0;
  std::unique_ptr<TDesktopDoubleClick> watch;
  int doubleClicks = 0;
};

TEST(DesktopDoubleClick, OnlyTwoPressesOnAnEmptySpotWithinTheSystemsTimeAndRectangle) {
  struct Press {
    Point at;
    DWord after;  // ms after the previous one
  };
  const struct {
    const char* what;
    std::vector<Press> presses;
    int doubleClicks;
    bool iconsHidden = false;
    DWord doubleClickTime = 500;
    DWord message = win::kWmLButtonDown;
  } cases[] = {
      {"an empty spot", {{{700, 400}, 0}, {{701, 401}, 120}}, 1},
      {"an icon", {{{40, 30}, 0}, {{40, 30}, 120}}, 0},
      {"a window above the desktop", {{{400, 400}, 0}, {{400, 400}, 120}}, 0},
      {"two clicks slower than the system's time", {{{700, 400}, 0}, {{700, 400}, 501}}, 0},
      {"the same with a longer system time", {{{700, 400}, 0}, {{700, 400}, 501}}, 1, false, 900},
      {"two clicks further apart than its rectangle", {{{700, 400}, 0}, {{703, 400}, 100}}, 0},
      {"a third press starts the next pair",
       {{{700, 400}, 0}, {{700, 400}, 100}, {{700, 400}, 100}},
       1},
      {"four presses are two double clicks",
       {{{700, 400}, 0}, {{700, 400}, 100}, {{700, 400}, 100}, {{700, 400}, 100}},
       2},
      {"an empty spot with the icons hidden", {{{700, 400}, 0}, {{700, 400}, 120}}, 1, true},
      {"the right button",
       {{{700, 400}, 0}, {{700, 400}, 120}},
       0,
       false,
       500,
       win::kWmRButtonDown},
      {"a click on a window, then one on the desktop", {{{599, 400}, 0}, {{601, 400}, 100}}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DoubleClickWorld w;
    w.sim.input.doubleClickTime = c.doubleClickTime;
    if (c.iconsHidden) w.sim.windows.ShowWindow(w.shell.defView, win::kSwHide);
    w.watch->SetActive(true);
    for (const Press& p : c.presses) {
      w.Press(c.message, p.at, p.after);
      w.sim.windows.PumpMessages();
    }
    EXPECT_EQ(w.doubleClicks, c.doubleClicks);
  }
}

// The hook's procedure holds nothing up: it notes the press and posts; the
// looking (where the press landed, the list view asked) comes after, from the
// program's own queue.
TEST(DesktopDoubleClick, TheHookOnlyNotesAndPosts) {
  DoubleClickWorld w;
  w.watch->SetActive(true);
  w.sim.journal.Clear();
  w.Press(win::kWmLButtonDown, Point{700, 400}, 0);
  w.Press(win::kWmLButtonDown, Point{700, 400}, 100);
  EXPECT_EQ(w.sim.journal.Texts(),
            std::vector<std::string>{"PostMessageA(" + sim::Hex(w.watch->WindowHandle()) +
                                     ", 0x432, 0x0, 0x0)"});
  EXPECT_EQ(w.doubleClicks, 0);
  w.sim.windows.PumpMessages();
  EXPECT_EQ(w.doubleClicks, 1);
}

TEST(DesktopDoubleClick, TheMouseIsWatchedOnlyWhileOnAndADroppedHookIsSetAgain) {
  DoubleClickWorld w;
  EXPECT_EQ(w.sim.input.OpenHookCount(), 0);
  w.watch->Renew();
  EXPECT_EQ(w.sim.input.OpenHookCount(), 0) << "off, renewing sets nothing";
  w.watch->SetActive(true);
  EXPECT_EQ(w.sim.input.LiveHookCount(win::kWhMouseLl), 1);
  EXPECT_EQ(w.sim.input.LiveHookCount(win::kWhKeyboardLl), 0);

  w.sim.input.DropHooks();
  w.Press(win::kWmLButtonDown, Point{700, 400}, 0);
  w.Press(win::kWmLButtonDown, Point{700, 400}, 100);
  w.sim.windows.PumpMessages();
  EXPECT_EQ(w.doubleClicks, 0) << "a dropped hook hears nothing";
  w.watch->Renew();
  EXPECT_EQ(w.sim.input.OpenHookCount(), 1) << "the dropped one let go, a live one set";
  EXPECT_EQ(w.sim.input.LiveHookCount(win::kWhMouseLl), 1);
  w.Press(win::kWmLButtonDown, Point{700, 400}, 1000);
  w.Press(win::kWmLButtonDown, Point{700, 400}, 100);
  w.sim.windows.PumpMessages();
  EXPECT_EQ(w.doubleClicks, 1);

  w.watch->SetActive(false);
  EXPECT_EQ(w.sim.input.OpenHookCount(), 0);
}

}  // namespace
