// The system's colour dialog.
#pragma once

#include "components/component.h"
#include "platform/win_types.h"

namespace vcl {

class TColorDialog : public TComponent {
 public:
  explicit TColorDialog(TComponent* owner);
  // Starts at the dialog's colour (CC_RGBINIT), basic colours only, owned by
  // the application's window. True when the user accepts; only then does
  // Color change.
  bool Execute();

  TColor Color = clBlack;
  bool Ctl3D = true;
  win::DWord CustomColors[16] = {};
};

}  // namespace vcl
