#include "power/XReboot.h"

#include "platform/win_api.h"

using namespace win;

namespace {

// The privilege record with its one entry, as the token call expects it.
static_assert(sizeof(TokenPrivileges) == 16, "TOKEN_PRIVILEGES with one entry is 16 bytes");
constexpr DWord kTokenPrivilegesSize = 16;

// ExitWindowsEx base flags by operation: log off, reboot, shut down.
constexpr DWord kExitFlags[3] = {kEwxLogoff, kEwxReboot, kEwxShutdown};

}  // namespace

TXWinReboot::TXWinReboot(vcl::TComponent* owner) : vcl::TComponent(owner) {
  PublishEnum(
      "Operation", {"roLogOff", "roReboot", "roShutDown", "roSuspend", "roHibernate"},
      [this] { return static_cast<std::int64_t>(FOperation); },
      [this](std::int64_t v) { FOperation = static_cast<TRebootOperation>(v); });
  PublishBoolField("PowerOff", &FPowerOff);
  PublishBoolField("ForceTerminateProcesses", &FForceTerminateProcesses);
}

bool TXWinReboot::Execute() {
  // Windows without privileges (9x) fails this; the operation is tried anyway.
  SetShutdownPrivilege(true);
  bool result;
  // Compared unsigned: an out-of-range operation is a power change, never a
  // read past the flag table.
  const unsigned op = static_cast<unsigned>(FOperation);
  if (op <= roShutDown) {
    DWord flags = kExitFlags[op];
    if (FPowerOff) flags |= kEwxPoweroff;
    if (FForceTerminateProcesses) flags |= kEwxForce;
    result = Api().system.ExitWindowsEx(flags, 0);
  } else {
    result = Api().system.SetSystemPowerState(FOperation == roSuspend, FForceTerminateProcesses);
  }
  SetShutdownPrivilege(false);
  return result;
}

bool TXWinReboot::SetShutdownPrivilege(bool Enable) {
  const Platform& api = Api();
  Handle token = 0;
  if (!api.system.OpenProcessToken(api.system.GetCurrentProcess(),
                                   kTokenAdjustPrivileges | kTokenQuery, &token))
    return false;
  bool result = false;
  TokenPrivileges newState;
  newState.privilegeCount = 1;
  if (api.system.LookupPrivilegeValueA(std::nullopt, "SeShutdownPrivilege", &newState.luid)) {
    newState.attributes = Enable ? kSePrivilegeEnabled : 0;
    // The previous state is asked for but not used: disabling does not put
    // back what the token held before.
    TokenPrivileges previousState;
    DWord returnLength = 0;
    result = api.system.AdjustTokenPrivileges(token, false, newState, kTokenPrivilegesSize,
                                              &previousState, &returnLength);
  }
  api.system.CloseHandle(token);
  return result;
}
