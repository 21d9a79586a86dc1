// The main form's hotkeys: pressed, they do what the same command line does.
#include "app/Hotkeys.h"
#include "app/Unit1.h"
#include "platform/win_api.h"

void TForm1::CreateHotkeys() {
  Hotkeys1 = new THotkeys(this);
  Hotkeys1->SetName("Hotkeys1");
  Hotkeys1->OnHotkey = [this](const std::string& action) { RunHotkey(action); };
  Hotkeys1->Load();
}

void TForm1::RunHotkey(const std::string& action) {
  if (action == "menu") {
    // As the right click the icon hears; the menu opens once this returns.
    win::Api().windows.PostMessageA(CoolTrayIcon1->WindowHandle(),
                                    vcl::TCoolTrayIcon::kCallbackMessage,
                                    vcl::TCoolTrayIcon::kIconId, win::kWmRButtonDown);
    return;
  }
  // "toggle:icons,clock" is "--toggle icons,clock".
  const size_t colon = action.find(':');
  const cmdline::Parsed parsed =
      cmdline::Parse({"--" + action.substr(0, colon), action.substr(colon + 1)});
  if (!parsed.ok()) return;
  try {
    RunCommands(parsed.commands);
  } catch (const cmdline::Refusal&) {
    // An element the shell cannot hide: the key does nothing, as its greyed
    // menu item does.
  }
}
