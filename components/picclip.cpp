/*
 * Cuts one picture into a grid of equal cells and copies a cell's pixels into a new graphic, so
 * handed-out cells don't change when the picture is replaced.
 */
#include "components/picclip.h"

#include <string>

#include "components/exception.h"

namespace vcl {

TPicClip::TPicClip(TComponent* owner) : TComponent(owner) {}

void TPicClip::SetPicture(const win::Pixels& picture) {
  picture_ = TBitmap(picture);
  // An empty picture has no pixel to sample, so MaskColor then keeps its earlier value.
  if (!picture_.Empty()) MaskColor = static_cast<TColor>(picture.At(0, picture.height - 1));
}

// Integer division drops the remainder: 100 pixels over 3 columns gives 33, and the last pixel
// column belongs to no cell.
int TPicClip::CellWidth() const { return Cols > 0 ? picture_.Width() / Cols : 0; }

int TPicClip::CellHeight() const { return Rows > 0 ? picture_.Height() / Rows : 0; }

std::shared_ptr<TGraphic> TPicClip::GraphicCell(int index) const {
  if (index < 0 || Cols < 1 || Rows < 1 || index >= Cols * Rows)
    throw Exception("Picture index out of bounds (" + std::to_string(index) + ")");
  // Not make_shared: its control block asks for the type's identity, which
  // links the library's shared_ptr support into a program without RTTI.
  std::shared_ptr<TGraphic> cell(new TGraphic());
  const int w = CellWidth();
  const int h = CellHeight();
  if (w > 0 && h > 0) {
    // With 4 columns of 16 by 16 cells, index 6 is column 2, row 1, so left is 32 and top 16.
    const int left = (index % Cols) * w;
    const int top = (index / Cols) * h;
    cell->Pixels.width = w;
    cell->Pixels.height = h;
    cell->Pixels.data.reserve(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        cell->Pixels.data.push_back(picture_.Pixels.At(left + x, top + y));
  }
  cell->Transparent = Masked;
  cell->TransparentColor = MaskColor;
  return cell;
}

}  // namespace vcl
