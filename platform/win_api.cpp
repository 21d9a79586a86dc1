#include "platform/win_api.h"

#include <cstdio>
#include <cstdlib>

namespace win {
namespace {
WinApi* g_api = nullptr;
}

WinApi& Api() {
  if (!g_api) {
    // A logic call before any backend exists is a wiring fault of the build,
    // not something the program can recover from.
    std::fputs("no Windows backend installed\n", stderr);
    std::abort();
  }
  return *g_api;
}

ApiScope::ApiScope(WinApi& api) : previous_(g_api) { g_api = &api; }
ApiScope::~ApiScope() { g_api = previous_; }

}  // namespace win
