// An image strip cut into equal cells.
#pragma once

#include <memory>

#include "components/graphics.h"

namespace vcl {

class TPicClip : public TComponent {
 public:
  explicit TPicClip(TComponent* owner);

  void SetPicture(const win::Pixels& picture);  // the mask colour becomes its bottom-left pixel
  const TBitmap& Picture() const { return picture_; }
  int Cols = 1;
  int Rows = 1;
  bool Masked = true;
  TColor MaskColor = clWhite;
  int CellWidth() const;
  int CellHeight() const;

  // A new picture of cell `index` (row by row) on every call, transparent in
  // the mask colour when Masked; raises vcl::Exception outside the strip.
  std::shared_ptr<TGraphic> GraphicCell(int index) const;

 private:
  TBitmap picture_;
};

}  // namespace vcl
