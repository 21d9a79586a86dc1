#include "platform/win_api.h"

#include <cstdio>
#include <cstdlib>

namespace win {
namespace {
const Platform* g_api = nullptr;
}

const Platform& Api() {
  if (!g_api) {
    // A logic call before any backend exists is a wiring fault of the build,
    // not something the program can recover from.
    std::fputs("no Windows backend installed\n", stderr);
    std::abort();
  }
  return *g_api;
}

ApiScope::ApiScope(const Platform& platform) : platform_(platform), previous_(g_api) {
  g_api = &platform_;
}
ApiScope::~ApiScope() { g_api = previous_; }

}  // namespace win
