// What the main form does when it is created and when it is asked to close:
// the shell is put back into the state the user chose, and never left with
// a part hidden behind the program.
#include <exception>

#include "app/IdleHide.h"
#include "app/StoredSettings.h"
#include "app/Unit1.h"
#include "desktop/NewDesktop.h"

void TForm1::CreateFormStorage() {
  FormStorage1 = new vcl::TFormStorage(this);
  FormStorage1->SetName("FormStorage1");
  DescribeStoredSettings(*FormStorage1);
}

void TForm1::FormCreate(vcl::TObject* /*Sender*/) {
  // An error in the load ends creation here: the shell stays untouched and
  // the menu keeps the form's own values, but for the two settings the
  // registry holds, whose marks say what it holds in any case.
  try {
    FormStorage1->RestoreSettings();
  } catch (const std::exception&) {
    MarkRegistrySettings();
    throw;
  }
  MarkRegistrySettings();
  ShowAsChecked();
  // The start's own icon coming into the tray is an occasion for Wine's
  // taskbar to lay itself out, and it says nothing when it does: what the
  // start hid is looked at again, as after a command.
  for (const ElementItem& pair : ElementItems())
    if (!(this->*pair.item)->Checked()) {
      ShellWatch1->CheckAgainSoon();
      break;
    }
  // The label's transparency decides, whatever the stored check mark says.
  Transparent1->SetChecked(lblIcon->Transparent());
  UpdateIconColors();
}

// Each element acts only when its mark differs from what it shows now.
void TForm1::ShowAsChecked() {
  for (const ElementItem& pair : ElementItems())
    MD->SetShown(pair.element, (this->*pair.item)->Checked());
}

// Never leaves the shell crippled behind the program, the shell running now
// included: windows of one that has gone are looked up again first. The
// check marks stay as they are: the save that follows keeps what the user
// hid, and the next start hides it again. Closing is never refused. The
// elements without a mark (the whole taskbar) come back too, and a session
// that goes on needs to know which were hidden.
void TForm1::FormCloseQuery(vcl::TObject* /*Sender*/, bool& /*CanClose*/) {
  hiddenAtClose_.reset();
  for (const TShellElementRow& row : kShellElements)
    if (!ItemOf(row.element) && !MD->Shown(row.element)) hiddenAtClose_.set(row.element);
  MD->RefindLost();
  for (const TShellElementRow& row : kShellElements) MD->SetShown(row.element, true);
}

// Windows asked, the close query showed everything and stored the settings,
// and then the session went on (another program refused). The program runs
// on as it was: the shell hides again what the check marks say, and the
// stored settings, written from those same marks, stay as they are.
void TForm1::FormEndSessionCancelled(vcl::TObject* /*Sender*/) {
  MD->RefindLost();
  ShowAsChecked();
  for (const TShellElementRow& row : kShellElements)
    if (hiddenAtClose_[row.element]) MD->SetShown(row.element, false);
  // What the user's absence hid was shown by the close query and stays in
  // sight until the next time the user is away.
  if (IdleHide1) IdleHide1->ShownElsewhere();
}
