#include "components/crashguard.h"

#include <atomic>
#include <limits>

#include "platform/win_api.h"

namespace vcl::crash {

namespace {

// A slot is claimed by compare-and-swap, so it is only ever written by the
// one who claimed it, and a reader takes only slots that are complete.
enum : int { kFree, kWriting, kReady, kRunning };

struct Slot {
  std::atomic<int> state{kFree};
  std::atomic<Token> serial{0};
  Step step = nullptr;
  void* context = nullptr;
};

// Constant-initialised and trivially destroyed: usable before and after
// every other static.
Slot slots[kMaxUndos];
std::atomic<Token> lastSerial{0};

}  // namespace

Token AddUndo(Step step, void* context) {
  if (!step) return 0;
  for (Slot& slot : slots) {
    int expected = kFree;
    if (!slot.state.compare_exchange_strong(expected, kWriting, std::memory_order_acquire))
      continue;
    slot.step = step;
    slot.context = context;
    const Token serial = lastSerial.fetch_add(1, std::memory_order_relaxed) + 1;
    slot.serial.store(serial, std::memory_order_relaxed);
    slot.state.store(kReady, std::memory_order_release);
    return serial;
  }
  return 0;
}

void RemoveUndo(Token token) {
  if (!token) return;
  for (Slot& slot : slots) {
    if (slot.serial.load(std::memory_order_relaxed) != token) continue;
    for (;;) {
      int expected = kReady;
      if (slot.state.compare_exchange_weak(expected, kWriting, std::memory_order_acquire)) {
        slot.serial.store(0, std::memory_order_relaxed);
        slot.state.store(kFree, std::memory_order_release);
        return;
      }
      // Running: its object has to outlive the step.
      if (expected != kRunning && expected != kReady) return;
    }
  }
}

void Install() { win::Api().system.SetCrashHandler(RunUndos); }

void RunUndos() {
  // Newest first, by a search per step: the table is small, and a copy
  // to sort would allocate.
  Token below = std::numeric_limits<Token>::max();
  for (;;) {
    Slot* next = nullptr;
    Token serial = 0;
    for (Slot& slot : slots) {
      if (slot.state.load(std::memory_order_acquire) != kReady) continue;
      const Token s = slot.serial.load(std::memory_order_relaxed);
      if (s < below && s > serial) {
        next = &slot;
        serial = s;
      }
    }
    if (!next) return;
    below = serial;
    int expected = kReady;
    if (!next->state.compare_exchange_strong(expected, kRunning, std::memory_order_acquire))
      continue;  // removed meanwhile
    if (next->serial.load(std::memory_order_relaxed) == serial) {
      try {
        next->step(next->context);
      } catch (...) {
        // One step failing must not cost the others.
      }
    }
    // The component removes its own step, as it would without a crash.
    next->state.store(kReady, std::memory_order_release);
  }
}

}  // namespace vcl::crash
