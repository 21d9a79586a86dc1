// The fixture every host test stands on: a simulated Windows installed for the
// test's lifetime, and a tear-down that fails the test when anything taken
// from it (a registry key, a handle, a GDI object, a DC, a menu, a tray icon)
// was not given back. A test checks leaks without saying so.
//
// The check runs as the fixture goes, after TearDown and after the members of
// a derived fixture (the application, its forms) are destroyed: what the
// program gives back when it ends counts as given back, what it keeps fails.
#pragma once

#include <gtest/gtest.h>

#include "platform/sim/sim_windows.h"
#include "platform/win_api.h"
#include "tests/support/leaks.h"

namespace support {

// Adds a failure for each kind of thing `sim` still holds.
inline void ExpectNothingLeft(const sim::SimWindows& sim) {
  for (const auto& leak : Leaks(sim)) ADD_FAILURE() << leak;
}

// A simulated Windows of its own for a scope inside a test (one case of a
// table), installed while it lives and checked like the fixture's when the
// scope ends. Declare it before the parts of the program the case makes.
class ScopedSim : public sim::SimWindows {
 public:
  ScopedSim() : scope_(platform) {}
  ~ScopedSim() { ExpectNothingLeft(*this); }

 private:
  win::ApiScope scope_;
};

// `Sim` is the simulated Windows or a test's extension of it.
template <class Sim>
class BasicSimTest : public ::testing::Test {
 protected:
  ~BasicSimTest() override { ExpectNothingLeft(sim); }

  Sim sim;
  win::ApiScope scope{sim.platform};
};

using SimTest = BasicSimTest<sim::SimWindows>;

}  // namespace support
