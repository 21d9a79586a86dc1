// GDI and painting: device contexts, pens, brushes, fonts, text, bitmaps, icons.
// Part of the platform interface; see platform/win_api.h for the conventions.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win_types.h"

namespace win {

class GdiApi {
 public:
  virtual ~GdiApi() = default;

  virtual Hdc BeginPaint(Hwnd hwnd, Rect* paintRect) = 0;
  virtual void EndPaint(Hwnd hwnd) = 0;
  virtual Hdc GetDC(Hwnd hwnd) = 0;  // 0: the screen
  virtual int ReleaseDC(Hwnd hwnd, Hdc dc) = 0;
  virtual int GetDeviceCaps(Hdc dc, int index) = 0;
  virtual Hwnd WindowFromDC(Hdc dc) = 0;
  virtual int GetClipBox(Hdc dc, Rect* rect) = 0;
  virtual Handle CreateFontIndirectA(const LogFont& font) = 0;
  virtual Handle CreateSolidBrush(DWord color) = 0;
  virtual Handle CreatePen(int style, int width, DWord color) = 0;
  virtual Handle SelectObject(Hdc dc, Handle object) = 0;
  virtual bool DeleteObject(Handle object) = 0;
  virtual int FillRect(Hdc dc, const Rect& rect, Handle brush) = 0;
  virtual bool MoveToEx(Hdc dc, int x, int y) = 0;
  virtual bool LineTo(Hdc dc, int x, int y) = 0;
  virtual int SetBkMode(Hdc dc, int mode) = 0;
  virtual DWord SetTextColor(Hdc dc, DWord color) = 0;
  virtual DWord SetBkColor(Hdc dc, DWord color) = 0;
  virtual bool ExtTextOutA(Hdc dc, int x, int y, DWord options, const Rect* clip,
                           Text text) = 0;
  virtual int DrawTextA(Hdc dc, Text text, Rect* rect, DWord format) = 0;
  virtual bool GetTextExtentPoint32A(Hdc dc, Text text, Size* size) = 0;
  virtual bool IntersectClipRect(Hdc dc, const Rect& rect) = 0;
  virtual int SaveDC(Hdc dc) = 0;
  virtual bool RestoreDC(Hdc dc, int saved) = 0;
  virtual Hdc CreateCompatibleDC(Hdc dc) = 0;  // 0: like the screen
  virtual bool DeleteDC(Hdc dc) = 0;
  virtual Handle CreateBitmap(int width, int height, DWord planes, DWord bitsPerPixel,
                              const void* bits) = 0;
  // A bitmap in the format of `dc`, from a picture of 16 bits per pixel or
  // more (`info` has no colour table).
  virtual Handle CreateDIBitmap(Hdc dc, const BitmapInfoHeader& header, DWord init,
                                const void* bits, const BitmapInfoHeader& info, DWord usage) = 0;
  virtual bool BitBlt(Hdc dest, int x, int y, int width, int height, Hdc source, int sourceX,
                      int sourceY, DWord rop) = 0;
  virtual bool GdiTransparentBlt(Hdc dest, int x, int y, int width, int height, Hdc source,
                                 int sourceX, int sourceY, int sourceWidth, int sourceHeight,
                                 DWord transparent) = 0;
  virtual Handle CreateIconIndirect(const IconInfo& info) = 0;
  virtual bool DestroyIcon(Handle icon) = 0;
};

}  // namespace win
