// The command menu's margin band and item pictures.
#include "app/Unit1.h"

#include "pictures/pictures.h"
#include "platform/win_api.h"

namespace {

// The low byte is red and the third byte is blue, so 0xFF8080 gives red 128, green 128, blue 255.
constexpr vcl::TColor kBandTop = 0xFF8080;     // RGB (128, 128, 255)
constexpr vcl::TColor kBandBottom = 0x808080;  // RGB (128, 128, 128)
constexpr char kBandTitle[] = "Nimbrel! 2000";
// Cells in the picture strip. A larger number here would let a menu tag ask for a cell the strip
// has to have.
constexpr unsigned kStripCells = 11;

std::uint8_t PitchOf(vcl::TFontPitch pitch) {
  switch (pitch) {
    case vcl::fpVariable:
      return win::kVariablePitch;
    case vcl::fpFixed:
      return win::kFixedPitch;
    default:
      return win::kDefaultPitch;
  }
}

}  // namespace

void TForm1::WirePainting() {
  PopupImg->SetPicture(pictures::PopupStripPixels());
  RxPopupMenu1->OnDrawMargin = [this](vcl::TMenu* sender, const vcl::TRect& rect) {
    RxPopupMenu1DrawMargin(sender, rect);
  };
  RxPopupMenu1->OnGetItemParams = [this](vcl::TMenu* sender, vcl::TMenuItem* item,
                                         vcl::TMenuOwnerDrawState state, vcl::TFont* font,
                                         vcl::TColor& color,
                                         std::shared_ptr<vcl::TGraphic>& graphic, int& numGlyphs) {
    RxPopupMenu1GetItemParams(sender, item, state, font, color, graphic, numGlyphs);
  };
}

void TForm1::RxPopupMenu1DrawMargin(vcl::TMenu*, const vcl::TRect& Rect) {
  vcl::TCanvas* canvas = RxPopupMenu1->Canvas();
  vcl::TFont* font = canvas->Font();
  font->SetName("Tahoma");
  font->SetStyle(vcl::StyleBit(vcl::fsBold));
  // Twelve points at the menu's own resolution: at 96 pixels per inch, 12 * 96 / 72 = 16, so the
  // height is -16. The minus sign asks Windows for character height rather than cell height.
  font->SetHeight(-vcl::MulDiv(12, RxPopupMenu1->PixelsPerInch(), 72));
  // In high contrast the band is the highlight colour (see DefaultDrawMargin).
  font->SetColor(RxPopupMenu1->HighContrast() ? vcl::clHighlightText : vcl::clSilver);

  // The same font turned a quarter to the left, so the title reads upwards.
  win::LogFont lf;
  lf.lfHeight = font->Height();
  lf.lfWidth = 0;
  // Counted in tenths of a degree, so 900 is 90 degrees counterclockwise.
  lf.lfEscapement = 900;
  lf.lfOrientation = 0;
  lf.lfWeight = win::kFwBold;
  lf.lfCharSet = font->Charset();
  lf.lfOutPrecision = win::kOutDefaultPrecis;
  lf.lfClipPrecision = win::kClipDefaultPrecis;
  lf.lfQuality = win::kDefaultQuality;
  lf.lfPitchAndFamily = PitchOf(font->Pitch());
  lf.lfFaceName = "Tahoma";
  font->SetHandle(win::Api().gdi.CreateFontIndirectA(lf));

  // The band goes down before the title, which it would otherwise paint over.
  RxPopupMenu1->DefaultDrawMargin(Rect, kBandTop, kBandBottom);

  canvas->SelectFont();
  const win::Platform& api = win::Api();
  const win::Hdc dc = canvas->Handle();
  // Without this the letters would stand in boxes of the background colour instead of on the band.
  api.gdi.SetBkMode(dc, win::kTransparent);
  const win::Rect clip = Rect.ToWin();
  // The title begins just above the band's bottom edge, a gap of 5 scaled to the resolution, and
  // runs upwards. What does not fit in the band is cut off.
  api.gdi.ExtTextOutA(dc, Rect.Left,
                      Rect.Bottom - vcl::ScaleForDpi(5, RxPopupMenu1->PixelsPerInch()),
                      win::kEtoClipped, &clip, kBandTitle);
}

// The unsigned subtraction does both range checks at once: tag 11 becomes 10 and passes, tag 12
// becomes 11 and fails, and tag 0 wraps round to 4294967295 and fails. A failing tag leaves
// Graphic as the caller passed it.
void TForm1::RxPopupMenu1GetItemParams(vcl::TMenu*, vcl::TMenuItem* Item, vcl::TMenuOwnerDrawState,
                                       vcl::TFont*, vcl::TColor&,
                                       std::shared_ptr<vcl::TGraphic>& Graphic, int&) {
  // Tags 1 to 11 pick a cell; 0 and anything else (negative included) none.
  if (static_cast<unsigned>(Item->Tag) - 1u < kStripCells)
    Graphic = PopupImg->GraphicCell(Item->Tag - 1);
}
