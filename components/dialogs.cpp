#include "components/dialogs.h"

#include "components/application.h"
#include "components/graphics.h"
#include "platform/win_api.h"

namespace vcl {

TColorDialog::TColorDialog(TComponent* owner) : TComponent(owner) {
  PublishColorField("Color", &Color);
  PublishBoolField("Ctl3D", &Ctl3D);
}

bool TColorDialog::Execute() {
  // The dialog knows only plain RGB; a system colour starts it at its value.
  win::DWord color = ColorToRGB(Color);
  const win::Hwnd owner = Application ? Application->Handle() : 0;
  if (!win::Api().menus.ChooseColorA(owner, win::kCcRgbInit, &color, CustomColors)) return false;
  Color = static_cast<TColor>(color);
  return true;
}

}  // namespace vcl
