#include "components/crashguard.h"

#include <map>
#include <mutex>

#include "platform/win_api.h"

namespace vcl::crash {

namespace {

std::mutex lock;
std::map<Token, std::function<void()>>& Undos() {
  static auto* undos = new std::map<Token, std::function<void()>>();  // outlives every static
  return *undos;
}
Token lastToken = 0;

}  // namespace

Token AddUndo(std::function<void()> undo) {
  std::lock_guard<std::mutex> hold(lock);
  Undos()[++lastToken] = std::move(undo);
  return lastToken;
}

void RemoveUndo(Token token) {
  std::lock_guard<std::mutex> hold(lock);
  Undos().erase(token);
}

void Install() { win::Api().system.SetCrashHandler(RunUndos); }

void RunUndos() {
  // The failing thread may be the one that holds the lock: it is never
  // coming back to release it, so the steps run without it then.
  std::unique_lock<std::mutex> hold(lock, std::try_to_lock);
  const auto undos = Undos();
  for (auto it = undos.rbegin(); it != undos.rend(); ++it) {
    try {
      it->second();
    } catch (...) {
      // One step failing must not cost the others.
    }
  }
}

}  // namespace vcl::crash
