// The crash guard's table of undo steps: what it runs, in which order, and
// that running it allocates nothing (the heap may be what failed).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "components/crashguard.h"
#include "components/trayicon.h"
#include "desktop/NewDesktop.h"
#include "desktop/TaskbarRoom.h"
#include "platform/sim/sim_windows.h"
#include "tests/support/sim_test.h"

// Every allocation of this test program goes through here, counted while
// `counting` is set.
namespace {
std::atomic<bool> counting{false};
std::atomic<int> allocations{0};
void* Allocate(std::size_t size) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

using namespace win;
namespace crash = vcl::crash;

namespace {

// Steps that note their name in a journal prepared beforehand.
struct Ran {
  char names[64] = {};
  int count = 0;
  std::string Text() const { return std::string(names, static_cast<size_t>(count)); }
};
struct Named {
  Ran* ran;
  char name;
};
void Note(void* context) {
  auto* step = static_cast<Named*>(context);
  step->ran->names[step->ran->count++] = step->name;
}

class CrashGuardTest : public support::SimTest {};

TEST_F(CrashGuardTest, RunningTheStepsAllocatesNothing) {
  Ran ran;
  Named a{&ran, 'a'}, b{&ran, 'b'}, c{&ran, 'c'};
  const crash::Token tokens[] = {crash::AddUndo(Note, &a), crash::AddUndo(Note, &b),
                                 crash::AddUndo(Note, &c)};
  allocations = 0;
  counting = true;
  crash::RunUndos();
  counting = false;
  EXPECT_EQ(allocations.load(), 0);
  EXPECT_EQ(ran.Text(), "cba");
  for (crash::Token token : tokens) crash::RemoveUndo(token);
}

TEST_F(CrashGuardTest, StepsRunNewestFirstAndARemovedStepNotAtAll) {
  // Each letter adds a step of that name, "-x" removes x's, "!" runs the
  // steps; a removed step's slot taken again holds the newest step.
  struct Case {
    const char* script;
    const char* ran;
  } cases[] = {
      {"abc!", "cba"},
      {"abc-b!", "ca"},
      {"abc-a-c!", "b"},
      {"abc-b d!", "dca"},
      {"ab-a-b!", "" /* nothing left */},
      {"ab!c!", "bacba"},  // "ba", then "cba": a run leaves the steps to their components
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.script);
    Ran ran;
    Named steps[26];
    crash::Token tokens[26] = {};
    for (const char* p = test.script; *p; ++p) {
      if (*p == '!') {
        crash::RunUndos();
      } else if (*p == '-') {
        ++p;
        crash::RemoveUndo(tokens[*p - 'a']);
        tokens[*p - 'a'] = 0;
      } else if (*p >= 'a' && *p <= 'z') {
        steps[*p - 'a'] = Named{&ran, *p};
        tokens[*p - 'a'] = crash::AddUndo(Note, &steps[*p - 'a']);
        ASSERT_NE(tokens[*p - 'a'], 0u);
      }
    }
    EXPECT_EQ(ran.Text(), test.ran);
    for (crash::Token token : tokens) crash::RemoveUndo(token);
  }
}

TEST_F(CrashGuardTest, AFullTableRefusesAStepAndTakesOneAgainOnceASlotIsFree) {
  Ran ran;
  std::vector<Named> steps(crash::kMaxUndos + 1, Named{&ran, 's'});
  std::vector<crash::Token> tokens;
  for (int i = 0; i < crash::kMaxUndos; ++i) tokens.push_back(crash::AddUndo(Note, &steps[i]));
  for (crash::Token token : tokens) ASSERT_NE(token, 0u);
  EXPECT_EQ(crash::AddUndo(Note, &steps.back()), 0u);
  crash::RemoveUndo(0);  // what a component whose step was refused removes
  crash::RunUndos();
  EXPECT_EQ(ran.count, crash::kMaxUndos);
  crash::RemoveUndo(tokens.front());
  tokens.front() = crash::AddUndo(Note, &steps.back());
  EXPECT_NE(tokens.front(), 0u);
  for (crash::Token token : tokens) crash::RemoveUndo(token);
}

// A component going away on its own thread while the guard runs its step
// must not be freed under the step.
TEST_F(CrashGuardTest, RemovingAStepWhileItRunsWaitsForItToEnd) {
  std::mutex m;
  std::condition_variable changed;
  bool entered = false, release = false, removed = false;
  struct Context {
    std::mutex* m;
    std::condition_variable* changed;
    bool* entered;
    bool* release;
  } context{&m, &changed, &entered, &release};
  const crash::Token token = crash::AddUndo(
      [](void* p) {
        auto* c = static_cast<Context*>(p);
        std::unique_lock<std::mutex> lock(*c->m);
        *c->entered = true;
        c->changed->notify_all();
        c->changed->wait(lock, [c] { return *c->release; });
      },
      &context);
  std::thread guardian([] { crash::RunUndos(); });
  {
    std::unique_lock<std::mutex> lock(m);
    changed.wait(lock, [&] { return entered; });
  }
  std::thread component([&] {
    crash::RemoveUndo(token);
    std::lock_guard<std::mutex> lock(m);
    removed = true;
    changed.notify_all();
  });
  {
    std::unique_lock<std::mutex> lock(m);
    EXPECT_FALSE(changed.wait_for(lock, std::chrono::milliseconds(100), [&] { return removed; }))
        << "the step was removed while it ran";
    release = true;
    changed.notify_all();
    changed.wait(lock, [&] { return removed; });
  }
  component.join();
  guardian.join();
}

// Once a component is gone, the guard has nothing of it left to call.
TEST_F(CrashGuardTest, ADestroyedComponentLeavesNoStepBehind) {
  sim.windows.AddClassicShell();
  auto* desktop = new TNewDesktop(nullptr);
  desktop->SetShowStartButton(false);
  desktop->SetShowTrayClock(false);
  auto* tray = new vcl::TCoolTrayIcon(nullptr);
  tray->Hint = "A tip too long for a string's own buffer";
  tray->AddIcon();
  ASSERT_EQ(sim.menus.TrayIcons().size(), 1u);
  sim.journal.Clear();
  crash::RunUndos();
  // Both steps are there while their components live.
  EXPECT_EQ(sim.journal.Calls("ShowWindow").size(), 2u);
  const auto removals = sim.journal.Calls("Shell_NotifyIconA");
  ASSERT_EQ(removals.size(), 1u);
  // Made when the icon was added: no copy of the tip at crash time.
  EXPECT_NE(removals[0].find("NIM_DELETE"), std::string::npos) << removals[0];
  EXPECT_NE(removals[0].find("szTip \"\""), std::string::npos) << removals[0];
  desktop->SetShowStartButton(false);  // hidden again, so its step would have work

  delete desktop;
  delete tray;
  sim.journal.Clear();
  crash::RunUndos();
  EXPECT_EQ(sim.journal.Texts(), std::vector<std::string>{});
}

// The taskbar's state goes back from the crash undo: putting it back takes
// no allocation of its own (the shell here notes its messages in place).
class QuietShell : public sim::System {
 public:
  using sim::System::System;
  std::uint64_t SHAppBarMessage(DWord message, AppBarData* data) override {
    if (count < 8) heard[count++] = {message, static_cast<DWord>(data->lParam)};
    return message == kAbmGetState ? kAbsAlwaysOnTop : 1;
  }
  struct Heard {
    DWord message, state;
  } heard[8] = {};
  int count = 0;
};

TEST_F(CrashGuardTest, PuttingTheTaskbarsStateBackAllocatesNothing) {
  sim::Journal journal;
  sim::HandleCounter handles;
  QuietShell shell(journal, handles);
  win::ApiScope scope(win::Platform{sim.windows, sim.registry, sim.system, shell, sim.gdi,
                                    sim.menus, sim.input});
  TTaskbarRoom room;
  room.Give(0x42);
  ASSERT_EQ(shell.count, 2);
  EXPECT_EQ(shell.heard[1].state, kAbsAlwaysOnTop | kAbsAutoHide);
  allocations = 0;
  counting = true;
  room.PutBack(0x42);
  counting = false;
  EXPECT_EQ(allocations.load(), 0);
  ASSERT_EQ(shell.count, 3);
  EXPECT_EQ(shell.heard[2].message, kAbmSetState);
  EXPECT_EQ(shell.heard[2].state, kAbsAlwaysOnTop);
}

}  // namespace
