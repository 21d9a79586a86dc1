// The program's pictures, built from the XPM files next to this header.
#pragma once

#include "platform/win_types.h"

namespace pictures {

// The tray and program icon, 32 x 32, 16 colours. Its transparent pixels
// hold TrayIconTransparentColor(), a colour the icon does not use otherwise.
const win::Pixels& TrayIconPixels();
win::DWord TrayIconTransparentColor();

// The maker's logo of the about window, 200 x 50.
const win::Pixels& LogoPixels();

// The 11 menu pictures side by side, 176 x 16: cell k is columns 16k to
// 16k + 15. White is the mask colour, and the bottom-left pixel is white.
const win::Pixels& PopupStripPixels();

}  // namespace pictures
