/*
 * Wraps the GDI work behind the components: unit and colour conversion, picture scaling and
 * blitting, fonts, and drawing on a device context. TFont holds a description and builds its GDI
 * handle only when Handle is called; a change to the description drops that handle through
 * Changed. TCanvas owns a TFont and hooks its releasing_ callback, so the font is taken out of the
 * context before its handle is deleted. Text calls pass through SelectFont, while brushes and pens
 * live for a single call. A canvas draws nothing until SetHandle binds it to a context.
 */
#include "components/graphics.h"

#include <cstdlib>
#include <limits>
#include <vector>

#include "platform/win_api.h"

namespace vcl {

// The product is taken in 64 bits, so it cannot overflow, and the division runs on magnitudes with
// the sign put back at the end. MulDiv(-11, 72, 96) has magnitudes 792 and 96; (792 + 48) / 96 is
// 8, so the result is -8.
int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  const std::int64_t p = static_cast<std::int64_t>(a) * b;
  const bool negative = (p < 0) != (c < 0);
  const std::uint64_t num = p < 0 ? static_cast<std::uint64_t>(-(p + 1)) + 1 : p;
  // Widening c before negating it keeps INT_MIN representable.
  const std::uint64_t den = c < 0 ? static_cast<std::uint64_t>(-(static_cast<std::int64_t>(c)))
                                  : static_cast<std::uint64_t>(c);
  // Rounding up from an exact half is what sends halves away from zero.
  const std::uint64_t q = (num + den / 2) / den;
  if (q > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
    return -1;  // the result does not fit (INT_MIN neither), as Windows answers
  return negative ? static_cast<int>(-static_cast<std::int64_t>(q)) : static_cast<int>(q);
}

win::DWord ColorToRGB(TColor color) {
  // A negative TColor names a system colour, whose index is the low byte; other values are already
  // plain RGB.
  if (color < 0) return win::Api().windows.GetSysColor(color & 0xFF);
  return static_cast<win::DWord>(color);
}

int ScreenPixelsPerInch() {
  const win::Platform& api = win::Api();
  const win::Hdc dc = api.gdi.GetDC(0);
  const int ppi = api.gdi.GetDeviceCaps(dc, win::kLogPixelsY);
  api.gdi.ReleaseDC(0, dc);
  // A context that reports no resolution counts as 96, so callers such as TFont::Size never divide
  // by zero.
  return ppi > 0 ? ppi : 96;
}

int ScaleForDpi(int value, int dpi) { return MulDiv(value, dpi, win::kDefaultDpi); }

int MonitorPixelsPerInch(win::Handle monitor) {
  win::DWord x = 0, y = 0;
  if (monitor && win::Api().windows.GetDpiForMonitor(monitor, win::kMdtEffectiveDpi, &x, &y) &&
      y > 0)
    return static_cast<int>(y);
  return ScreenPixelsPerInch();
}

int WindowPixelsPerInch(win::Hwnd hwnd) {
  const win::Platform& api = win::Api();
  // No window, or a zero answer, falls through to the monitor. Without a window the monitor is 0
  // too, and MonitorPixelsPerInch then ends at the screen's figure.
  if (const win::DWord dpi = hwnd ? api.windows.GetDpiForWindow(hwnd) : 0)
    return static_cast<int>(dpi);
  return MonitorPixelsPerInch(
      hwnd ? api.windows.MonitorFromWindow(hwnd, win::kMonitorDefaultToNearest) : 0);
}

int PointPixelsPerInch(int x, int y) {
  return MonitorPixelsPerInch(
      win::Api().windows.MonitorFromPoint(win::Point{x, y}, win::kMonitorDefaultToNearest));
}

win::Pixels ResizeNearest(const win::Pixels& picture, int width, int height) {
  win::Pixels out;
  // A picture lacking pixels, or a target without area, gives an empty result, so At is never
  // asked for a pixel outside the data.
  if (!IsWholePicture(picture) || width <= 0 || height <= 0) return out;
  out.width = width;
  out.height = height;
  out.data.reserve(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    // The centre of row y is (y + 0.5) * source / target, doubled here to stay in whole numbers.
    // From 4 rows to 2, rows 0 and 1 take source rows 1 and 3. The result stays below the source
    // height, because 2y + 1 is less than 2 * height.
    const int sy = static_cast<int>((2 * static_cast<std::int64_t>(y) + 1) * picture.height /
                                    (2 * static_cast<std::int64_t>(height)));
    for (int x = 0; x < width; ++x) {
      const int sx = static_cast<int>((2 * static_cast<std::int64_t>(x) + 1) * picture.width /
                                      (2 * static_cast<std::int64_t>(width)));
      out.data.push_back(picture.At(sx, sy));
    }
  }
  return out;
}

win::Pixels ResizeAreaAverage(const win::Pixels& picture, int width, int height,
                              std::optional<win::DWord> transparent) {
  win::Pixels out;
  if (!IsWholePicture(picture) || width <= 0 || height <= 0) return out;
  out.width = width;
  out.height = height;
  out.data.reserve(static_cast<size_t>(width) * height);
  const std::int64_t sw = picture.width, sh = picture.height;
  // In units of 1 / (width * height) of a source pixel, every overlap is a
  // whole number: destination pixel x spans [x * sw, (x + 1) * sw) of the
  // source scaled by `width`.
  auto overlap = [](std::int64_t a0, std::int64_t a1, std::int64_t b0, std::int64_t b1) {
    const std::int64_t lo = a0 > b0 ? a0 : b0, hi = a1 < b1 ? a1 : b1;
    return hi > lo ? hi - lo : 0;
  };
  const win::DWord clear = transparent ? (*transparent & 0x00FFFFFF) : 0;
  for (int y = 0; y < height; ++y) {
    const std::int64_t y0 = y * sh, y1 = (y + 1) * sh;  // in source rows times `height`
    for (int x = 0; x < width; ++x) {
      const std::int64_t x0 = x * sw, x1 = (x + 1) * sw;
      std::int64_t sum[3] = {0, 0, 0}, opaque = 0, total = 0;
      for (std::int64_t sy = y0 / height; sy * height < y1 && sy < sh; ++sy) {
        const std::int64_t wy = overlap(y0, y1, sy * height, (sy + 1) * height);
        // Starts at the source pixel holding x0 and stops at the first one beginning at or past
        // x1. From 3 columns to 2, destination pixel 0 spans [0, 3) and each source pixel is 2
        // wide, so source pixel 0 weighs 2 and pixel 1 weighs 1.
        for (std::int64_t sx = x0 / width; sx * width < x1 && sx < sw; ++sx) {
          const std::int64_t w = wy * overlap(x0, x1, sx * width, (sx + 1) * width);
          if (!w) continue;
          total += w;
          const win::DWord c = picture.At(static_cast<int>(sx), static_cast<int>(sy)) & 0x00FFFFFF;
          // Transparent pixels count in total but not in opaque, so they decide coverage without
          // tinting the average.
          if (transparent && c == clear) continue;
          opaque += w;
          for (int k = 0; k < 3; ++k) sum[k] += w * ((c >> (8 * k)) & 0xFF);
        }
      }
      // An exact half stays coloured. Shrinking 2x2 to one pixel gives a total of 4: with two
      // transparent pixels opaque is 2 and the average is kept, with three it is 1 and the pixel
      // turns transparent.
      if (opaque == 0 || 2 * opaque < total) {
        out.data.push_back(transparent ? clear : 0);
        continue;
      }
      win::DWord c = 0;
      for (int k = 0; k < 3; ++k)
        c |= static_cast<win::DWord>((sum[k] + opaque / 2) / opaque) << (8 * k);
      // An average that happens to be the transparent colour would vanish.
      if (transparent && c == clear) c ^= 0x000001;
      out.data.push_back(c);
    }
  }
  return out;
}

namespace {
// A 32-bit DIB keeps each pixel as 0x00RRGGBB in memory.
win::DWord DibPixel(win::DWord rgb) {
  // Pictures hold 0x00BBGGRR, so red and blue trade places: 0x00112233 becomes 0x00332211.
  return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}
}  // namespace

bool IsWholePicture(const win::Pixels& picture) {
  // Surplus pixels are accepted; the sizes are tested first, so the casts to size_t never see a
  // negative number.
  return picture.width > 0 && picture.height > 0 &&
         picture.data.size() >=
             static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
}

// The caller owns the returned bitmap and must delete it, as DrawPixels does.
win::Handle CreatePictureBitmap(win::Hdc dc, const win::Pixels& picture) {
  if (!IsWholePicture(picture)) return 0;
  const size_t count = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
  win::BitmapInfoHeader info;
  info.biWidth = picture.width;
  info.biHeight = -picture.height;  // the rows from the top, like the picture's
  info.biBitCount = 32;
  info.biCompression = win::kBiRgb;
  std::vector<win::DWord> bits(count);
  for (size_t i = 0; i < count; ++i) bits[i] = DibPixel(picture.data[i] & 0x00FFFFFF);
  return win::Api().gdi.CreateDIBitmap(dc, info, win::kCbmInit, bits.data(), info,
                                       win::kDibRgbColors);
}

bool DrawPixels(win::Hdc dc, int x, int y, const win::Pixels& picture,
                std::optional<win::DWord> transparent) {
  const win::Platform& api = win::Api();
  const win::Handle bitmap = CreatePictureBitmap(dc, picture);
  if (!bitmap) return false;
  bool drawn = false;
  if (const win::Hdc source = api.gdi.CreateCompatibleDC(dc)) {
    if (const win::Handle old = api.gdi.SelectObject(source, bitmap)) {
      const int w = picture.width, h = picture.height;
      drawn = transparent ? api.gdi.GdiTransparentBlt(dc, x, y, w, h, source, 0, 0, w, h,
                                                      *transparent & 0x00FFFFFF)
                          : api.gdi.BitBlt(dc, x, y, w, h, source, 0, 0, win::kSrcCopy);
      // Order matters from here on: the bitmap has to leave the memory context before it is
      // deleted, so the old one is selected back first. Each step that fails skips only what
      // depends on it, and the cleanup still runs.
      api.gdi.SelectObject(source, old);
    }
    api.gdi.DeleteDC(source);
  }
  api.gdi.DeleteObject(bitmap);
  return drawn;
}

// ---- TFont ----

TFont::TFont() {
  // Each property writes through its setter, so a value set by name also drops a stale handle and
  // fires OnChange.
  PublishInt(
      "Charset", [this] { return charset_; },
      [this](std::int64_t v) { SetCharset(static_cast<std::uint8_t>(v)); });
  PublishColor(
      "Color", [this] { return color_; }, [this](TColor v) { SetColor(v); });
  PublishInt(
      "Height", [this] { return height_; },
      [this](std::int64_t v) { SetHeight(static_cast<int>(v)); });
  PublishString(
      "Name", [this] { return name_; }, [this](const std::string& v) { SetName(v); });
  PublishEnum(
      "Pitch", {"fpDefault", "fpVariable", "fpFixed"}, [this] { return pitch_; },
      [this](std::int64_t v) { SetPitch(static_cast<TFontPitch>(v)); });
  // Size has no field of its own; it is worked out from the height, and writing it replaces the
  // height.
  PublishInt(
      "Size", [this] { return Size(); }, [this](std::int64_t v) { SetSize(static_cast<int>(v)); });
  PublishSet(
      "Style", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}, [this] { return style_; },
      [this](std::uint32_t v) { SetStyle(v); });
}

TFont::~TFont() {
  if (handle_) {
    if (releasing_) releasing_();
    win::Api().gdi.DeleteObject(handle_);
  }
}

void TFont::Changed(bool handleStale) {
  // A colour change keeps the handle, since GDI holds text colour in the context and not in the
  // font. OnChange runs last, when the old handle is already gone, so a handler may call Handle
  // and get a new font.
  if (handleStale && handle_) {
    if (releasing_) releasing_();
    win::Api().gdi.DeleteObject(handle_);
    handle_ = 0;
    adopted_ = false;
  }
  if (OnChange) OnChange(this);
}

void TFont::Assign(const TFont& other) {
  // An adopted handle may differ from the description, so it never counts as the same look, even
  // when all the fields match. The other font's handle is not taken over; this font builds its own
  // from the copied fields.
  const bool sameLook = charset_ == other.charset_ && height_ == other.height_ &&
                        name_ == other.name_ && pitch_ == other.pitch_ && style_ == other.style_ &&
                        !adopted_;
  if (sameLook && color_ == other.color_) return;
  charset_ = other.charset_;
  color_ = other.color_;
  height_ = other.height_;
  name_ = other.name_;
  pitch_ = other.pitch_;
  style_ = other.style_;
  Changed(!sameLook);
}

void TFont::SetCharset(std::uint8_t v) {
  if (v == charset_) return;
  charset_ = v;
  Changed(true);
}

void TFont::SetColor(TColor v) {
  if (v == color_) return;
  color_ = v;
  Changed(false);
}

void TFont::SetHeight(int v) {
  if (v == height_) return;
  height_ = v;
  Changed(true);
}

void TFont::SetName(const std::string& v) {
  if (v == name_) return;
  name_ = v;
  Changed(true);
}

void TFont::SetPitch(TFontPitch v) {
  if (v == pitch_) return;
  pitch_ = v;
  Changed(true);
}

// The minus sign turns a negative character height into positive points: at 96 pixels per inch,
// height -11 gives 8, and SetSize(8) gives -11 again. A positive height reads as a negative size.
int TFont::Size() const { return -MulDiv(height_, 72, ScreenPixelsPerInch()); }

void TFont::SetSize(int points) { SetHeight(-MulDiv(points, ScreenPixelsPerInch(), 72)); }

void TFont::SetStyle(TFontStyles v) {
  if (v == style_) return;
  style_ = v;
  Changed(true);
}

win::LogFont TFont::ToLogFont() const {
  win::LogFont lf;
  lf.lfHeight = height_;
  lf.lfWeight = (style_ & StyleBit(fsBold)) ? win::kFwBold : win::kFwNormal;
  lf.lfItalic = (style_ & StyleBit(fsItalic)) ? 1 : 0;
  lf.lfUnderline = (style_ & StyleBit(fsUnderline)) ? 1 : 0;
  lf.lfStrikeOut = (style_ & StyleBit(fsStrikeOut)) ? 1 : 0;
  lf.lfCharSet = charset_;
  lf.lfOutPrecision = win::kOutDefaultPrecis;
  lf.lfClipPrecision = win::kClipDefaultPrecis;
  lf.lfQuality = win::kDefaultQuality;
  lf.lfPitchAndFamily = pitch_ == fpFixed      ? win::kFixedPitch
                        : pitch_ == fpVariable ? win::kVariablePitch
                                               : win::kDefaultPitch;
  lf.lfFaceName = name_;
  return lf;
}

win::Handle TFont::Handle() {
  // A failed creation leaves 0, so the next call tries again. The font keeps ownership, and the
  // handle is good only until the description changes or another one is set.
  if (!handle_) handle_ = win::Api().gdi.CreateFontIndirectA(ToLogFont());
  return handle_;
}

void TFont::SetHandle(win::Handle font) {
  if (font == handle_) return;
  if (handle_) {
    if (releasing_) releasing_();
    win::Api().gdi.DeleteObject(handle_);
  }
  handle_ = font;
  // The description fields are left alone, so they may not match the adopted font. Setting 0 makes
  // the next Handle call build from the description.
  adopted_ = font != 0;
  // Passing true here would delete the handle that was just adopted.
  Changed(false);
}

// ---- TCanvas ----

TCanvas::TCanvas() {
  // Lets the font reach back into the canvas, because a GDI font must not be deleted while a
  // context has it selected.
  font_.releasing_ = [this] { DeselectFont(); };
}

TCanvas::~TCanvas() {
  SetHandle(0);
  // font_ is destroyed after the selection fields declared below it, so its destructor must not
  // call back into DeselectFont.
  font_.releasing_ = nullptr;
}

void TCanvas::DeselectFont() {
  // Clearing both fields afterwards makes the next SelectFont record the context's own font
  // afresh.
  if (dc_ && selectedFont_) win::Api().gdi.SelectObject(dc_, originalFont_);
  selectedFont_ = 0;
  originalFont_ = 0;
}

void TCanvas::SetHandle(win::Hdc dc) {
  if (dc == dc_) return;
  // Must come before dc_ changes, since the old font goes back into the old context. The canvas
  // never releases a context; that stays with whoever bound it.
  DeselectFont();
  dc_ = dc;
}

void TCanvas::SelectFont() {
  if (!dc_) return;
  const win::Platform& api = win::Api();
  const win::Handle font = font_.Handle();
  if (font != selectedFont_) {
    const win::Handle previous = api.gdi.SelectObject(dc_, font);
    // Only the first selection displaces the context's own font, so only that one is remembered.
    if (!selectedFont_) originalFont_ = previous;
    selectedFont_ = font;
  }
  // Set on every call, because a new colour leaves the handle unchanged and the test above would
  // miss it. DeselectFont does not put the former text colour back.
  api.gdi.SetTextColor(dc_, ColorToRGB(font_.Color()));
}

void TCanvas::FillRect(const TRect& rect) {
  if (!dc_) return;
  const win::Platform& api = win::Api();
  const win::Handle brush = api.gdi.CreateSolidBrush(ColorToRGB(BrushColor));
  api.gdi.FillRect(dc_, rect.ToWin(), brush);
  api.gdi.DeleteObject(brush);
}

void TCanvas::MoveTo(int x, int y) {
  if (dc_) win::Api().gdi.MoveToEx(dc_, x, y);
}

// Draws from the context's current position and moves it to (x, y), so calls can be chained after
// one MoveTo. GDI leaves the end point itself unpainted.
void TCanvas::LineTo(int x, int y) {
  if (!dc_) return;
  const win::Platform& api = win::Api();
  const win::Handle pen = api.gdi.CreatePen(win::kPsSolid, 1, ColorToRGB(PenColor));
  const win::Handle previous = api.gdi.SelectObject(dc_, pen);
  api.gdi.LineTo(dc_, x, y);
  // The pen must be out of the context before it is deleted.
  api.gdi.SelectObject(dc_, previous);
  api.gdi.DeleteObject(pen);
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
  if (!dc_) return;
  SelectFont();
  win::Api().gdi.ExtTextOutA(dc_, x, y, 0, nullptr, text);
}

void TCanvas::TextRect(const TRect& rect, int x, int y, const std::string& text) {
  if (!dc_) return;
  SelectFont();
  const win::Rect clip = rect.ToWin();
  // The rectangle only clips the text; its background is not filled.
  win::Api().gdi.ExtTextOutA(dc_, x, y, win::kEtoClipped, &clip, text);
}

int TCanvas::DrawText(const std::string& text, TRect& rect, win::DWord format) {
  if (!dc_) return 0;
  SelectFont();
  win::Rect r = rect.ToWin();
  const int height = win::Api().gdi.DrawTextA(dc_, text, &r, format);
  // GDI may change the rectangle, as it does when asked only to calculate the size, so the result
  // is handed back to the caller. Without a context rect stays untouched.
  rect = TRect::FromWin(r);
  return height;
}

// Needs a bound context to measure in and answers 0 without one, so callers bind the canvas first,
// as the menu's MeasureItem does.
int TCanvas::TextWidth(const std::string& text) {
  if (!dc_) return 0;
  SelectFont();
  win::Size size;
  win::Api().gdi.GetTextExtentPoint32A(dc_, text, &size);
  return size.cx;
}

int TCanvas::TextHeight(const std::string& text) {
  if (!dc_) return 0;
  SelectFont();
  win::Size size;
  win::Api().gdi.GetTextExtentPoint32A(dc_, text, &size);
  return size.cy;
}

void TCanvas::Draw(int x, int y, const TBitmap& picture) {
  if (!dc_ || picture.Empty()) return;
  std::optional<win::DWord> transparent;
  // Resolved to plain RGB first, because DrawPixels compares against real pixel values and a
  // system colour is only an index.
  if (picture.Transparent) transparent = ColorToRGB(picture.TransparentColor);
  DrawPixels(dc_, x, y, picture.Pixels, transparent);
}

}  // namespace vcl
