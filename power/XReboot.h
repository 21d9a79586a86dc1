// TXWinReboot: logs the user off or changes the machine's power state in one
// call, with the shutdown privilege enabled around it.
#pragma once

#include "components/component.h"

enum TRebootOperation { roLogOff, roReboot, roShutDown, roSuspend, roHibernate };

class TXWinReboot : public vcl::TComponent {
 public:
  explicit TXWinReboot(vcl::TComponent* owner);

  // True when ExitWindowsEx or SetSystemPowerState reported success.
  bool Execute();

  TRebootOperation Operation() const { return FOperation; }
  void SetOperation(TRebootOperation value) { FOperation = value; }
  bool PowerOff() const { return FPowerOff; }
  void SetPowerOff(bool value) { FPowerOff = value; }
  bool ForceTerminateProcesses() const { return FForceTerminateProcesses; }
  void SetForceTerminateProcesses(bool value) { FForceTerminateProcesses = value; }

 private:
  bool SetShutdownPrivilege(bool Enable);

  TRebootOperation FOperation = roReboot;
  bool FPowerOff = false;
  bool FForceTerminateProcesses = false;
};
