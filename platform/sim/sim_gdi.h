// GDI of the simulated Windows: DCs with rasters of their own, pens, brushes,
// fonts, bitmaps and memory DCs, icons, the text calls as they were made, and
// pictures read back.
// A window's DC paints the window's surface, kept here as long as the window
// lives.
//
// Model, kept simple and exact so tests can assert pixels and sizes:
// - Text is not rasterised: a character is 7 pixels wide and a line as high
//   as |lfHeight| (16 for the DC's default font).
// - A DC starts with stock objects (the System font, a white brush, a black
//   pen) that are never counted and never deleted.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi_api.h"
#include "platform/sim/sim_journal.h"
#include "platform/sim/sim_window_manager.h"

namespace sim {

// A DC's pixels. Pixels nobody painted read as kUnpainted.
struct Raster {
  int width = 0;
  int height = 0;
  std::vector<DWord> px;
};
constexpr DWord kUnpainted = 0xFF000000;

enum class GdiKind { Font, Brush, Pen, Icon, Bitmap };

struct GdiObject {
  GdiKind kind = GdiKind::Brush;
  bool stock = false;  // the DC's defaults: never counted, never deleted
  LogFont font;        // fonts
  DWord color = 0;     // brushes and pens, 0x00BBGGRR
  int penStyle = 0;
  int penWidth = 1;
  Pixels picture;                  // icons: the colour part
  Pixels mask;                     // icons: the AND mask, 1 where the screen shows through
  std::shared_ptr<Raster> raster;  // bitmaps, in the pixels' own 0x00BBGGRR
  int bitsPerPixel = 0;            // bitmaps: 1 (monochrome) or 32
};

// One ExtTextOutA or DrawTextA, with the DC's state at that moment.
struct TextCall {
  std::string fn;  // "ExtTextOutA" or "DrawTextA"
  Hdc dc = 0;
  int x = 0;
  int y = 0;
  DWord flags = 0;  // ETO_ options or DT_ format
  std::optional<Rect> rect;
  std::string text;
  Handle font = 0;
  LogFont logFont;  // a copy: the font may be deleted by the time a test looks
  DWord textColor = 0;
  DWord bkColor = 0;
  int bkMode = 0;
};

class Gdi : public GdiApi {
 public:
  // `handles` numbers DCs and GDI objects (and menus, which share it).
  Gdi(Journal& journal, HandleCounter& handles, WindowManager& windows);

  // ---- arranging and reading ----
  // A DC with a raster of its own, for drawing code under test (not counted).
  Hdc CreateTestDC(int width, int height);
  // Reads a pixel of a DC's raster, also after the DC was released.
  DWord Pixel(Hdc dc, int x, int y) const;
  Pixels Picture(Hdc dc) const;
  Pixels WindowPicture(Hwnd hwnd) const;  // the window's client area
  const std::vector<TextCall>& TextCalls() const { return textCalls_; }
  const GdiObject* GdiObjectOf(Handle object) const;
  int OpenGdiObjectCount() const;
  int OpenGdiObjectCount(GdiKind kind) const;
  int OpenDcCount() const;        // GetDC and BeginPaint DCs not yet given back
  int OpenMemoryDcCount() const;  // CreateCompatibleDC DCs not yet deleted
  int logPixelsY = 96;            // GetDeviceCaps LOGPIXELSX and LOGPIXELSY

  // ---- for the menus, which paint on a window of their own ----
  // A DC on a window's surface that the program is not asked to give back.
  Hdc WindowDc(Hwnd window);
  void Release(Hdc dc);

  // ---- the calls ----
  Hdc BeginPaint(Hwnd hwnd, Rect* paintRect) override;
  void EndPaint(Hwnd hwnd) override;
  Hdc GetDC(Hwnd hwnd) override;
  int ReleaseDC(Hwnd hwnd, Hdc dc) override;
  int GetDeviceCaps(Hdc dc, int index) override;
  Hwnd WindowFromDC(Hdc dc) override;
  int GetClipBox(Hdc dc, Rect* rect) override;
  Handle CreateFontIndirectA(const LogFont& font) override;
  Handle CreateSolidBrush(DWord color) override;
  Handle CreatePen(int style, int width, DWord color) override;
  Handle SelectObject(Hdc dc, Handle object) override;
  bool DeleteObject(Handle object) override;
  int FillRect(Hdc dc, const Rect& rect, Handle brush) override;
  bool MoveToEx(Hdc dc, int x, int y) override;
  bool LineTo(Hdc dc, int x, int y) override;
  int SetBkMode(Hdc dc, int mode) override;
  DWord SetTextColor(Hdc dc, DWord color) override;
  DWord SetBkColor(Hdc dc, DWord color) override;
  bool ExtTextOutA(Hdc dc, int x, int y, DWord options, const Rect* clip,
                   Text text) override;
  int DrawTextA(Hdc dc, Text text, Rect* rect, DWord format) override;
  bool GetTextExtentPoint32A(Hdc dc, Text text, Size* size) override;
  bool IntersectClipRect(Hdc dc, const Rect& rect) override;
  int SaveDC(Hdc dc) override;
  bool RestoreDC(Hdc dc, int saved) override;
  Hdc CreateCompatibleDC(Hdc dc) override;
  bool DeleteDC(Hdc dc) override;
  Handle CreateBitmap(int width, int height, DWord planes, DWord bitsPerPixel,
                      const void* bits) override;
  Handle CreateDIBitmap(Hdc dc, const BitmapInfoHeader& header, DWord init, const void* bits,
                        const BitmapInfoHeader& info, DWord usage) override;
  bool BitBlt(Hdc dest, int x, int y, int width, int height, Hdc source, int sourceX, int sourceY,
              DWord rop) override;
  bool GdiTransparentBlt(Hdc dest, int x, int y, int width, int height, Hdc source, int sourceX,
                         int sourceY, int sourceWidth, int sourceHeight,
                         DWord transparent) override;
  Handle CreateIconIndirect(const IconInfo& info) override;
  bool DestroyIcon(Handle icon) override;

 private:
  struct DcState {
    Handle font = 0, brush = 0, pen = 0;
    Point pos;
    int bkMode = kOpaque;
    DWord textColor = 0;
    DWord bkColor = 0xFFFFFF;
    Rect clip;
  };
  struct Dc {
    std::shared_ptr<Raster> raster;
    Hwnd window = 0;
    bool counted = false;  // a GetDC / BeginPaint DC the program must give back
    bool released = false;
    DcState state;
    std::vector<DcState> saved;
  };

  void WindowGone(Hwnd hwnd, bool destroyed);
  std::shared_ptr<Raster> SurfaceOf(Hwnd hwnd);
  Hdc NewDc(std::shared_ptr<Raster> raster, Hwnd window, bool counted);
  Dc* LiveDc(Hdc dc);
  void Plot(Dc& dc, int x, int y, DWord color);
  void Fill(Dc& dc, const Rect& rect, DWord color);
  std::optional<DWord> BrushColor(Handle brush) const;
  Size TextSize(const Dc& dc, const std::string& text) const;
  Handle NewGdi(GdiObject object);
  // Bitmaps and memory DCs (sim_bitmaps.cpp).
  // SelectObject of a bitmap: only into a memory DC, and into one at a time.
  Handle SelectBitmap(Hdc dc, Handle bitmap);
  Hdc SelectedInto(Handle bitmap) const;  // the memory DC holding it, 0 if none
  Handle NewBitmap(int width, int height, int bitsPerPixel, bool stock = false);
  // Copies `from` of the source onto `to` of the destination, stretched to
  // fit, leaving the destination as it was under the transparent colour.
  void Blit(Dc& dest, const Rect& to, const Dc& source, const Rect& from,
            std::optional<DWord> transparent);

  Journal& journal_;
  HandleCounter& handles_;
  WindowManager& windowManager_;
  std::map<Hdc, Dc> dcs_;
  std::map<Hwnd, std::shared_ptr<Raster>> surfaces_;
  std::map<Handle, GdiObject> gdi_;
  Handle stockFont_ = 0, stockBrush_ = 0, stockPen_ = 0;
  std::vector<TextCall> textCalls_;
  std::map<Hdc, Handle> memoryDcs_;  // each memory DC and the bitmap selected into it
  Handle stockBitmap_ = 0;           // a new memory DC's 1 x 1 monochrome bitmap
};

}  // namespace sim
