// The program a command start starts beside itself, on the simulated
// Windows: made inside CreateProcessA, as the started process would come up
// (the start may be held back to look slow), torn down with the test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/ProgramEntry.h"
#include "app/SingleInstance.h"
#include "app/Startup.h"
#include "components/application.h"
#include "platform/sim/sim_windows.h"

namespace support {

struct StartedProgram {
  explicit StartedProgram(sim::SimWindows& sim) : sim_(sim) {
    sim.system.onCreateProcess = [this](const std::string& file, const std::string& parameters) {
      ++starts;
      EXPECT_EQ(file, sim_.system.modulePath);
      EXPECT_EQ(parameters, instance::kStartedForCommandsArg);
      if (!comesUp) {
        // It runs with the mutex taken, but never gets as far as its door;
        // or it ends at once.
        if (sim_.system.startedProcessWaits != 0)
          sim_.system.mutexesOfOthers.insert(instance::kMutexName);
        return true;
      }
      // Its mutex is taken first, as the started program's entry does.
      sim_.system.mutexesOfOthers.insert(instance::kMutexName);
      app = std::make_unique<vcl::TApplication>();
      door = std::make_unique<instance::InstanceWindow>(RunRequest, true);
      if (!holdBack) Finish();
      return true;
    };
  }
  ~StartedProgram() {
    sim_.system.onCreateProcess = nullptr;
    door.reset();
    app.reset();
  }
  // The rest of its start: the form, the icon, the settings.
  void Finish() {
    if (app && !started) StartProgram(*app);
    started = true;
  }

  bool comesUp = true;   // false: it never opens its door
  bool holdBack = false; // true: its door is open, its start not done until Finish
  int starts = 0;
  bool started = false;
  std::unique_ptr<vcl::TApplication> app;
  std::unique_ptr<instance::InstanceWindow> door;

 private:
  sim::SimWindows& sim_;
};

}  // namespace support
