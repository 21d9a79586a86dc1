// The built-in pictures: sizes, the strip's mask pixel, and that colours
// arrive as 0x00BBGGRR, top row first (a swapped channel order or an
// upside-down copy shows up in the probes below).
#include <gtest/gtest.h>

#include "tests/support/sim_test.h"

#include "pictures/pictures.h"

namespace {

int Red(win::DWord c) { return c & 0xFF; }
int Green(win::DWord c) { return (c >> 8) & 0xFF; }
int Blue(win::DWord c) { return (c >> 16) & 0xFF; }

using Pictures = support::SimTest;

TEST_F(Pictures, SizesMatchTheirUse) {
  const struct { const win::Pixels& p; int w, h; } cases[] = {
      {pictures::TrayIconPixels(), 32, 32},
      {pictures::LogoPixels(), 200, 50},
      {pictures::PopupStripPixels(), 176, 16},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.w, c.p.width);
    EXPECT_EQ(c.h, c.p.height);
    EXPECT_EQ(static_cast<size_t>(c.w * c.h), c.p.data.size());
    for (win::DWord v : c.p.data) ASSERT_EQ(0u, v >> 24) << "high byte must be clear";
  }
}

TEST_F(Pictures, StripMaskColourIsWhiteAndEveryCellDrawsSomething) {
  const win::Pixels& strip = pictures::PopupStripPixels();
  EXPECT_EQ(0xFFFFFFu, strip.At(0, 15));
  for (int cell = 0; cell < 11; ++cell) {
    int drawn = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) drawn += strip.At(16 * cell + x, y) != 0xFFFFFF;
    EXPECT_GT(drawn, 40) << "cell " << cell;
  }
}

TEST_F(Pictures, ColoursArriveAsBgrTopDown) {
  const win::Pixels& strip = pictures::PopupStripPixels();
  // Cell 2 is the red stop sign; its left edge at mid height is red.
  win::DWord stop = strip.At(16 * 2 + 2, 8);
  EXPECT_GT(Red(stop), 2 * Blue(stop));
  // Cell 5 is the blue letter A; the crossbar is blue.
  win::DWord a = strip.At(16 * 5 + 8, 10);
  EXPECT_GT(Blue(a), 2 * Red(a));

  // The icon's top rows are transparent and its stand is at the bottom.
  const win::Pixels& icon = pictures::TrayIconPixels();
  EXPECT_EQ(pictures::TrayIconTransparentColor(), icon.At(0, 0));
  EXPECT_NE(pictures::TrayIconTransparentColor(), icon.At(15, 28));

  // The logo's background runs from dark blue at the top to black.
  const win::Pixels& logo = pictures::LogoPixels();
  EXPECT_GT(Blue(logo.At(199, 0)), Red(logo.At(199, 0)) + 10);
  EXPECT_LT(Blue(logo.At(199, 49)) + Green(logo.At(199, 49)), 20);
}

}  // namespace
