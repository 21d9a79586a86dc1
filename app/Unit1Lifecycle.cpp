// What the form does when it is created and when it is asked to close.
#include "app/Unit1.h"
#include "desktop/NewDesktop.h"

// The settings store is not part of the form yet: nothing is loaded or saved.
void TForm1::CreateFormStorage() { FormStorage1 = nullptr; }

void TForm1::FormCreate(vcl::TObject*) {
  MD->SetShowDesktop(Showdesktop1->Checked());
  MD->SetShowTrayClock(TrayClockVisible1->Checked());
  MD->SetShowQuickLaunch(Quicklaunchvisible1->Checked());
  MD->SetShowAppSwitchBar(ApplicationSwitchbarvisible1->Checked());
  MD->SetShowStartButton(Startbuttonvisible1->Checked());
  Transparent1->SetChecked(lblIcon->Transparent());
  UpdateIconColors();
}

// Never leaves the shell crippled behind the program. Check marks stay as
// they are: they still say what the user had hidden.
void TForm1::FormCloseQuery(vcl::TObject*, bool& CanClose) {
  MD->SetShowDesktop(true);
  MD->SetShowTrayClock(true);
  MD->SetShowQuickLaunch(true);
  MD->SetShowAppSwitchBar(true);
  MD->SetShowStartButton(true);
  CanClose = true;
}
