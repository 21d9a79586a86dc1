/*
 * Reads and writes the clean screen options in the user's registry, with the command line parser
 * as judge of what was stored. Load passes each value through Read, which hands it to
 * cmdline::Parse under its option's name, so a stored value obeys the same rules as a typed one. A
 * value that fails them becomes a line in `skipped` and its option stays off, while a failed Store
 * raises.
 */
#include "app/CleanScreenStore.h"

#include "components/registry.h"
#include "platform/text.h"
#include "platform/win_api.h"

namespace cleanscreen {

namespace {

// The value's command, parsed as the command line parses it; the reason
// it is skipped otherwise.
std::string Read(win::HKey key, const char* name, const char* option, cmdline::Command* command) {
  auto& registry = win::Api().registry;
  win::DWord type = 0;
  std::string data;
  // A value that is missing or cannot be read gives no reason: the caller's default stands.
  if (registry.RegQueryValueExA(key, name, &type, &data, nullptr) != win::kErrorSuccess) return "";
  if (type != win::kRegSz)
    return win::Cat({"Clean screen\\", name, " (skipped: not a text value)"});
  // Store counts the closing null in the data; left on, "off" would not compare equal.
  if (!data.empty() && data.back() == '\0') data.pop_back();
  const cmdline::Parsed parsed = cmdline::Parse({option, data});
  if (!parsed.ok() || parsed.commands.size() != 1)
    return win::Cat({"Clean screen\\", name, "=", cmdline::Shown(data),
                     " (skipped: ", cmdline::Shown(parsed.error), ")"});
  *command = parsed.commands.front();
  return "";
}

}  // namespace

Stored Load() {
  Stored stored;
  // Set before the key is opened, so that the early return also gives a valid rule: seconds 0,
  // which is off.
  stored.idleHide.kind = cmdline::Kind::IdleHide;
  auto& registry = win::Api().registry;
  win::HKey key = 0;
  if (registry.RegOpenKeyExA(win::kHkeyCurrentUser, kKeyPath, 0, win::kKeyRead, &key) !=
      win::kErrorSuccess)
    return stored;
  cmdline::Command doubleClick;
  for (const std::string& why :
       {Read(key, kIdleHideValue, "--idle-hide", &stored.idleHide),
        Read(key, kDoubleClickValue, "--desktop-double-click", &doubleClick)})
    if (!why.empty()) stored.skipped.push_back(why);
  // A missing or skipped value leaves doubleClick at its default kind, Status, and so counts as
  // off.
  stored.desktopDoubleClick =
      doubleClick.kind == cmdline::Kind::DesktopDoubleClick && doubleClick.on;
  registry.RegCloseKey(key);
  return stored;
}

void Store(const char* name, const std::string& text) {
  auto& registry = win::Api().registry;
  win::HKey key = 0;
  bool stored = registry.RegCreateKeyExA(win::kHkeyCurrentUser, kKeyPath, 0, win::kKeyAllAccess,
                                         &key, nullptr) == win::kErrorSuccess;
  if (stored) {
    stored =
        registry.RegSetValueExA(key, name, win::kRegSz,
                                std::string(text.c_str(), text.size() + 1)) == win::kErrorSuccess;
    registry.RegCloseKey(key);
  }
  if (!stored)
    throw vcl::ERegistryException(win::Cat({"The clean screen's ", name, " could not be stored"}));
}

}  // namespace cleanscreen
