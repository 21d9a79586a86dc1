// Drives the real TNewDesktop on the Wine desktop: one instance lives for the
// whole run, so each visibility setter acts on a change just as in the program.
//
//   handles                  the seven windows found at construction
//   set ShowDesktop false    any published property (see command_loop.h)
//   get ShowTaskBar
#include "command_loop.h"
#include "desktop/NewDesktop.h"
#include "platform/win32/win32_api.h"

int main() {
  win::Win32Api api;
  win::ApiScope scope(api);
  vcl::TComponent root(nullptr);
  auto* desktop = new TNewDesktop(&root);  // owned by root
  desktop->SetName("NewDesktop1");

  e2e::CommandLoop loop;
  loop.AddPropertyCommands(desktop);
  loop.Add("handles", "handles", [desktop](const e2e::Args&, std::ostream& out) {
    const TNewDesktop::Handles h = desktop->WindowHandles();
    out << "IconListWindow=" << e2e::Hex(h.iconList) << "\n"
        << "DesktopViewWindow=" << e2e::Hex(h.desktopView) << "\n"
        << "TaskBarWindow=" << e2e::Hex(h.taskBar) << "\n"
        << "TrayClockWindow=" << e2e::Hex(h.trayClock) << "\n"
        << "AppSwitchBarWindow=" << e2e::Hex(h.appSwitchBar) << "\n"
        << "QuickLaunchWindow=" << e2e::Hex(h.quickLaunch) << "\n"
        << "StartButtonWindow=" << e2e::Hex(h.startButton) << "\n";
  });
  return loop.Run();
}
