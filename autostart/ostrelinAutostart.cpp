#include "autostart/ostrelinAutostart.h"

#include "components/application.h"
#include "components/registry.h"
#include "platform/win_api.h"

using namespace win;

namespace {

const char kRunKey[] = "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const char kRunOnceKey[] = "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
const char kWriteTestKey[] = "\\Software\\Ostrelin\\test\\";

HKey RootFor(bool global) { return global ? kHkeyLocalMachine : kHkeyCurrentUser; }
const char* KeyFor(bool runOnce) { return runOnce ? kRunOnceKey : kRunKey; }

// Value names compare like the registry did on the systems this was made
// for: only a-z fold, every other byte must match.
std::string UpperAZ(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

}  // namespace

bool TOstrelinAutostart::FirstUpdate = true;

TOstrelinAutostart::TOstrelinAutostart(vcl::TComponent* owner) : vcl::TComponent(owner) {
  FappName = (vcl::Application ? vcl::Application->Title() : std::string()) + "#Autostart";
  PublishString(
      "appName", [this] { return appName(); }, [this](const std::string& v) { SetAppName(v); });
  PublishBool(
      "autostart", [this] { return autostart(); }, [this](bool v) { SetAutostart(v); });
  PublishBool(
      "StartNextLogon", [this] { return StartNextLogon(); },
      [this](bool v) { SetStartNextLogon(v); });
  PublishBool(
      "Global", [this] { return Global(); }, [this](bool v) { SetGlobal(v); });
}

// The entries outlive the program on purpose.
TOstrelinAutostart::~TOstrelinAutostart() = default;

std::string TOstrelinAutostart::EntryKeyName() const {
  return std::string(FGlobal ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER") + KeyFor(false);
}

bool TOstrelinAutostart::EntryExists(bool RunOnce, bool Global) {
  if (FappName.empty()) return false;
  // Read access only: a Run key this user may not write (a policy, a locked
  // key) still shows whether the entry is there.
  vcl::TRegistry reg(kKeyRead);
  reg.SetRootKey(RootFor(Global));
  if (!reg.OpenKey(KeyFor(RunOnce), false)) return false;
  // Any non-empty text counts; it need not name this executable.
  const bool present = !reg.ReadString(FappName).empty();
  reg.CloseKey();
  return present;
}

bool TOstrelinAutostart::UpdateEntry(bool RunOnce, bool Global, bool Present) {
  if (FirstUpdate) {
    // The first update of a run only refreshes what the user already has:
    // an existing Run entry gets the current path, a missing one stays missing.
    Present = EntryExists(false, FGlobal);
    FirstUpdate = false;
  }
  if (FappName.empty()) return false;
  vcl::TRegistry reg(kKeyAllAccess);
  reg.SetRootKey(RootFor(Global));
  if (!reg.OpenKey(KeyFor(RunOnce), true)) return false;
  bool written = false;
  if (Present) {
    // The full path, however long; the quotes keep a path with spaces whole.
    reg.WriteString(FappName, "\"" + Api().system.GetModuleFileNameA() + "\"");
    written = true;
  } else {
    reg.DeleteValue(FappName);  // a missing value is no error
  }
  reg.CloseKey();
  return written;
}

bool TOstrelinAutostart::autostart() { return EntryExists(false, FGlobal); }

void TOstrelinAutostart::SetAutostart(bool value) { UpdateEntry(false, FGlobal, value); }

bool TOstrelinAutostart::StartNextLogon() { return EntryExists(true, FGlobal); }

void TOstrelinAutostart::SetStartNextLogon(bool value) { UpdateEntry(true, FGlobal, value); }

void TOstrelinAutostart::SetAppName(const std::string& NewName) {
  if (UpperAZ(NewName) == UpperAZ(FappName)) return;
  struct Entry {
    bool runOnce, global;
  };
  static const Entry kEntries[4] = {{false, false}, {false, true}, {true, false}, {true, true}};
  bool present[4];
  for (int i = 0; i < 4; ++i) present[i] = EntryExists(kEntries[i].runOnce, kEntries[i].global);
  for (int i = 0; i < 4; ++i)
    if (present[i]) UpdateEntry(kEntries[i].runOnce, kEntries[i].global, false);
  FappName = NewName;
  for (int i = 0; i < 4; ++i)
    if (present[i]) UpdateEntry(kEntries[i].runOnce, kEntries[i].global, true);
}

void TOstrelinAutostart::SetGlobal(bool value) {
  if (value) {
    // Writing under the machine's root needs rights a plain user lacks; try
    // a scratch key before moving anything there.
    vcl::TRegistry reg(kKeyAllAccess);
    reg.SetRootKey(kHkeyLocalMachine);
    if (reg.OpenKey(kWriteTestKey, true)) {
      reg.CloseKey();
      reg.DeleteKey(kWriteTestKey);
    } else {
      value = false;
    }
  }
  if (value == FGlobal) return;
  for (bool runOnce : {false, true}) {
    if (!EntryExists(runOnce, !value)) continue;
    // Only a written copy allows the original to go: otherwise the program
    // would silently stop starting at logon.
    if (UpdateEntry(runOnce, value, true)) UpdateEntry(runOnce, !value, false);
  }
  FGlobal = value;
}
