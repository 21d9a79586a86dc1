// The command menu's margin band and item pictures.
#include "app/Unit1.h"

// The menu is drawn with the component's standard painting until the band and
// the pictures are hooked in here.
void TForm1::WirePainting() {}
