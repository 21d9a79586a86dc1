// Drives the real shell components under Wine, one instance each for the
// whole run, named as the main form names them:
//
//   colors <text> <back> <transparent> <activeDesktop>   MD.ApplyIconColors
//   rebuild                    MD.RebuildIcons
//   execute                    WinReboot1.Execute, for roSuspend/roHibernate only
//   module                     the exe path as the backend reports it
//   set MD.ShowArrows true     any published property (see command_loop.h)
//   get OstrelinAutostart1.autostart
#include <stdexcept>

#include "autostart/ostrelinAutostart.h"
#include "command_loop.h"
#include "desktop/NewDesktop.h"
#include "components/application.h"
#include "platform/win32/win32_api.h"
#include "power/XReboot.h"

int main() {
  win::Win32Api api;
  win::ApiScope scope(api);
  vcl::TApplication app;  // the autostart name starts from its title
  app.SetTitle("Nimbrel! 2000");
  vcl::TComponent root(nullptr);
  auto* md = new TNewDesktop(&root);
  md->SetName("MD");
  auto* reboot = new TXWinReboot(&root);
  reboot->SetName("WinReboot1");
  auto* autorun = new TOstrelinAutostart(&root);
  autorun->SetName("OstrelinAutostart1");

  e2e::CommandLoop loop;
  loop.AddPropertyCommands(&root);
  loop.Add("colors", "colors <text> <back> <transparent> <activeDesktop>",
           [md](const e2e::Args& a, std::ostream&) {
             if (a.size() != 4) throw std::runtime_error("usage: colors text back transparent ad");
             md->ApplyIconColors(static_cast<vcl::TColor>(e2e::ParseNumber(a[0])),
                                 static_cast<vcl::TColor>(e2e::ParseNumber(a[1])),
                                 e2e::ParseBool(a[2]), e2e::ParseBool(a[3]));
           });
  loop.Add("rebuild", "rebuild", [md](const e2e::Args&, std::ostream&) { md->RebuildIcons(); });
  loop.Add("execute", "execute (roSuspend or roHibernate only)",
           [reboot](const e2e::Args&, std::ostream& out) {
             // Logoff, reboot and shutdown would end the Wine session under test.
             if (reboot->Operation() != roSuspend && reboot->Operation() != roHibernate)
               throw std::runtime_error("refused: only power changes are run here");
             out << "result=" << (reboot->Execute() ? "true" : "false") << "\n";
           });
  loop.Add("module", "module", [](const e2e::Args&, std::ostream& out) {
    out << win::Api().system.GetModuleFileNameA() << "\n";
  });
  return loop.Run();
}
