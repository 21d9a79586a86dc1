// A fixture for tests that start the whole program on the simulated Windows
// as the program entry starts it, up to its message loop, and end it with
// the test. For tests linked with the program.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/IdleHide.h"
#include "app/Startup.h"
#include "app/Unit1.h"
#include "autostart/ostrelinAutostart.h"
#include "components/application.h"
#include "tests/support/sim_test.h"

namespace support {

// The user away for the whole time of the idle rule: its count's timer comes
// with the last input that long ago.
inline void AwayForTheIdleTime(sim::SimWindows& sim, TForm1& form) {
  const std::pair<win::Hwnd, std::uint64_t> timer{form.IdleHide1->WindowHandle(),
                                                  TIdleHide::kTimer};
  const auto timers = sim.windows.Timers();
  ASSERT_EQ(timers.count(timer), 1u) << "a count runs";
  sim.input.tick += timers.at(timer);
  sim.windows.PostMessageA(timer.first, win::kWmTimer, timer.second, 0);
  sim.windows.PumpMessages();
}

class ProgramTest : public SimTest {
 protected:
  // Each test's program makes its first autostart update afresh.
  ProgramTest() { TOstrelinAutostart::ResetFirstUpdate(); }
  ~ProgramTest() override { app.reset(); }

  void Start() {
    app = std::make_unique<vcl::TApplication>();
    StartProgram(*app);
    form = Form1;
    sim.windows.PumpMessages();
  }
  // "Close" from the menu, and the message loop until the program has ended.
  void Close() {
    form->Exit1Click(nullptr);
    app->Run();
    app.reset();
    form = nullptr;
  }
  // Commands as the command line hands them to the running program.
  void Command(const std::vector<std::string>& args) {
    const cmdline::Parsed parsed = cmdline::Parse(args);
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    form->RunCommands(parsed.commands);
  }

  std::unique_ptr<vcl::TApplication> app;
  TForm1* form = nullptr;
};

}  // namespace support
