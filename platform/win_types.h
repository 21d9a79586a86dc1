// Portable names for the Win32 handles, numbers and records the program uses.
// Logic code includes this instead of <windows.h>, so it builds on the host
// against the simulated Windows as well as with MinGW against the real one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace win {

// Handles are pointer-sized on Windows; 64 bits hold them on both builds.
using Hwnd = std::uint64_t;
using HKey = std::uint64_t;
using Handle = std::uint64_t;
using Hdc = std::uint64_t;
using Pidl = std::uint64_t;
using WParam = std::uint64_t;
using LParam = std::int64_t;
using LResult = std::int64_t;
using Long = std::int32_t;      // LONG, the registry's status codes
using DWord = std::uint32_t;

// A C string argument that may be NULL. NULL and "" mean different things to
// FindWindowEx, so the difference is kept all the way down.
using OptStr = std::optional<std::string>;

// Registry roots.
constexpr HKey kHkeyClassesRoot = 0x80000000;
constexpr HKey kHkeyCurrentUser = 0x80000001;
constexpr HKey kHkeyLocalMachine = 0x80000002;

// Registry access rights, options and value types.
constexpr DWord kKeyQueryValue = 0x0001;
constexpr DWord kKeySetValue = 0x0002;
constexpr DWord kKeyCreateSubKey = 0x0004;
constexpr DWord kKeyRead = 0x20019;
constexpr DWord kKeyAllAccess = 0xF003F;
constexpr DWord kRegOptionNonVolatile = 0;
constexpr DWord kRegCreatedNewKey = 1;
constexpr DWord kRegOpenedExistingKey = 2;
constexpr DWord kRegNone = 0;
constexpr DWord kRegSz = 1;
constexpr DWord kRegExpandSz = 2;
constexpr DWord kRegBinary = 3;
constexpr DWord kRegDword = 4;

// Status codes.
constexpr Long kErrorSuccess = 0;
constexpr Long kErrorFileNotFound = 2;
constexpr Long kErrorAccessDenied = 5;
constexpr Long kErrorInvalidHandle = 6;
constexpr Long kErrorMoreData = 234;

// ShowWindow commands.
constexpr int kSwHide = 0;
constexpr int kSwShowNormal = 1;
constexpr int kSwShowMinimized = 2;
constexpr int kSwMaximize = 3;
constexpr int kSwShow = 5;
constexpr int kSwMinimize = 6;
constexpr int kSwRestore = 9;

// Window messages.
constexpr DWord kWmNull = 0x0000;
constexpr DWord kWmSetText = 0x000C;
constexpr DWord kWmGetText = 0x000D;
constexpr DWord kWmClose = 0x0010;
constexpr DWord kWmQueryEndSession = 0x0011;
constexpr DWord kWmEndSession = 0x0016;
constexpr DWord kWmSettingChange = 0x001A;
constexpr DWord kWmSysCommand = 0x0112;
constexpr DWord kScMinimize = 0xF020;
constexpr DWord kScScreenSave = 0xF140;
constexpr Hwnd kHwndBroadcast = 0xFFFF;
constexpr DWord kSmtoAbortIfHung = 0x0002;
constexpr DWord kSpiSetNonClientMetrics = 42;

// List view messages and colours.
constexpr DWord kLvmGetItemCount = 0x1004;
constexpr DWord kLvmRedrawItems = 0x1015;
constexpr DWord kLvmGetTextColor = 0x1023;
constexpr DWord kLvmSetTextColor = 0x1024;
constexpr DWord kLvmGetTextBkColor = 0x1025;
constexpr DWord kLvmSetTextBkColor = 0x1026;
constexpr DWord kClrNone = 0xFFFFFFFF;
constexpr DWord kClrDefault = 0xFF000000;

// Logoff and power.
constexpr DWord kEwxLogoff = 0;
constexpr DWord kEwxShutdown = 1;
constexpr DWord kEwxReboot = 2;
constexpr DWord kEwxForce = 4;
constexpr DWord kEwxPoweroff = 8;
constexpr DWord kTokenAdjustPrivileges = 0x20;
constexpr DWord kTokenQuery = 0x08;
constexpr DWord kSePrivilegeEnabled = 2;

// Shell notifications and execution.
constexpr Long kShcneAssocChanged = 0x08000000;
constexpr DWord kShcnfFlushNoWaitLegacy = 0x2000;
constexpr int kCsidlControls = 3;
constexpr DWord kSeeMaskNoCloseProcess = 0x40;
constexpr DWord kSeeMaskIdList = 0x04;

// Waiting.
constexpr DWord kWaitObject0 = 0;
constexpr DWord kWaitTimeout = 0x102;
constexpr DWord kWaitFailed = 0xFFFFFFFF;

// Message box.
constexpr DWord kMbOk = 0;
constexpr DWord kMbIconError = 0x10;
constexpr int kIdOk = 1;

struct Luid {
  DWord lowPart = 0;
  Long highPart = 0;
};

// TOKEN_PRIVILEGES with room for exactly one entry, 16 bytes on Windows.
struct TokenPrivileges {
  DWord privilegeCount = 0;
  Luid luid;
  DWord attributes = 0;
};

// The fields of SHELLEXECUTEINFO that the program sets or reads.
struct ShellExecuteInfo {
  DWord cbSize = 0;
  DWord fMask = 0;
  Hwnd hwnd = 0;
  OptStr verb;
  OptStr file;
  OptStr parameters;
  OptStr directory;
  int nShow = 0;
  Handle hInstApp = 0;
  Pidl idList = 0;
  Handle hProcess = 0;  // out
};

}  // namespace win
