// Where the clean screen's two options live: the subkey "Clean screen" of
// the settings key, one text value each, spelt as their command line values
// ("icons,clock=300" or "off"; "on" or "off"). The subkey is made by the
// first option set; the settings key's own values are not touched.
#pragma once

#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace cleanscreen {

inline constexpr char kKeyPath[] = "Software\\Quillaro\\Nimbrel! 2000\\Clean screen";
inline constexpr char kIdleHideValue[] = "IdleHide";
inline constexpr char kDoubleClickValue[] = "DesktopDoubleClick";

struct Stored {
  cmdline::Command idleHide;  // kind IdleHide; no seconds: off
  bool desktopDoubleClick = false;
  // A line for each stored value that was skipped, naming it and why.
  std::vector<std::string> skipped;
};

// What the subkey holds; a value missing, of another type or that does not
// parse counts as off. Never raises.
Stored Load();
// Writes one of the two values; raises vcl::ERegistryException when it
// cannot be stored.
void Store(const char* name, const std::string& text);

}  // namespace cleanscreen
