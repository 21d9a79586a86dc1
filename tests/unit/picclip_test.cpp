// The image strip that hands out the menu pictures.
#include <gtest/gtest.h>

#include "tests/support/sim_test.h"

#include <stdexcept>

#include "pictures/pictures.h"
#include "components/exception.h"
#include "components/picclip.h"

namespace {

// Cuts the built-in popup strip into 11 cells in one row and checks what the clip hands out for
// each index. The constructor sets the grid and masking before giving the clip its picture, so
// each test begins with a ready strip. Tests then compare cells with the source pixels, swap in a
// smaller picture, or alter a returned cell to see whether the clip is affected.
class PicClipTest : public support::SimTest {
 protected:
  PicClipTest() : clip(nullptr) {
    clip.Cols = 11;
    clip.Rows = 1;
    clip.Masked = true;
    clip.SetPicture(pictures::PopupStripPixels());
  }
  vcl::TPicClip clip;
};

TEST_F(PicClipTest, EachCellIsItsSixteenColumnsMaskedWithWhite) {
  const win::Pixels& strip = pictures::PopupStripPixels();
  EXPECT_EQ(vcl::clWhite, clip.MaskColor);
  EXPECT_EQ(16, clip.CellWidth());
  EXPECT_EQ(16, clip.CellHeight());
  for (int k = 0; k < 11; ++k) {
    auto cell = clip.GraphicCell(k);
    ASSERT_EQ(16, cell->Width());
    ASSERT_EQ(16, cell->Height());
    EXPECT_TRUE(cell->Transparent);
    EXPECT_EQ(vcl::clWhite, cell->TransparentColor);
    // Column x of cell k is strip column 16 * k + x, so cell 3 covers columns 48 to 63.
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        ASSERT_EQ(strip.At(16 * k + x, y), cell->Pixels.At(x, y))
            << "cell " << k << " at " << x << "," << y;
  }
}

TEST_F(PicClipTest, MaskColourIsTheBottomLeftPixel) {
  win::Pixels picture{4,
                      2,
                      {0x111111, 0x222222, 0x333333, 0x444444,  //
                       0x0000FF, 0x555555, 0x666666, 0x777777}};
  // Rows stays 1 from the fixture, so the 4 by 2 picture splits into two cells of 2 by 2. Cell 1
  // takes columns 2 and 3 of both rows.
  clip.Cols = 2;
  clip.SetPicture(picture);
  EXPECT_EQ(0x0000FF, clip.MaskColor);
  auto right = clip.GraphicCell(1);
  EXPECT_EQ((std::vector<win::DWord>{0x333333, 0x444444, 0x666666, 0x777777}), right->Pixels.data);
  EXPECT_EQ(0x0000FF, right->TransparentColor);

  clip.Masked = false;
  EXPECT_FALSE(clip.GraphicCell(0)->Transparent);
}

TEST_F(PicClipTest, EveryCallHandsOutANewPicture) {
  auto first = clip.GraphicCell(4);
  auto second = clip.GraphicCell(4);
  ASSERT_NE(first.get(), second.get());
  // Blacking out one copy must reach neither the copy already handed out nor a later one.
  first->Pixels.data.assign(first->Pixels.data.size(), 0);
  EXPECT_EQ(pictures::PopupStripPixels().At(16 * 4, 0), clip.GraphicCell(4)->Pixels.At(0, 0));
  EXPECT_NE(first->Pixels.data, second->Pixels.data);
}

TEST_F(PicClipTest, IndexOutsideTheStripRaises) {
  // The last entry is the smallest int, written as a subtraction because 2147483648 does not fit
  // an int.
  for (int index : {-1, 11, 12, -2147483647 - 1})
    EXPECT_THROW(clip.GraphicCell(index), vcl::Exception) << index;
  EXPECT_NO_THROW(clip.GraphicCell(0));
  EXPECT_NO_THROW(clip.GraphicCell(10));
}

}  // namespace
