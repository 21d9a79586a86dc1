// What the main form does when the shell changes under it: a restarted
// shell gets back what the user chose, a shell that shows its parts again
// has them hidden again, and the menu greys the options the running shell
// cannot honour.
#include "app/Unit1.h"
#include "desktop/NewDesktop.h"

void TForm1::CreateShellWatch() {
  ShellWatch1 = new vcl::TShellWatch(this);
  ShellWatch1->SetName("ShellWatch1");
  ShellWatch1->OnTaskbarCreated = [this](vcl::TObject* sender) {
    ShellWatch1TaskbarCreated(sender);
  };
  ShellWatch1->OnShellChanged = [this](vcl::TObject* sender) { ShellWatch1ShellChanged(sender); };
  ShellWatch1->OnWindowShown = [this](vcl::TObject* sender, win::Hwnd window) {
    ShellWatch1WindowShown(sender, window);
  };
  ShellWatch1->WatchProcess(MD->ShellProcessId());
  RxPopupMenu1->OnPopup = [this](vcl::TObject* sender) { RxPopupMenu1Popup(sender); };
  RxPopupMenu1->OnClose = [this](vcl::TObject* sender) { RxPopupMenu1Close(sender); };
}

// The tray icon adds itself again; the desktop's windows are all new, so
// they get what the user hid and the label colours in force. The settings
// broadcast goes out only if the user asked for it.
void TForm1::ShellWatch1TaskbarCreated(vcl::TObject*) {
  MD->ShellRestarted();
  UpdateIconColors();
  ShellWatch1->WatchProcess(MD->ShellProcessId());
}

void TForm1::ShellWatch1ShellChanged(vcl::TObject*) {
  MD->KeepHidden();
  RenewInputWatches();
}

void TForm1::ShellWatch1WindowShown(vcl::TObject*, win::Hwnd Window) { MD->WindowShown(Window); }

// An option whose element the running shell lacks, or cannot hide, is
// greyed; its check mark stays what the user chose, and is stored. The
// arrows and the autostart entry may have been changed by another program
// since the last look: the menu shows what the registry holds now.
void TForm1::RxPopupMenu1Popup(vcl::TObject*) {
  MarkRegistrySettings();
  MD->RefindLost();
  for (const ElementItem& pair : ElementItems())
    (this->*pair.item)->Enabled = MD->CanHide(pair.element);
}

// Opening and closing the menu is enough for some shells to lay their
// taskbar out again; the re-assertion waits until the shell has been told,
// and is made again over the next seconds for a shell that does it later
// (the command chosen has run by then too).
void TForm1::RxPopupMenu1Close(vcl::TObject*) {
  MD->WaitForShell();
  MD->KeepHidden();
  ShellWatch1->CheckAgainSoon();
  RenewInputWatches();
}
