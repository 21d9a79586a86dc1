/*
 * Keeps in memory what a program paints through GDI, so that pixels, text calls and unreleased
 * handles can be read back. A DC handle leads to an entry in dcs_, which holds a drawing state and
 * a shared raster; fills, lines and blits all end in Plot, which clips and writes. Fonts, brushes,
 * pens, bitmaps and icons live in gdi_, and a DC's state names them by handle. Each call is
 * journalled first, and when Record answers true, every call but EndPaint returns its failure
 * value with no state changed. Released DCs stay in dcs_, where LiveDc refuses them.
 */
#include "platform/sim/sim_gdi.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "platform/sim/sim_geometry.h"

namespace sim {

namespace {

constexpr DWord kClrInvalid = 0xFFFFFFFF;  // CLR_INVALID: a colour call failed

}  // namespace

// The stock font, brush and pen are made here because NewDc puts their handles into each new DC.
// The callback at the end captures `this`, so the object must stay at its address for as long as
// the window manager may report windows.
Gdi::Gdi(Journal& journal, HandleCounter& handles, WindowManager& windows)
    : journal_(journal), handles_(handles), windowManager_(windows) {
  GdiObject font;
  font.kind = GdiKind::Font;
  font.stock = true;
  font.font.lfHeight = 16;
  font.font.lfWeight = kFwBold;
  font.font.lfFaceName = "System";
  stockFont_ = NewGdi(font);
  GdiObject brush;
  brush.kind = GdiKind::Brush;
  brush.stock = true;
  brush.color = 0xFFFFFF;
  stockBrush_ = NewGdi(brush);
  GdiObject pen;
  pen.kind = GdiKind::Pen;
  pen.stock = true;
  pen.color = 0;
  stockPen_ = NewGdi(pen);
  windowManager_.OnWindowGone([this](Hwnd hwnd, bool destroyed) { WindowGone(hwnd, destroyed); });
}

// A destroyed window gives back the DCs the program had on it; any window
// that goes takes its surface with it.
void Gdi::WindowGone(Hwnd hwnd, bool destroyed) {
  // Only counted DCs, those of GetDC and BeginPaint, are given back. One made by WindowDc stays
  // live until Release.
  if (destroyed)
    for (auto& [h, dc] : dcs_)
      if (dc.window == hwnd && dc.counted) dc.released = true;
  // DCs on the window hold the raster by shared pointer, so their pixels outlast this.
  surfaces_.erase(hwnd);
}

// For drawing on a window without appearing in OpenDcCount. ReleaseDC refuses such a DC; Release
// is what ends it.
Hdc Gdi::WindowDc(Hwnd window) { return NewDc(SurfaceOf(window), window, false); }

void Gdi::Release(Hdc dc) {
  // The check keeps operator[] from adding an empty DC for an unknown handle.
  if (dcs_.count(dc)) dcs_[dc].released = true;
}

// ------------------------------------------------- DCs and rasters

Handle Gdi::NewGdi(GdiObject object) {
  // Handles go up in steps of 4 from a base of their own: a counter value of 5 gives 0x6D000014
  // here and 0xDC000014 for a DC. They stay clear of the small numbers that BrushColor reads as
  // system colours.
  const Handle h = 0x6D000000 + (handles_.Next()) * 4;
  gdi_[h] = std::move(object);
  return h;
}

Hdc Gdi::NewDc(std::shared_ptr<Raster> raster, Hwnd window, bool counted) {
  const Hdc h = 0xDC000000 + (handles_.Next()) * 4;
  Dc& dc = dcs_[h];
  dc.state.font = stockFont_;
  dc.state.brush = stockBrush_;
  dc.state.pen = stockPen_;
  // Has to come before the move below, which leaves `raster` empty.
  dc.state.clip = Rect{0, 0, raster->width, raster->height};
  dc.raster = std::move(raster);
  dc.window = window;
  dc.counted = counted;
  return h;
}

// Null stands for an unknown handle as well as a released one, so a call on either fails in the
// same way.
Gdi::Dc* Gdi::LiveDc(Hdc dc) {
  auto it = dcs_.find(dc);
  return it == dcs_.end() || it->second.released ? nullptr : &it->second;
}

// Returns the same raster for as long as the client size is unchanged, so a later DC sees what an
// earlier one painted. Window 0 is the screen.
std::shared_ptr<Raster> Gdi::SurfaceOf(Hwnd hwnd) {
  Rect client;
  if (hwnd == 0)
    client = Rect{0, 0, windowManager_.Metric(kSmCxScreen), windowManager_.Metric(kSmCyScreen)};
  else
    client = windowManager_.ClientRectOf(windowManager_.WindowOf(hwnd));
  // The first request for a window creates a null entry here, which is filled in at the end.
  auto& s = surfaces_[hwnd];
  if (s && s->width == client.right && s->height == client.bottom) return s;
  auto fresh = std::make_shared<Raster>();
  fresh->width = client.right;
  fresh->height = client.bottom;
  fresh->px.assign(static_cast<size_t>(fresh->width) * fresh->height, kUnpainted);
  if (s) {  // a resized window keeps what was painted where it still fits
    for (int y = 0; y < std::min(s->height, fresh->height); ++y)
      for (int x = 0; x < std::min(s->width, fresh->width); ++x)
        fresh->px[static_cast<size_t>(y) * fresh->width + x] =
            s->px[static_cast<size_t>(y) * s->width + x];
  }
  // Only DCs made from now on use the new raster. Those opened before the resize go on drawing
  // into the old one.
  s = fresh;
  return s;
}

// A DC with a raster of its own and no window. It is not counted, so tests can use it without
// upsetting OpenDcCount.
Hdc Gdi::CreateTestDC(int width, int height) {
  auto r = std::make_shared<Raster>();
  r->width = width;
  r->height = height;
  r->px.assign(static_cast<size_t>(width) * height, kUnpainted);
  return NewDc(r, 0, false);
}

// Looks in dcs_ directly and not through LiveDc, so a test can read a DC after the program has
// released it. An unknown DC or a point outside the raster throws, so a wrong test cannot pass on
// a made-up colour.
DWord Gdi::Pixel(Hdc dc, int x, int y) const {
  auto it = dcs_.find(dc);
  if (it == dcs_.end()) throw std::out_of_range("no simulated DC " + Hex(dc));
  const Raster& r = *it->second.raster;
  if (x < 0 || y < 0 || x >= r.width || y >= r.height)
    throw std::out_of_range("pixel " + Dec(x) + "," + Dec(y) + " outside the DC");
  return r.px[static_cast<size_t>(y) * r.width + x];
}

Pixels Gdi::Picture(Hdc dc) const {
  auto it = dcs_.find(dc);
  if (it == dcs_.end()) throw std::out_of_range("no simulated DC " + Hex(dc));
  const Raster& r = *it->second.raster;
  return Pixels{r.width, r.height, r.px};
}

// Reading does not create a surface: a window nobody has opened a DC on gives a picture full of
// kUnpainted. Otherwise the size is that of the last surface made, even if the window has been
// resized since.
Pixels Gdi::WindowPicture(Hwnd hwnd) const {
  auto it = surfaces_.find(hwnd);
  if (it != surfaces_.end()) return Pixels{it->second->width, it->second->height, it->second->px};
  const Rect c = windowManager_.ClientRectOf(windowManager_.WindowOf(hwnd));
  return Pixels{c.right, c.bottom,
                std::vector<DWord>(static_cast<size_t>(c.right) * c.bottom, kUnpainted)};
}

int Gdi::OpenDcCount() const {
  int n = 0;
  for (const auto& [h, dc] : dcs_)
    if (dc.counted && !dc.released) ++n;
  return n;
}

const GdiObject* Gdi::GdiObjectOf(Handle object) const {
  auto it = gdi_.find(object);
  return it == gdi_.end() ? nullptr : &it->second;
}

int Gdi::OpenGdiObjectCount() const {
  int n = 0;
  // Icons and bitmaps count here too; the stock objects do not, so a program that cleans up after
  // itself comes back to 0.
  for (const auto& [h, o] : gdi_)
    if (!o.stock) ++n;
  return n;
}

int Gdi::OpenGdiObjectCount(GdiKind kind) const {
  int n = 0;
  for (const auto& [h, o] : gdi_)
    if (!o.stock && o.kind == kind) ++n;
  return n;
}

// The one place where drawing writes a pixel. The raster is checked apart from the clip because a
// clip can reach past it: BeginPaint sets the window's invalid rectangle without trimming it.
void Gdi::Plot(Dc& dc, int x, int y, DWord color) {
  const Rect& c = dc.state.clip;
  Raster& r = *dc.raster;
  if (x < c.left || x >= c.right || y < c.top || y >= c.bottom) return;
  if (x < 0 || y < 0 || x >= r.width || y >= r.height) return;
  r.px[static_cast<size_t>(y) * r.width + x] = color & 0x00FFFFFF;
}

void Gdi::Fill(Dc& dc, const Rect& rect, DWord color) {
  // Cutting the rectangle first keeps the loops to the clip's size, however large the caller's
  // rectangle is.
  const Rect r = Intersect(rect, dc.state.clip);
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) Plot(dc, x, y, color);
}

std::optional<DWord> Gdi::BrushColor(Handle brush) const {
  // A brush of 6 means system colour 5. Such numbers are no handles in gdi_, so they are dealt
  // with before the lookup.
  if (brush >= 1 && brush <= 31) {  // (HBRUSH)(COLOR_xxx + 1)
    return windowManager_.SysColor(static_cast<int>(brush) - 1);
  }
  auto it = gdi_.find(brush);
  if (it == gdi_.end() || it->second.kind != GdiKind::Brush) return std::nullopt;
  return it->second.color;
}

// Each character is 7 wide whatever the font, which makes layouts predictable. The height is
// lfHeight without its sign, or 16 when that is 0 or the font is unknown: "abc" at -13 measures 21
// x 13.
Size Gdi::TextSize(const Dc& dc, const std::string& text) const {
  const GdiObject* f = GdiObjectOf(dc.state.font);
  const int h = f && f->font.lfHeight ? std::abs(f->font.lfHeight) : 16;
  return Size{7 * CharCount(text), h};
}

// ------------------------------------------------------- the calls

Hdc Gdi::BeginPaint(Hwnd hwnd, Rect* paintRect) {
  if (journal_.Record("BeginPaint", Hex(hwnd))) return 0;
  // Remembered so that the result goes to BeginPaint's own line in the journal.
  const size_t line = journal_.LastLine();
  if (!windowManager_.HasWindow(hwnd)) {
    journal_.SetResult("0");
    return 0;
  }
  const Hdc dc = NewDc(SurfaceOf(hwnd), hwnd, true);
  Window& w = windowManager_.WindowOf(hwnd);
  const Rect update = w.invalid;  // empty when nothing was invalidated
  const bool erase = w.eraseOwed;
  // Cleared before the erase message goes out, so that anything its handler invalidates counts as
  // new and is not wiped here.
  w.invalid = Rect{};
  w.paintPending = w.eraseOwed = false;
  w.paintDc = dc;
  // Drawing is limited to the invalid part. If nothing was invalid the clip is empty and painting
  // leaves no trace.
  dcs_[dc].state.clip = update;
  if (paintRect) *paintRect = update;
  journal_.SetResult(line, Hex(dc) + " " + RectText(update));
  // Comes last, because the handler paints through this DC and needs its clip in place. `w` is not
  // used afterwards, since the handler may change the windows.
  if (erase) windowManager_.Deliver(hwnd, kWmEraseBkgnd, dc, 0);
  return dc;
}

void Gdi::EndPaint(Hwnd hwnd) {
  // Record's answer is ignored, so the DC is given back in any case. A second EndPaint finds
  // paintDc at 0 and does nothing.
  journal_.Record("EndPaint", Hex(hwnd));
  if (!windowManager_.HasWindow(hwnd)) return;
  Window& w = windowManager_.WindowOf(hwnd);
  if (w.paintDc && dcs_.count(w.paintDc)) dcs_[w.paintDc].released = true;
  w.paintDc = 0;
}

Hdc Gdi::GetDC(Hwnd hwnd) {
  if (journal_.Record("GetDC", Hex(hwnd))) return 0;
  if (hwnd && !windowManager_.HasWindow(hwnd)) {
    journal_.SetResult("0");
    return 0;
  }
  // Unlike BeginPaint's, this DC is clipped to the whole surface and leaves the window's invalid
  // area as it is.
  const Hdc dc = NewDc(SurfaceOf(hwnd), hwnd, true);
  journal_.SetResult(Hex(dc));
  return dc;
}

int Gdi::ReleaseDC(Hwnd hwnd, Hdc dc) {
  if (journal_.Record("ReleaseDC", Hex(hwnd) + ", " + Hex(dc))) return 0;
  Dc* d = LiveDc(dc);
  // The window must be the one the DC was opened for. A second release fails because LiveDc no
  // longer finds the DC.
  if (!d || !d->counted || d->window != hwnd) {
    journal_.SetResult("0");
    return 0;
  }
  d->released = true;
  journal_.SetResult("1");
  return 1;
}

// The DC is journalled but not looked up: the answers are the same for any handle. An index not
// listed gives 0.
int Gdi::GetDeviceCaps(Hdc dc, int index) {
  if (journal_.Record("GetDeviceCaps", Hex(dc) + ", " + Dec(index))) return 0;
  int v = 0;
  switch (index) {
    case kLogPixelsX:
    case kLogPixelsY:
      v = logPixelsY;
      break;
    case kHorzRes:
      v = windowManager_.Metric(kSmCxScreen);
      break;
    case kVertRes:
      v = windowManager_.Metric(kSmCyScreen);
      break;
    case kBitsPixel:
      v = 32;
      break;
    default:
      break;
  }
  journal_.SetResult(Dec(v));
  return v;
}

Hwnd Gdi::WindowFromDC(Hdc dc) {
  if (journal_.Record("WindowFromDC", Hex(dc))) return 0;
  const Dc* d = LiveDc(dc);
  // 0 also comes back for live DCs without a window: the screen's, memory DCs and test DCs.
  const Hwnd h = d ? d->window : 0;
  journal_.SetResult(Hex(h));
  return h;
}

int Gdi::GetClipBox(Hdc dc, Rect* rect) {
  if (journal_.Record("GetClipBox", Hex(dc))) return 0;
  Dc* d = LiveDc(dc);
  if (!d) {
    journal_.SetResult("0");
    return 0;
  }
  *rect = Intersect(d->state.clip, Rect{0, 0, d->raster->width, d->raster->height});
  // The box was cut to the raster as well as the clip, so a clip lying wholly outside the raster
  // reports an empty region.
  const int r = Empty(*rect) ? kNullRegion : kSimpleRegion;
  journal_.SetResult(Dec(r) + " " + RectText(*rect));
  return r;
}

Handle Gdi::CreateFontIndirectA(const LogFont& font) {
  if (journal_.Record("CreateFontIndirectA", LogFontText(font))) return 0;
  GdiObject o;
  o.kind = GdiKind::Font;
  o.font = font;
  const Handle h = NewGdi(o);
  journal_.SetResult(Hex(h));
  return h;
}

Handle Gdi::CreateSolidBrush(DWord color) {
  if (journal_.Record("CreateSolidBrush", Hex(color))) return 0;
  GdiObject o;
  o.kind = GdiKind::Brush;
  o.color = color;
  const Handle h = NewGdi(o);
  journal_.SetResult(Hex(h));
  return h;
}

// Of the styles only kPsNull has an effect, in LineTo, which then paints nothing. A width below 1
// is kept as given and drawn as 1.
Handle Gdi::CreatePen(int style, int width, DWord color) {
  if (journal_.Record("CreatePen", Dec(style) + ", " + Dec(width) + ", " + Hex(color))) return 0;
  GdiObject o;
  o.kind = GdiKind::Pen;
  o.penStyle = style;
  o.penWidth = width;
  o.color = color;
  const Handle h = NewGdi(o);
  journal_.SetResult(Hex(h));
  return h;
}

Handle Gdi::SelectObject(Hdc dc, Handle object) {
  if (journal_.Record("SelectObject", Hex(dc) + ", " + Hex(object))) return 0;
  Dc* d = LiveDc(dc);
  auto it = gdi_.find(object);
  if (!d || it == gdi_.end() || it->second.kind == GdiKind::Icon) {
    journal_.SetResult("0");
    return 0;
  }
  // Bitmaps go their own way because they replace the DC's raster and may be refused. SelectBitmap
  // also sets the journal's result.
  if (it->second.kind == GdiKind::Bitmap) return SelectBitmap(dc, object);
  // Whatever is neither font nor brush lands in the pen's slot, so a new kind of object needs its
  // own case before this point.
  Handle* slot = it->second.kind == GdiKind::Font    ? &d->state.font
                 : it->second.kind == GdiKind::Brush ? &d->state.brush
                                                     : &d->state.pen;
  const Handle old = *slot;
  *slot = object;
  journal_.SetResult(Hex(old));
  return old;
}

bool Gdi::DeleteObject(Handle object) {
  if (journal_.Record("DeleteObject", Hex(object))) return false;
  auto it = gdi_.find(object);
  if (it == gdi_.end() || it->second.kind == GdiKind::Icon) {
    journal_.SetResult("FALSE");
    return false;
  }
  // Deleting a stock object succeeds but leaves it there, as new DCs still refer to it.
  if (it->second.stock) return true;
  if (const Hdc into = SelectedInto(object)) {
    journal_.SetResult("FALSE (selected into " + Hex(into) + ")");
    return false;
  }
  // Deleting an object still selected into a DC is the classic leak: refuse,
  // so the count shows it.
  for (const auto& [h, dc] : dcs_) {
    // A released DC no longer holds its objects. For a live one the caller has to select the old
    // object back first, then delete its own.
    if (dc.released) continue;
    const DcState& s = dc.state;
    if (s.font == object || s.brush == object || s.pen == object) {
      journal_.SetResult("FALSE (selected into " + Hex(h) + ")");
      return false;
    }
  }
  gdi_.erase(it);
  return true;
}

int Gdi::FillRect(Hdc dc, const Rect& rect, Handle brush) {
  if (journal_.Record("FillRect", Hex(dc) + ", " + RectText(rect) + ", " + Hex(brush))) return 0;
  Dc* d = LiveDc(dc);
  // No value when the handle is neither a system colour number nor a brush, which makes the call
  // fail without painting.
  const auto color = BrushColor(brush);
  if (!d || !color) {
    journal_.SetResult("0");
    return 0;
  }
  Fill(*d, rect, *color);
  journal_.SetResult("1");
  return 1;
}

bool Gdi::MoveToEx(Hdc dc, int x, int y) {
  if (journal_.Record("MoveToEx", Hex(dc) + ", " + Dec(x) + ", " + Dec(y))) return false;
  Dc* d = LiveDc(dc);
  if (!d) return false;
  d->state.pos = Point{x, y};
  return true;
}

// Steps from the current position to (x, y) by Bresenham's method, with whole numbers only. From
// (0, 0) to (3, 1) it starts with dx = 3, dy = -1, err = 2 and paints (0, 0), (1, 0) and (2, 1).
bool Gdi::LineTo(Hdc dc, int x, int y) {
  if (journal_.Record("LineTo", Hex(dc) + ", " + Dec(x) + ", " + Dec(y))) return false;
  Dc* d = LiveDc(dc);
  if (!d) return false;
  const GdiObject* pen = GdiObjectOf(d->state.pen);
  if (pen && pen->penStyle != kPsNull) {
    const int w = std::max(1, pen->penWidth);
    int x0 = d->state.pos.x, y0 = d->state.pos.y;
    const int dx = std::abs(x - x0), sx = x0 < x ? 1 : -1;
    const int dy = -std::abs(y - y0), sy = y0 < y ? 1 : -1;
    int err = dx + dy;
    while (x0 != x || y0 != y) {  // the end point is not painted
      // Each step paints a square of w x w. A width of 3 covers -1 to 1 around the point, and a
      // width of 2 covers 0 to 1.
      for (int i = 0; i < w; ++i)
        for (int j = 0; j < w; ++j)
          Plot(*d, x0 - (w - 1) / 2 + i, y0 - (w - 1) / 2 + j, pen->color);
      const int e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x0 += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y0 += sy;
      }
    }
  }
  // The position moves on even when the pen paints nothing, so a chain of LineTo calls continues
  // from the right point.
  d->state.pos = Point{x, y};
  return true;
}

int Gdi::SetBkMode(Hdc dc, int mode) {
  if (journal_.Record("SetBkMode", Hex(dc) + ", " + Dec(mode))) return 0;
  Dc* d = LiveDc(dc);
  if (!d) return 0;
  const int old = d->state.bkMode;
  // Painting does not look at the mode; it is kept to be reported with each text call.
  d->state.bkMode = mode;
  journal_.SetResult(Dec(old));
  return old;
}

DWord Gdi::SetTextColor(Hdc dc, DWord color) {
  if (journal_.Record("SetTextColor", Hex(dc) + ", " + Hex(color))) return kClrInvalid;
  Dc* d = LiveDc(dc);
  if (!d) return kClrNone;
  const DWord old = d->state.textColor;
  d->state.textColor = color;
  journal_.SetResult(Hex(old));
  return old;
}

DWord Gdi::SetBkColor(Hdc dc, DWord color) {
  if (journal_.Record("SetBkColor", Hex(dc) + ", " + Hex(color))) return kClrInvalid;
  Dc* d = LiveDc(dc);
  if (!d) return kClrNone;
  const DWord old = d->state.bkColor;
  d->state.bkColor = color;
  journal_.SetResult(Hex(old));
  return old;
}

bool Gdi::ExtTextOutA(Hdc dc, int x, int y, DWord options, const Rect* clip,
                      Text text) {
  if (journal_.Record("ExtTextOutA", Hex(dc) + ", " + Dec(x) + ", " + Dec(y) + ", " + Hex(options) +
                                         ", " + (clip ? RectText(*clip) : "NULL") + ", " +
                                         Quote(text) + ", " +
                                         Dec(static_cast<std::int64_t>(text.size()))))
    return false;
  Dc* d = LiveDc(dc);
  if (!d) {
    journal_.SetResult("FALSE");
    return false;
  }
  const GdiObject* f = GdiObjectOf(d->state.font);
  // Text is recorded, not painted. The font is copied by value, so a test can still look at it
  // after the program has deleted the object.
  textCalls_.push_back(TextCall{"ExtTextOutA", dc, x, y, options,
                                clip ? std::optional<Rect>(*clip) : std::nullopt, text,
                                d->state.font, f ? f->font : LogFont{}, d->state.textColor,
                                d->state.bkColor, d->state.bkMode});
  // The only pixels this call changes: the opaque background, again held to the DC's clip.
  if ((options & kEtoOpaque) && clip) Fill(*d, *clip, d->state.bkColor);
  journal_.SetResult("font " + Hex(d->state.font));
  return true;
}

int Gdi::DrawTextA(Hdc dc, Text textArg, Rect* rect, DWord format) {
  const std::string text = textArg;
  if (journal_.Record("DrawTextA",
                      Hex(dc) + ", " + Quote(text) + ", " + RectText(*rect) + ", " + Hex(format)))
    return 0;
  Dc* d = LiveDc(dc);
  if (!d) {
    journal_.SetResult("0");
    return 0;
  }
  // Lay the text out in lines of whole words, as the DC's font measures it.
  std::vector<std::string> lines;
  if (format & kDtSingleLine) {
    // Line breaks in the text stay in this one line and do not add to the height.
    lines.push_back(text);
  } else {
    std::string para;
    // Adds one paragraph to `lines`, whole or broken at spaces.
    auto flush = [&](const std::string& p) {
      if (!(format & kDtWordBreak)) {
        lines.push_back(p);
        return;
      }
      std::string cur;
      size_t i = 0;
      // The `<=` lets an empty paragraph through once, so a blank line still takes up its height.
      while (i <= p.size()) {
        size_t sp = p.find(' ', i);
        if (sp == std::string::npos) sp = p.size();
        const std::string word = p.substr(i, sp - i);
        const std::string tryLine = cur.empty() ? word : cur + " " + word;
        // In a rectangle 70 wide, "hello big" (63) fits, and adding " world" makes 105, so "world"
        // starts a new line. A word too wide on its own is not split, because an empty line takes
        // it whatever its width.
        if (!cur.empty() && TextSize(*d, tryLine).cx > rect->right - rect->left) {
          lines.push_back(cur);
          cur = word;
        } else {
          cur = tryLine;
        }
        i = sp + 1;
      }
      lines.push_back(cur);
    };
    size_t start = 0;
    for (;;) {
      size_t nl = text.find('\n', start);
      std::string p = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
      // "a\r\nb" gives the lines "a" and "b". A text that ends in a line break gets an empty last
      // line.
      if (!p.empty() && p.back() == '\r') p.pop_back();
      flush(p);
      if (nl == std::string::npos) break;
      start = nl + 1;
    }
  }
  const int lineHeight = TextSize(*d, "").cy;
  int width = 0;
  for (const auto& l : lines) width = std::max(width, TextSize(*d, l).cx);
  const int height = lineHeight * static_cast<int>(lines.size());
  // Measuring only: the rectangle is fitted to the text from its top left corner, and no text call
  // is recorded. Two lines of height 13 make it 26 high.
  if (format & kDtCalcRect) {
    rect->right = rect->left + width;
    rect->bottom = rect->top + height;
    journal_.SetResult(Dec(height) + " " + RectText(*rect));
    return height;
  }
  const GdiObject* f = GdiObjectOf(d->state.font);
  textCalls_.push_back(TextCall{"DrawTextA", dc, rect->left, rect->top, format, *rect, text,
                                d->state.font, f ? f->font : LogFont{}, d->state.textColor,
                                d->state.bkColor, d->state.bkMode});
  journal_.SetResult(Dec(height) + " font " + Hex(d->state.font));
  // The full height of the text, even where it is more than the rectangle holds.
  return height;
}

bool Gdi::GetTextExtentPoint32A(Hdc dc, Text text, Size* size) {
  if (journal_.Record("GetTextExtentPoint32A", Hex(dc) + ", " + Quote(text) + ", " +
                                                   Dec(static_cast<std::int64_t>(text.size()))))
    return false;
  Dc* d = LiveDc(dc);
  if (!d) {
    journal_.SetResult("FALSE");
    return false;
  }
  *size = TextSize(*d, text);
  journal_.SetResult(Dec(size->cx) + "x" + Dec(size->cy));
  return true;
}

bool Gdi::IntersectClipRect(Hdc dc, const Rect& rect) {
  if (journal_.Record("IntersectClipRect", Hex(dc) + ", " + RectText(rect))) return false;
  Dc* d = LiveDc(dc);
  if (!d) return false;
  // The clip can only shrink this way. To widen it again, the caller saves the state first and
  // restores it afterwards.
  d->state.clip = Intersect(d->state.clip, rect);
  journal_.SetResult(RectText(d->state.clip));
  return true;
}

int Gdi::SaveDC(Hdc dc) {
  if (journal_.Record("SaveDC", Hex(dc))) return 0;
  Dc* d = LiveDc(dc);
  if (!d) return 0;
  // The copy covers the drawing state: selected font, brush and pen, colours, position and clip.
  // The raster is not part of it, so restoring does not bring back an earlier bitmap.
  d->saved.push_back(d->state);
  const int level = static_cast<int>(d->saved.size());
  journal_.SetResult(Dec(level));
  return level;
}

bool Gdi::RestoreDC(Hdc dc, int saved) {
  if (journal_.Record("RestoreDC", Hex(dc) + ", " + Dec(saved))) return false;
  Dc* d = LiveDc(dc);
  if (!d) return false;
  // A negative number counts from the newest: with 3 states saved, -1 gives level 3 and -3 gives
  // level 1. Zero gives level 0 and is refused below.
  const int level = saved < 0 ? static_cast<int>(d->saved.size()) + saved + 1 : saved;
  if (level < 1 || level > static_cast<int>(d->saved.size())) {
    journal_.SetResult("FALSE");
    return false;
  }
  d->state = d->saved[static_cast<size_t>(level) - 1];
  // The restored level goes along with those above it: restoring level 1 of 3 leaves none saved.
  d->saved.resize(static_cast<size_t>(level) - 1);
  return true;
}

bool Gdi::DestroyIcon(Handle icon) {
  if (journal_.Record("DestroyIcon", Hex(icon))) return false;
  auto it = gdi_.find(icon);
  // The counterpart of DeleteObject, which takes every kind but icons. No check for DCs is needed,
  // because SelectObject refuses icons.
  if (it == gdi_.end() || it->second.kind != GdiKind::Icon) {
    journal_.SetResult("FALSE");
    return false;
  }
  gdi_.erase(it);
  return true;
}

}  // namespace sim
