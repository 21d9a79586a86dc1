/*
 * Carries out four machine-wide registry changes, each described by one row of PlaceOf: a root, a
 * key, a value and whether that value should be there afterwards. RefusedButElevationCould tells
 * whether asking is worthwhile, OfferElevatedChange asks and starts a second copy of the program,
 * and RunElevatedChange is the work that copy does. Success is judged by reading the registry
 * back, not by the result of each write. OfferElevatedChange does not pass on the copy's exit
 * code, so RegistryHolds is what tells whether a copy that ran made the change.
 */
#include "app/ElevatedChange.h"

#include <exception>
#include <optional>

#include "components/application.h"
#include "components/registry.h"
#include "platform/text.h"
#include "platform/win_api.h"

namespace elevate {

using cmdline::Change;
using namespace win;

namespace {

constexpr char kRunKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr DWord kShellExecuteInfoSize = 60;  // the 32-bit structure's size
// Short enough that the program's menu and tray icon stay lively meanwhile.
constexpr DWord kWaitSliceMs = 100;

// The on and off forms of a change share root, key and value and differ only in `present`.
struct Place {
  HKey root;
  const char* key;
  const char* value;
  bool present;  // what the change asks for
};

// AutostartAllOff leaves the switch and takes the return below it, so every path returns a place.
Place PlaceOf(Change change) {
  switch (change) {
    case Change::ArrowsOn:
      return {kHkeyClassesRoot, "lnkfile", "IsShortcut", true};
    case Change::ArrowsOff:
      return {kHkeyClassesRoot, "lnkfile", "IsShortcut", false};
    case Change::AutostartAllOn:
      return {kHkeyLocalMachine, kRunKey, kAutostartName, true};
    case Change::AutostartAllOff:
      break;
  }
  return {kHkeyLocalMachine, kRunKey, kAutostartName, false};
}

bool IsArrows(Change change) { return change == Change::ArrowsOn || change == Change::ArrowsOff; }

// Tries the key with the right to set values and closes it at once, so nothing is written. Only a
// denied access counts: a key that is missing gives another status and the answer false.
bool WritesRefused(Change change) {
  const Place place = PlaceOf(change);
  HKey key = 0;
  const Long status = Api().registry.RegOpenKeyExA(place.root, place.key, 0, kKeySetValue, &key);
  if (status == kErrorSuccess) Api().registry.RegCloseKey(key);
  return status == kErrorAccessDenied;
}

// A token that cannot be opened or asked counts as no elevation to be had, so the user is not
// asked a question that leads nowhere.
bool ElevationAvailable() {
  SystemApi& system = Api().system;
  Handle token = 0;
  if (!system.OpenProcessToken(system.GetCurrentProcess(), kTokenQuery, &token)) return false;
  DWord elevated = 0;
  // Windows before Vista knows no such class: no elevation to ask for.
  const bool known = system.GetTokenInformation(token, kTokenElevation, &elevated);
  system.CloseHandle(token);
  return known && elevated == 0;
}

// An elevated copy runs: a second question waits until it has ended.
bool waiting = false;

}  // namespace

int RunElevatedChange(Change change) {
  const Place place = PlaceOf(change);
  try {
    vcl::TRegistry reg(kKeyAllAccess);
    reg.SetRootKey(place.root);
    // A key that does not open is not reported here; the reading at the end finds the value
    // unchanged and gives the exit code.
    if (reg.OpenKey(place.key, true)) {
      // For the arrows the value's presence is all that counts, so its text is empty. The
      // autostart entry is a command line, and the quotes keep a path with spaces in one piece.
      if (!place.present)
        reg.DeleteValue(place.value);
      else if (IsArrows(change))
        reg.WriteString(place.value, "");
      else
        reg.WriteString(place.value, Cat({"\"", Api().system.GetModuleFileNameA(), "\""}));
      reg.CloseKey();
    }
  } catch (const std::exception&) {
    return 1;
  }
  // The shell keeps file class settings in memory and has to be told that they changed. The Run
  // key is read at logon, so autostart needs no such call.
  if (IsArrows(change)) Api().shell.SHChangeNotify(kShcneAssocChanged, kShcnfFlushNoWaitLegacy);
  return RegistryHolds(change) ? 0 : 1;
}

bool Present(Change change) {
  const Place place = PlaceOf(change);
  vcl::TRegistry reg(kKeyRead);
  reg.SetRootKey(place.root);
  // A missing key means a missing value, and reading must not create it.
  if (!reg.OpenKey(place.key, false)) return false;
  if (IsArrows(change)) return reg.ValueExists(place.value);
  try {
    const std::optional<std::string> text = reg.ReadStringIfPresent(place.value);
    return text && !text->empty();
  } catch (const std::exception&) {
    return true;  // a value of another type is there all the same
  }
}

// For ArrowsOff the wanted state is false: with the value gone Present gives false, false equals
// false, and the change holds.
bool RegistryHolds(Change change) { return Present(change) == PlaceOf(change).present; }

// The order matters for the cost: the key is tried for writing only when the change is still
// unmade, and the token is looked at only when that try was refused.
bool RefusedButElevationCould(Change change) {
  return !RegistryHolds(change) && WritesRefused(change) && ElevationAvailable();
}

std::string QuestionText(Change change) {
  switch (change) {
    case Change::ArrowsOn:
      return "Only an administrator may show the arrows on shortcut icons.\n\n"
             "Show the arrows on shortcut icons as administrator?";
    case Change::ArrowsOff:
      return "Only an administrator may hide the arrows on shortcut icons.\n\n"
             "Hide the arrows on shortcut icons as administrator?";
    case Change::AutostartAllOn:
      return "Only an administrator may make Nimbrel! 2000 start for every user.\n\n"
             "Start Nimbrel! 2000 for every user who logs on, as administrator?";
    case Change::AutostartAllOff:
      break;
  }
  return "Only an administrator may stop Nimbrel! 2000 starting for every user.\n\n"
         "Stop starting Nimbrel! 2000 for every user who logs on, as administrator?";
}

std::string NotMadeText(Change change) {
  switch (change) {
    case Change::ArrowsOn:
      return "The arrows on shortcut icons could not be shown, as administrator either.";
    case Change::ArrowsOff:
      return "The arrows on shortcut icons could not be hidden, as administrator either.";
    case Change::AutostartAllOn:
      return "Nimbrel! 2000 could not be made to start for every user, as administrator "
             "either.";
    case Change::AutostartAllOff:
      break;
  }
  return "Nimbrel! 2000 could not be kept from starting for every user, as administrator "
         "either.";
}

Offer OfferElevatedChange(Hwnd owner, Change change, const std::string& title) {
  const Platform& api = Api();
  // The wait below keeps messages going, so the menu can lead here again while a copy runs. That
  // second call ends as Declined without showing anything.
  if (waiting) return Offer::Declined;
  if (api.windows.MessageBoxA(owner, QuestionText(change), title,
                              kMbYesNo | kMbIconQuestion | kMbDefButton2) != kIdYes)
    return Offer::Declined;

  ShellExecuteInfo info;
  info.cbSize = kShellExecuteInfoSize;
  // Without this flag the shell returns no process handle, and there would be nothing to wait for.
  info.fMask = kSeeMaskNoCloseProcess;
  info.hwnd = owner;
  // This verb is what makes Windows ask for elevation.
  info.verb = "runas";
  info.file = api.system.GetModuleFileNameA();
  info.parameters = Cat({cmdline::kElevatedChangeOption, " ", cmdline::ChangeText(change)});
  info.nShow = kSwShowNormal;
  // The user's No in the elevation prompt (ERROR_CANCELLED) lands here too.
  if (!api.shell.ShellExecuteExA(&info)) return Offer::Failed;

  const Handle process = info.hProcess;
  // The shell may succeed without giving a handle; then there is no wait, and the copy may still
  // be at work on return.
  if (process) {
    waiting = true;
    vcl::WaitResponsively(process, kWaitSliceMs);
    waiting = false;
    api.system.CloseHandle(process);
  }
  return Offer::Ran;
}

}  // namespace elevate
