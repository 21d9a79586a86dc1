// Fonts, pictures and the canvas that draws on a device context.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/function.h"
#include "components/component.h"
#include "platform/win_types.h"

namespace vcl {

struct TPoint {
  int X = 0;
  int Y = 0;
};

struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  win::Rect ToWin() const { return win::Rect{Left, Top, Right, Bottom}; }
  static TRect FromWin(const win::Rect& r) { return TRect{r.left, r.top, r.right, r.bottom}; }
};

// Windows' MulDiv: a * b / c rounded half away from zero, -1 when c is 0.
int MulDiv(int a, int b, int c);

// The plain RGB (0x00BBGGRR) of a colour; system colours are looked up.
win::DWord ColorToRGB(TColor color);

// The screen's logical pixels per inch, asked of the screen's device context.
int ScreenPixelsPerInch();

// A 96-DPI design number at `dpi`, rounded like MulDiv.
int ScaleForDpi(int value, int dpi);
// The pixels per inch of a monitor, of the monitor a window is on, of the one
// under a screen point: asked of the monitor where the system can say, else
// the screen's LOGPIXELSY.
int MonitorPixelsPerInch(win::Handle monitor);
int WindowPixelsPerInch(win::Hwnd hwnd);
int PointPixelsPerInch(int x, int y);

// A picture at another size, each pixel the source pixel under its centre.
win::Pixels ResizeNearest(const win::Pixels& picture, int width, int height);
// A picture at another size, each pixel the average of the source area it
// covers, weighted by how much of each source pixel it covers. Pixels of the
// transparent colour, if one is given, take no part in the colours; a pixel
// more than half covered by them becomes that colour.
win::Pixels ResizeAreaAverage(const win::Pixels& picture, int width, int height,
                              std::optional<win::DWord> transparent = std::nullopt);

// Whether a picture has a size and every pixel its size says.
bool IsWholePicture(const win::Pixels& picture);

// A bitmap of a whole picture in the format of `dc`; 0 when it cannot be made.
win::Handle CreatePictureBitmap(win::Hdc dc, const win::Pixels& picture);

// Draws a picture with its top-left corner at (x, y); pixels of the
// transparent colour, if one is given, are left as they were.
bool DrawPixels(win::Hdc dc, int x, int y, const win::Pixels& picture,
                std::optional<win::DWord> transparent);

enum TFontPitch { fpDefault, fpVariable, fpFixed };
enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = std::uint32_t;  // bit (1 << TFontStyle)
constexpr TFontStyles StyleBit(TFontStyle s) { return 1u << s; }

// A font description with a lazily created font handle. Height is in pixels
// (negative: character height), Size in points; setting one sets the other.
class TFont : public TPersistent {
 public:
  TFont();
  ~TFont() override;
  TFont(const TFont&) = delete;
  TFont& operator=(const TFont&) = delete;
  void Assign(const TFont& other);

  std::uint8_t Charset() const { return charset_; }
  void SetCharset(std::uint8_t v);
  TColor Color() const { return color_; }
  void SetColor(TColor v);
  int Height() const { return height_; }
  void SetHeight(int v);
  const std::string& Name() const { return name_; }
  void SetName(const std::string& v);
  TFontPitch Pitch() const { return pitch_; }
  void SetPitch(TFontPitch v);
  int Size() const;
  void SetSize(int points);
  TFontStyles Style() const { return style_; }
  void SetStyle(TFontStyles v);

  // The font handle; created from the description on first use. Setting a
  // handle adopts it (the font then owns and deletes it).
  win::Handle Handle();
  void SetHandle(win::Handle font);
  win::LogFont ToLogFont() const;

  TNotifyEvent OnChange;

 private:
  friend class TCanvas;
  // `handleStale`: the description no longer matches the handle (a colour
  // alone does not need a new one).
  void Changed(bool handleStale);
  std::uint8_t charset_ = win::kDefaultCharset;
  TColor color_ = clWindowText;
  int height_ = -11;
  std::string name_ = "MS Sans Serif";
  TFontPitch pitch_ = fpDefault;
  TFontStyles style_ = 0;
  win::Handle handle_ = 0;
  bool adopted_ = false;  // handle_ came from SetHandle, not from the description
  // Set by the canvas that may have handle_ selected: called before it is deleted.
  win::Function<void()> releasing_;
};

// A picture in memory. Transparent pictures leave their TransparentColor
// pixels unpainted when drawn.
class TBitmap {
 public:
  TBitmap() = default;
  explicit TBitmap(win::Pixels pixels) : Pixels(std::move(pixels)) {}
  int Width() const { return Pixels.width; }
  int Height() const { return Pixels.height; }
  bool Empty() const { return Pixels.data.empty(); }
  win::Pixels Pixels;
  bool Transparent = false;
  TColor TransparentColor = clWhite;
};
using TGraphic = TBitmap;

// Draws on a device context it is bound to; the brush, pen and font are
// turned into GDI objects only while a drawing call needs them.
class TCanvas {
 public:
  TCanvas();
  ~TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  win::Hdc Handle() const { return dc_; }
  void SetHandle(win::Hdc dc);  // 0 unbinds and puts back what was selected

  TFont* Font() { return &font_; }
  TColor BrushColor = clWhite;
  TColor PenColor = clBlack;

  void FillRect(const TRect& rect);
  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  // Text is drawn in the font's colour with the context's own background mode.
  void TextOut(int x, int y, const std::string& text);
  void TextRect(const TRect& rect, int x, int y, const std::string& text);
  int DrawText(const std::string& text, TRect& rect, win::DWord format);
  int TextWidth(const std::string& text);
  int TextHeight(const std::string& text);
  void Draw(int x, int y, const TBitmap& picture);
  // Selects the current font into the context; text calls do it themselves.
  void SelectFont();

 private:
  void DeselectFont();
  win::Hdc dc_ = 0;
  TFont font_;
  win::Handle selectedFont_ = 0;
  win::Handle originalFont_ = 0;
};

}  // namespace vcl
