// GDI's bitmaps: memory DCs, the bitmaps selected into them, the blits that
// copy their pixels onto other DCs, and icons made of a mask and a colour
// bitmap.
//
// Model, kept as simple as the tests need:
// - A bitmap is a raster of 0x00BBGGRR pixels, whatever its format; a DIB's
//   0x00RRGGBB words and a monochrome bitmap's bits are turned into that
//   when the bitmap is made (a set bit is white).
// - CreateDIBitmap makes a 32-bit bitmap, or a monochrome one for a memory
//   DC that still holds its first 1 x 1 monochrome bitmap, as on Windows.
// - Selecting a bitmap into a memory DC makes its raster the DC's and its
//   extent the DC's clip. Blits copy pixels through the destination's clip;
//   a stretch takes the nearest source pixel.
#include <cstdlib>
#include <stdexcept>

#include "platform/sim/sim_gdi.h"

namespace sim {

namespace {

// 0x00RRGGBB (a DIB's memory) to 0x00BBGGRR and back.
DWord SwapRedAndBlue(DWord c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

}  // namespace

// The raster starts out black and is held by shared pointer, so a DC the bitmap is selected into
// draws straight into the bitmap's own pixels. The object counts skip a stock bitmap, and
// DeleteObject leaves it in place.
Handle Gdi::NewBitmap(int width, int height, int bitsPerPixel, bool stock) {
  GdiObject o;
  o.kind = GdiKind::Bitmap;
  o.stock = stock;
  o.bitsPerPixel = bitsPerPixel;
  o.raster = std::make_shared<Raster>();
  o.raster->width = width;
  o.raster->height = height;
  // The cast comes before the multiplication, so the pixel count is worked out in size_t and not
  // in int.
  o.raster->px.assign(static_cast<size_t>(width) * height, 0);
  return NewGdi(std::move(o));
}

int Gdi::OpenMemoryDcCount() const { return static_cast<int>(memoryDcs_.size()); }

// 0 means the bitmap is free. The stock bitmap may sit in several memory DCs at once and this
// finds just one of them, so callers look at `stock` before they act on the answer.
Hdc Gdi::SelectedInto(Handle bitmap) const {
  for (const auto& [dc, selected] : memoryDcs_)
    if (selected == bitmap) return dc;
  return 0;
}

// `dc` must be 0 or a live DC, but nothing is taken from it: a new memory DC starts with the
// default state and the 1 x 1 stock bitmap.
Hdc Gdi::CreateCompatibleDC(Hdc dc) {
  if (journal_.Record("CreateCompatibleDC", Hex(dc))) return 0;
  if (dc && !LiveDc(dc)) {
    journal_.SetResult("0");
    return 0;
  }
  // Made on first use and then shared by the memory DCs. Its depth of 1 bit is what makes
  // CreateDIBitmap answer with a monochrome bitmap until another one is selected.
  if (!stockBitmap_) stockBitmap_ = NewBitmap(1, 1, 1, true);
  // Not counted: OpenDcCount passes over memory DCs and ReleaseDC refuses them. They are tracked
  // in memoryDcs_ instead, which OpenMemoryDcCount reports.
  const Hdc h = NewDc(gdi_.at(stockBitmap_).raster, 0, false);
  memoryDcs_[h] = stockBitmap_;
  journal_.SetResult(Hex(h));
  return h;
}

bool Gdi::DeleteDC(Hdc dc) {
  if (journal_.Record("DeleteDC", Hex(dc))) return false;
  // A DC of GetDC or BeginPaint goes back with ReleaseDC or EndPaint.
  auto it = memoryDcs_.find(dc);
  // A second DeleteDC on the same handle also ends here, because the first one removed the entry.
  if (it == memoryDcs_.end()) {
    journal_.SetResult("FALSE");
    return false;
  }
  memoryDcs_.erase(it);  // the bitmap selected into it is free again
  // The DC stays in dcs_, only marked, so its picture can still be read after the program has
  // deleted it.
  dcs_.at(dc).released = true;
  return true;
}

// The bitmap half of SelectObject, which has already journalled the call and checked that the DC
// is live and the bitmap exists. That is why the lookups with at() here do not throw.
Handle Gdi::SelectBitmap(Hdc dc, Handle bitmap) {
  auto mem = memoryDcs_.find(dc);
  if (mem == memoryDcs_.end()) {
    journal_.SetResult("0 (not a memory DC)");
    return 0;
  }
  const GdiObject& o = gdi_.at(bitmap);
  const Hdc holder = SelectedInto(bitmap);
  // An ordinary bitmap belongs to one memory DC at a time. Selecting it again into the DC that
  // already holds it is allowed and returns the bitmap itself.
  if (!o.stock && holder && holder != dc) {
    journal_.SetResult("0 (selected into " + Hex(holder) + ")");
    return 0;
  }
  const Handle old = mem->second;
  mem->second = bitmap;
  Dc& d = dcs_.at(dc);
  d.raster = o.raster;
  // The clip is set afresh to the whole bitmap, so any narrowing done by IntersectClipRect before
  // the selection is gone.
  d.state.clip = Rect{0, 0, o.raster->width, o.raster->height};
  journal_.SetResult(Hex(old));
  return old;
}

Handle Gdi::CreateBitmap(int width, int height, DWord planes, DWord bitsPerPixel,
                         const void* bits) {
  if (journal_.Record("CreateBitmap", Dec(width) + ", " + Dec(height) + ", " + Dec(planes) + ", " +
                                          Dec(bitsPerPixel) + ", " + (bits ? "bits" : "NULL")))
    return 0;
  // Arguments that Windows would turn down give 0, while a depth this model does not support
  // throws, so that a test stops there.
  if (width <= 0 || height <= 0 || planes != 1) {
    journal_.SetResult("0");
    return 0;
  }
  if (bitsPerPixel != 1 && bitsPerPixel != 32)
    throw std::invalid_argument(
        "the simulated Windows makes bitmaps of 1 or 32 bits per pixel, not " + Dec(bitsPerPixel));
  const Handle h = NewBitmap(width, height, static_cast<int>(bitsPerPixel));
  Raster& r = *gdi_.at(h).raster;
  if (bits && bitsPerPixel == 1) {
    const auto* bytes = static_cast<const std::uint8_t*>(bits);
    // A width of 16 gives 2 bytes a row and a width of 17 gives 4. Within a row the leftmost pixel
    // is the highest bit: x = 10 is byte 1, mask 0x80 >> 2 = 0x20.
    const int stride = ((width + 15) / 16) * 2;  // rows are WORD-aligned
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (bytes[static_cast<size_t>(y) * stride + x / 8] & (0x80 >> (x % 8)))
          r.px[static_cast<size_t>(y) * width + x] = 0xFFFFFF;
  } else if (bits) {
    const auto* words = static_cast<const DWord*>(bits);
    // Rows of 32-bit pixels need no padding, so one running index covers the whole picture. The
    // mask drops the fourth byte of each word.
    for (size_t i = 0; i < r.px.size(); ++i) r.px[i] = SwapRedAndBlue(words[i] & 0xFFFFFF);
  }
  journal_.SetResult(Hex(h));
  return h;
}

// `header` gives the size of the new bitmap and `info` describes the layout of `bits`. The two
// must agree in size when pixels are read.
Handle Gdi::CreateDIBitmap(Hdc dc, const BitmapInfoHeader& header, DWord init, const void* bits,
                           const BitmapInfoHeader& info, DWord usage) {
  if (journal_.Record("CreateDIBitmap", Hex(dc) + ", " + Dec(header.biWidth) + "x" +
                                            Dec(header.biHeight) + ", " + Hex(init) + ", " +
                                            (bits ? "bits" : "NULL") + ", " + Dec(info.biBitCount) +
                                            " bpp, " + Dec(usage)))
    return 0;
  // A negative height is valid and means rows from the top down, so only zero is refused. The
  // width has to be positive.
  if ((dc && !LiveDc(dc)) || header.biWidth <= 0 || header.biHeight == 0) {
    journal_.SetResult("0");
    return 0;
  }
  // Without the flag or without `bits` the bitmap is made all the same and stays black, and the
  // format in `info` is not checked.
  const bool initialised = (init & kCbmInit) && bits;
  if (initialised &&
      (info.biBitCount != 32 || info.biCompression != kBiRgb || usage != kDibRgbColors ||
       info.biWidth != header.biWidth || info.biHeight != header.biHeight))
    throw std::invalid_argument(
        "the simulated Windows reads DIBs of the bitmap's size, 32 bits per pixel, BI_RGB, "
        "DIB_RGB_COLORS");
  auto mem = memoryDcs_.find(dc);
  // What counts is the depth of the bitmap selected at this moment. A `dc` of 0 is no memory DC
  // and so gives 32 bits.
  const bool mono = mem != memoryDcs_.end() && gdi_.at(mem->second).bitsPerPixel == 1;
  const int width = header.biWidth, height = std::abs(header.biHeight);
  const Handle h = NewBitmap(width, height, mono ? 1 : 32);
  if (initialised) {
    Raster& r = *gdi_.at(h).raster;
    const auto* words = static_cast<const DWord*>(bits);
    for (int y = 0; y < height; ++y) {
      // With a positive height of 3, y = 0 reads row 2 and y = 2 reads row 0.
      const int row = info.biHeight < 0 ? y : height - 1 - y;  // positive: from the bottom
      for (int x = 0; x < width; ++x) {
        const DWord c = SwapRedAndBlue(words[static_cast<size_t>(row) * width + x] & 0xFFFFFF);
        // In a monochrome bitmap only pure white stays white; 0xFEFFFF already becomes black.
        r.px[static_cast<size_t>(y) * width + x] = mono ? (c == 0xFFFFFF ? 0xFFFFFF : 0) : c;
      }
    }
  }
  journal_.SetResult(Hex(h) + (mono ? " (monochrome)" : ""));
  return h;
}

// Both blit calls end here. They check beforehand that the target's width and height are positive,
// which the divisions below rely on.
void Gdi::Blit(Dc& dest, const Rect& to, const Dc& source, const Rect& from,
               std::optional<DWord> transparent) {
  const Raster& src = *source.raster;
  const int width = to.right - to.left, height = to.bottom - to.top;
  const int sourceWidth = from.right - from.left, sourceHeight = from.bottom - from.top;
  for (int j = 0; j < height; ++j) {
    for (int i = 0; i < width; ++i) {
      // Multiplying first keeps the fraction: 2 source pixels over 4 target pixels give 0, 0, 1,
      // 1, where dividing first would give 0 throughout.
      const int sx = from.left + i * sourceWidth / width;
      const int sy = from.top + j * sourceHeight / height;
      // Where the source rectangle reaches past its raster, the target keeps the pixels it had.
      if (sx < 0 || sy < 0 || sx >= src.width || sy >= src.height) continue;
      const DWord c = src.px[static_cast<size_t>(sy) * src.width + sx] & 0x00FFFFFF;
      if (transparent && c == (*transparent & 0x00FFFFFF)) continue;
      Plot(dest, to.left + i, to.top + j, c);
    }
  }
}

bool Gdi::BitBlt(Hdc dest, int x, int y, int width, int height, Hdc source, int sourceX,
                 int sourceY, DWord rop) {
  if (journal_.Record("BitBlt", Hex(dest) + ", " + Dec(x) + ", " + Dec(y) + ", " + Dec(width) +
                                    ", " + Dec(height) + ", " + Hex(source) + ", " + Dec(sourceX) +
                                    ", " + Dec(sourceY) + ", " + Hex(rop)))
    return false;
  // Checked before the DCs, so another raster operation throws even when a handle is dead.
  if (rop != kSrcCopy)
    throw std::invalid_argument("the simulated Windows copies with SRCCOPY only, not " + Hex(rop));
  Dc* d = LiveDc(dest);
  const Dc* s = LiveDc(source);
  if (!d || !s || width <= 0 || height <= 0) {
    journal_.SetResult("FALSE");
    return false;
  }
  Blit(*d, Rect{x, y, x + width, y + height}, *s,
       Rect{sourceX, sourceY, sourceX + width, sourceY + height}, std::nullopt);
  return true;
}

bool Gdi::GdiTransparentBlt(Hdc dest, int x, int y, int width, int height, Hdc source, int sourceX,
                            int sourceY, int sourceWidth, int sourceHeight, DWord transparent) {
  if (journal_.Record("GdiTransparentBlt", Hex(dest) + ", " + Dec(x) + ", " + Dec(y) + ", " +
                                               Dec(width) + ", " + Dec(height) + ", " +
                                               Hex(source) + ", " + Dec(sourceX) + ", " +
                                               Dec(sourceY) + ", " + Dec(sourceWidth) + ", " +
                                               Dec(sourceHeight) + ", " + Hex(transparent)))
    return false;
  Dc* d = LiveDc(dest);
  const Dc* s = LiveDc(source);
  // The source size is checked as well, since here it is given apart from the target's and may
  // stretch or shrink the picture.
  if (!d || !s || width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0) {
    journal_.SetResult("FALSE");
    return false;
  }
  Blit(*d, Rect{x, y, x + width, y + height}, *s,
       Rect{sourceX, sourceY, sourceX + sourceWidth, sourceY + sourceHeight}, transparent);
  return true;
}

// `fIcon` shows only in the journal; icons and cursors are built alike.
Handle Gdi::CreateIconIndirect(const IconInfo& info) {
  if (journal_.Record("CreateIconIndirect", std::string("{") + (info.fIcon ? "icon" : "cursor") +
                                                ", mask " + Hex(info.hbmMask) + ", colour " +
                                                Hex(info.hbmColor) + "}"))
    return 0;
  if (!info.hbmColor)
    throw std::invalid_argument("the simulated Windows makes icons with a colour bitmap only");
  const GdiObject* mask = GdiObjectOf(info.hbmMask);
  const GdiObject* colour = GdiObjectOf(info.hbmColor);
  if (!mask || !colour || mask->kind != GdiKind::Bitmap || colour->kind != GdiKind::Bitmap) {
    journal_.SetResult("0");
    return 0;
  }
  const Raster& m = *mask->raster;
  const Raster& c = *colour->raster;
  // Picture and mask are matched pixel by pixel, so they need the same size.
  if (m.width != c.width || m.height != c.height) {
    journal_.SetResult("0 (the mask and the colour bitmap differ in size)");
    return 0;
  }
  // The icon keeps copies: the caller deletes its bitmaps.
  GdiObject o;
  o.kind = GdiKind::Icon;
  o.picture = Pixels{c.width, c.height, c.px};
  o.mask = Pixels{m.width, m.height, m.px};
  // A monochrome raster holds 0 or 0xFFFFFF; the icon's mask keeps just 0 or 1.
  for (DWord& bit : o.mask.data) bit = bit ? 1 : 0;
  // The icon counts as an open GDI object until DestroyIcon; DeleteObject refuses it.
  const Handle h = NewGdi(std::move(o));
  journal_.SetResult(Hex(h));
  return h;
}

}  // namespace sim
