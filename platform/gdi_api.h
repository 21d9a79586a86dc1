// GDI and painting: device contexts, pens, brushes, fonts, text, icons.
// Part of the platform interface; see platform/win_api.h for the conventions.
#pragma once

#include <cstdint>
#include <optional>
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
                           const std::string& text) = 0;
  virtual int DrawTextA(Hdc dc, const std::string& text, Rect* rect, DWord format) = 0;
  virtual bool GetTextExtentPoint32A(Hdc dc, const std::string& text, Size* size) = 0;
  virtual bool IntersectClipRect(Hdc dc, const Rect& rect) = 0;
  virtual int SaveDC(Hdc dc) = 0;
  virtual bool RestoreDC(Hdc dc, int saved) = 0;
  // Draws a picture with its top-left corner at (x, y); pixels of the
  // transparent colour, if one is given, are left as they were.
  virtual bool DrawPixels(Hdc dc, int x, int y, const Pixels& picture,
                          std::optional<DWord> transparent) = 0;
  virtual Handle CreateIconFromPixels(const Pixels& picture, std::optional<DWord> transparent) = 0;
  virtual bool DestroyIcon(Handle icon) = 0;
};

}  // namespace win
