// TOstrelinAutostart: keeps the program's own value under the Run or RunOnce
// key of the current user or of the machine, and renames or moves it.
#pragma once

#include <string>

#include "components/component.h"

class TOstrelinAutostart : public vcl::TComponent {
 public:
  explicit TOstrelinAutostart(vcl::TComponent* owner);
  ~TOstrelinAutostart() override;

  const std::string& appName() const { return FappName; }
  void SetAppName(const std::string& NewName);
  bool autostart();
  void SetAutostart(bool value);
  bool StartNextLogon();
  void SetStartNextLogon(bool value);
  bool Global() const { return FGlobal; }
  void SetGlobal(bool value);
  // Where the `autostart` entry lives now, as Windows names the key
  // ("HKEY_CURRENT_USER\SOFTWARE\...\Run"), for messages.
  std::string EntryKeyName() const;

  // The first update of a process is special and the flag lives as long as
  // the process; tests call this to begin again as at program start.
  static void ResetFirstUpdate() { FirstUpdate = true; }

 private:
  bool EntryExists(bool RunOnce, bool Global);
  bool UpdateEntry(bool RunOnce, bool Global, bool Present);

  static bool FirstUpdate;

  std::string FappName;
  bool FGlobal = false;
};
