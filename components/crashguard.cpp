#include "components/crashguard.h"

#include <atomic>
#include <map>

#include "platform/win_api.h"

namespace vcl::crash {

namespace {

// A spin lock: the program's components come and go on one thread, and
// only a failing thread may look at the list at the same time.
std::atomic_flag busy = ATOMIC_FLAG_INIT;
struct Hold {
  Hold() {
    while (busy.test_and_set(std::memory_order_acquire)) {
    }
  }
  ~Hold() { busy.clear(std::memory_order_release); }
};
std::map<Token, std::function<void()>>& Undos() {
  static auto* undos = new std::map<Token, std::function<void()>>();  // outlives every static
  return *undos;
}
Token lastToken = 0;

}  // namespace

Token AddUndo(std::function<void()> undo) {
  Hold hold;
  Undos()[++lastToken] = std::move(undo);
  return lastToken;
}

void RemoveUndo(Token token) {
  Hold hold;
  Undos().erase(token);
}

void Install() { win::Api().system.SetCrashHandler(RunUndos); }

void RunUndos() {
  // The failing thread may be the one that holds the lock: it is never
  // coming back to release it, so the steps run without it then.
  const bool held = !busy.test_and_set(std::memory_order_acquire);
  const auto undos = Undos();
  if (held) busy.clear(std::memory_order_release);
  for (auto it = undos.rbegin(); it != undos.rend(); ++it) {
    try {
      it->second();
    } catch (...) {
      // One step failing must not cost the others.
    }
  }
}

}  // namespace vcl::crash
