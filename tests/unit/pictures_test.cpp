// The built-in pictures: sizes, the strip's mask pixel, and that colours
// arrive as 0x00BBGGRR, top row first (a swapped channel order or an
// upside-down copy shows up in the probes below).
#include <gtest/gtest.h>

#include "tests/support/sim_test.h"

#include "pictures/pictures.h"
#include "pictures/runs.h"

#include <vector>

namespace {

int Red(win::DWord c) { return c & 0xFF; }
int Green(win::DWord c) { return (c >> 8) & 0xFF; }
int Blue(win::DWord c) { return (c >> 16) & 0xFF; }

using Pictures = support::SimTest;

TEST_F(Pictures, SizesMatchTheirUse) {
  const struct {
    const win::Pixels& p;
    int w, h;
  } cases[] = {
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

TEST_F(Pictures, RunsExpandRowByRowAndStayInsideThePicture) {
  const win::DWord palette[] = {0x000000, 0xFFFFFF, 0x0000FF};
  const struct {
    const char* what;
    int w, h;
    std::vector<unsigned char> runs;
    std::vector<win::DWord> want;
  } cases[] = {
      {"a run crosses into the next row",
       3,
       2,
       {3, 1, 1, 2},
       {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0x0000FF, 0x0000FF}},
      {"length byte 127 is 128 pixels", 16, 17, {127, 2, 127, 2, 15, 0}, {}},
      {"a code of 128 or more is that less 127 single pixels",
       2,
       3,
       {129, 1, 2, 0, 0, 128, 2},
       {0xFFFFFF, 0x0000FF, 0, 0x0000FF, 0, 0}},
      {"single pixels cut at the end of the codes", 3, 1, {130, 1, 2}, {0xFFFFFF, 0x0000FF, 0}},
      {"runs past the end are cut", 2, 1, {4, 1, 0, 2}, {0xFFFFFF, 0xFFFFFF}},
      {"too few runs leave black", 2, 2, {0, 2}, {0x0000FF, 0, 0, 0}},
      {"an odd trailing byte is ignored", 1, 1, {0, 1, 7}, {0xFFFFFF}},
  };
  for (const auto& c : cases) {
    const win::Pixels p = pictures::ExpandRuns(c.w, c.h, palette, c.runs.data(), c.runs.size());
    EXPECT_EQ(c.w, p.width) << c.what;
    EXPECT_EQ(c.h, p.height) << c.what;
    ASSERT_EQ(static_cast<size_t>(c.w * c.h), p.data.size()) << c.what;
    if (!c.want.empty()) {
      EXPECT_EQ(c.want, p.data) << c.what;
    } else {  // 256 of colour 2, then 16 of colour 0
      for (size_t i = 0; i < p.data.size(); ++i)
        ASSERT_EQ(i < 256 ? 0x0000FFu : 0u, p.data[i]) << c.what << " at " << i;
    }
  }
}

}  // namespace
