// The menu's margin band and item pictures, drawn by the main form's two
// handlers on the simulated Windows' rasters: the whole menu opened from the
// tray icon, and the band handler alone on a test DC for bands of chosen
// heights.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/Startup.h"
#include "app/Unit1.h"
#include "autostart/ostrelinAutostart.h"
#include "pictures/pictures.h"
#include "platform/sim/sim_windows.h"
#include "tests/support/sim_test.h"
#include "components/application.h"

namespace {

constexpr win::DWord kTop = 0xFF8080;     // RGB (128, 128, 255) as 0x00BBGGRR
constexpr win::DWord kBottom = 0x808080;  // RGB (128, 128, 128)
// Colours no band pixel can have, so the two lines stand out.
constexpr win::DWord kShadow = 0x123456;
constexpr win::DWord kHighlight = 0x654321;

int Red(win::DWord c) { return c & 0xFF; }
int Green(win::DWord c) { return (c >> 8) & 0xFF; }
int Blue(win::DWord c) { return (c >> 16) & 0xFF; }

struct Drawn {  // one picture blitted onto a DC
  int x = 0, y = 0, w = 0, h = 0;
};

class MenuPaintingTest : public support::SimTest {
 protected:
  MenuPaintingTest() {
    sim.windows.AddClassicShell();
    sim.windows.sysColors[win::kColorBtnShadow] = kShadow;
    sim.windows.sysColors[win::kColorBtnHighlight] = kHighlight;
    TOstrelinAutostart::ResetFirstUpdate();
    app = std::make_unique<vcl::TApplication>();
    StartProgram(*app);
    form = Form1;
    sim.windows.PumpMessages();
  }

  // The right mouse button on the tray icon; `whileOpen` runs while the
  // top-level menu is shown, then the menu closes with nothing chosen.
  sim::MenuPaint OpenMenu(
      const std::function<void(win::Handle menu, win::Hwnd owner)>& whileOpen = {}) {
    sim.menus.onTrackPopupMenu = [&](win::Handle menu, win::Hwnd owner) {
      if (whileOpen) whileOpen(menu, owner);
      return 0;
    };
    const size_t before = sim.menus.MenuPaints().size();
    for (win::DWord button : {win::kWmRButtonDown, win::kWmRButtonUp})
      sim.windows.SendMessageA(form->CoolTrayIcon1->WindowHandle(),
                               vcl::TCoolTrayIcon::kCallbackMessage, vcl::TCoolTrayIcon::kIconId,
                               button);
    sim.windows.PumpMessages();
    EXPECT_GT(sim.menus.MenuPaints().size(), before) << "the menu did not open";
    return sim.menus.MenuPaints().empty() ? sim::MenuPaint{} : sim.menus.MenuPaints()[before];
  }

  std::vector<Drawn> DrawnPictures() {
    std::vector<Drawn> out;
    for (const std::string blit : {"BitBlt", "GdiTransparentBlt"})
      for (const std::string& line : sim.journal.Calls(blit)) {
        Drawn d;
        unsigned long long dc = 0;
        if (std::sscanf(line.c_str() + blit.size(), "(0x%llx, %d, %d, %d, %d", &dc, &d.x, &d.y,
                        &d.w, &d.h) == 5)
          out.push_back(d);
      }
    return out;
  }

  std::vector<sim::TextCall> TitleCalls() {
    std::vector<sim::TextCall> out;
    for (const auto& t : sim.gdi.TextCalls())
      if (t.text == "Nimbrel! 2000") out.push_back(t);
    return out;
  }

  // The band handler alone, on a fresh test DC of the band's size.
  win::Hdc DrawBand(int height) {
    const win::Hdc dc = sim.gdi.CreateTestDC(24, height);
    form->RxPopupMenu1->Canvas()->SetHandle(dc);
    form->RxPopupMenu1DrawMargin(form->RxPopupMenu1, vcl::TRect{0, 0, 24, height});
    form->RxPopupMenu1->Canvas()->SetHandle(0);
    return dc;
  }

  int MenuHeight(const sim::MenuPaint& mp) {
    const win::Rect& r = sim.windows.WindowOf(mp.window).rect;
    return r.bottom - r.top;
  }

  std::unique_ptr<vcl::TApplication> app;
  TForm1* form = nullptr;
};

TEST_F(MenuPaintingTest, TheTopLevelMenuHasTheBandOverItsWholeHeight) {
  int height = 0;
  const sim::MenuPaint mp = OpenMenu([&](win::Handle, win::Hwnd) {});
  ASSERT_TRUE(mp.dc);
  // The menu window is gone; its size is the raster's.
  height = sim.gdi.Picture(mp.dc).height;
  ASSERT_GT(height, 64);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x <= 20; ++x) {
      const win::DWord c = sim.gdi.Pixel(mp.dc, x, y);
      ASSERT_EQ(128, Red(c)) << x << "," << y;
      ASSERT_EQ(128, Green(c)) << x << "," << y;
      ASSERT_EQ(sim.gdi.Pixel(mp.dc, 0, y), c) << "rows are one colour, " << x << "," << y;
      if (y > 0) {
        ASSERT_LE(Blue(c), Blue(sim.gdi.Pixel(mp.dc, x, y - 1))) << x << "," << y;
      }
    }
    EXPECT_EQ(sim::kUnpainted, sim.gdi.Pixel(mp.dc, 21, y)) << y;
    EXPECT_EQ(kShadow, sim.gdi.Pixel(mp.dc, 22, y)) << y;
    EXPECT_EQ(kHighlight, sim.gdi.Pixel(mp.dc, 23, y)) << y;
  }
  EXPECT_EQ(kTop, sim.gdi.Pixel(mp.dc, 0, 0));
  EXPECT_EQ(kBottom, sim.gdi.Pixel(mp.dc, 20, height - 1));
  // Every brush and pen went back; the turned font too, once the menu font replaced it.
  EXPECT_EQ(0, sim.gdi.OpenGdiObjectCount(sim::GdiKind::Brush));
  EXPECT_EQ(0, sim.gdi.OpenGdiObjectCount(sim::GdiKind::Pen));
  for (const auto& t : TitleCalls()) EXPECT_EQ(nullptr, sim.gdi.GdiObjectOf(t.font));
}

// With high contrast on, the program's band is the highlight colour and its
// title the highlight text colour, over the whole height as before.
TEST_F(MenuPaintingTest, HighContrastTurnsTheBandIntoTheHighlightWithItsTitle) {
  sim.windows.highContrastFlags = win::kHcfHighContrastOn;
  const sim::MenuPaint mp = OpenMenu();
  ASSERT_TRUE(mp.dc);
  const int height = sim.gdi.Picture(mp.dc).height;
  const win::DWord highlight = sim.windows.GetSysColor(win::kColorHighlight);
  int band = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < 24; ++x) band += sim.gdi.Pixel(mp.dc, x, y) == highlight;
  // The title's letters cover some of the band.
  EXPECT_GT(band, 24 * height * 3 / 4);
  EXPECT_EQ(sim.gdi.Pixel(mp.dc, 22, height - 1), highlight) << "no shadow line";
  const auto titles = TitleCalls();
  ASSERT_FALSE(titles.empty());
  for (const auto& t : titles)
    EXPECT_EQ(t.textColor, sim.windows.GetSysColor(win::kColorHighlightText));

  sim.windows.highContrastFlags = 0;  // read again when the menu opens next
  const sim::MenuPaint plain = OpenMenu();
  EXPECT_EQ(sim.gdi.Pixel(plain.dc, 10, 0), kTop);
  EXPECT_EQ(TitleCalls().back().textColor, 0xC0C0C0u) << "silver";
}

TEST_F(MenuPaintingTest, TheTitleIsWrittenUpwardsFromFivePixelsAboveTheBottom) {
  const sim::MenuPaint mp = OpenMenu();
  const int height = sim.gdi.Picture(mp.dc).height;
  const auto titles = TitleCalls();
  // Each full draw of a top-level item paints the band again, the same way.
  ASSERT_EQ(form->RxPopupMenu1->Items()->Items().size(), titles.size());
  for (const auto& t : titles) {
    EXPECT_EQ("ExtTextOutA", t.fn);
    EXPECT_EQ(mp.dc, t.dc);
    EXPECT_EQ(0, t.x);
    EXPECT_EQ(height - 5, t.y);
    EXPECT_EQ(win::kEtoClipped, t.flags);
    ASSERT_TRUE(t.rect);
    EXPECT_EQ(0, t.rect->left);
    EXPECT_EQ(0, t.rect->top);
    EXPECT_EQ(24, t.rect->right);
    EXPECT_EQ(height, t.rect->bottom);
    EXPECT_EQ(win::kTransparent, t.bkMode);
    EXPECT_EQ(0xC0C0C0u, t.textColor);  // clSilver
    EXPECT_EQ(900, t.logFont.lfEscapement);
    EXPECT_EQ(0, t.logFont.lfOrientation);
    EXPECT_EQ(win::kFwBold, t.logFont.lfWeight);
    EXPECT_EQ(-16, t.logFont.lfHeight);  // 12 points at 96 pixels per inch
    EXPECT_EQ(0, t.logFont.lfWidth);
    EXPECT_EQ(0, t.logFont.lfItalic + t.logFont.lfUnderline + t.logFont.lfStrikeOut);
    EXPECT_EQ(win::kDefaultCharset, t.logFont.lfCharSet);
    EXPECT_EQ(win::kDefaultPitch, t.logFont.lfPitchAndFamily);
    EXPECT_EQ("Tahoma", t.logFont.lfFaceName);
  }
}

TEST_F(MenuPaintingTest, ShortBandsStepOncePerRowAndLongOnesEndInTheEndColour) {
  struct Case {
    int height;
    std::vector<std::pair<int, int>> blueAtRow;  // (row, blue)
  };
  const Case cases[] = {
      // n = 19, h = 1: MulDiv(9, -127, 18) is -63.5, rounded away from zero.
      {19, {{0, 255}, {1, 248}, {9, 191}, {17, 135}, {18, 128}}},
      // n = 32, h = 1: rows 31 to 39 in the end colour (8 rows of remainder).
      {40, {{0, 255}, {1, 251}, {16, 189}, {30, 132}, {31, 128}, {32, 128}, {39, 128}}},
      // n = 32, h = 3, 4 rows of remainder.
      {100, {{0, 255}, {2, 255}, {3, 251}, {5, 251}, {6, 247}, {92, 132}, {93, 128}, {99, 128}}},
      // One row: no step is a row high, so it is all remainder.
      {1, {{0, 128}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("height " + std::to_string(c.height));
    const win::Hdc dc = DrawBand(c.height);
    for (auto [row, blue] : c.blueAtRow) {
      const win::DWord px = sim.gdi.Pixel(dc, 10, row);
      EXPECT_EQ(blue, Blue(px)) << "row " << row;
      EXPECT_EQ(0x8080, px & 0xFFFF) << "row " << row;
    }
    if (c.height < 32) {
      for (int y = 1; y < c.height; ++y) {
        EXPECT_LT(Blue(sim.gdi.Pixel(dc, 10, y)), Blue(sim.gdi.Pixel(dc, 10, y - 1)))
            << "row " << y;
      }
    }
    EXPECT_EQ(0, sim.gdi.OpenGdiObjectCount(sim::GdiKind::Brush));
    EXPECT_EQ(0, sim.gdi.OpenGdiObjectCount(sim::GdiKind::Pen));
  }
}

TEST_F(MenuPaintingTest, EachTopLevelItemWithATagShowsItsCellAndNoOtherItemAPicture) {
  const sim::MenuPaint mp = OpenMenu();
  const auto& items = form->RxPopupMenu1->Items()->Items();
  ASSERT_EQ(items.size(), mp.itemRects.size());
  const auto drawn = DrawnPictures();
  const win::Pixels& strip = pictures::PopupStripPixels();
  std::set<int> cellsShown;
  size_t withPicture = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(items[i]->Caption);
    const win::Rect& rc = mp.itemRects[i];
    std::vector<Drawn> here;
    for (const Drawn& d : drawn)
      if (d.y >= rc.top && d.y < rc.bottom) here.push_back(d);
    if (items[i]->Tag < 1 || items[i]->Tag > 11) {
      EXPECT_TRUE(here.empty());
      continue;
    }
    ++withPicture;
    ASSERT_EQ(1u, here.size());
    ASSERT_EQ(16, here[0].w);
    ASSERT_EQ(16, here[0].h);
    EXPECT_GE(here[0].x, 3 + 24 + 1) << "beside the band, not on it";
    const int cell = items[i]->Tag - 1;
    cellsShown.insert(cell);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const win::DWord want = strip.At(16 * cell + x, y);
        if (want == 0xFFFFFF) continue;  // the mask colour lets the item show through
        ASSERT_EQ(want, sim.gdi.Pixel(mp.dc, here[0].x + x, here[0].y + y)) << x << "," << y;
      }
  }
  EXPECT_EQ(9u, withPicture);
  EXPECT_EQ((std::set<int>{0, 1, 2, 4, 5, 6, 8, 9, 10}), cellsShown);  // never 3 or 7
}

TEST_F(MenuPaintingTest, SubMenusHaveNeitherBandNorPictures) {
  std::vector<sim::MenuPaint> subs;
  size_t titlesBefore = 0;
  OpenMenu([&](win::Handle menu, win::Hwnd owner) {
    titlesBefore = TitleCalls().size();
    sim.journal.Clear();
    const auto& entries = sim.menus.MenuOf(menu).items;
    for (size_t i = 0; i < entries.size(); ++i)
      if (entries[i].submenu)
        subs.push_back(sim.menus.ShowSubMenu(owner, menu, static_cast<int>(i)));
  });
  ASSERT_EQ(4u, subs.size());
  EXPECT_EQ(titlesBefore, TitleCalls().size());
  EXPECT_TRUE(DrawnPictures().empty());
  for (const auto& mp : subs) {
    const win::Pixels pic = sim.gdi.Picture(mp.dc);
    int shadowRows = 0;
    for (int y = 0; y < pic.height; ++y) {
      for (int x = 0; x < 3; ++x) ASSERT_EQ(sim::kUnpainted, pic.At(x, y)) << x << "," << y;
      for (int x = 0; x < 24 && x < pic.width; ++x) {
        const win::DWord c = pic.At(x, y);
        ASSERT_FALSE((c & 0xFFFF) == 0x8080 && Blue(c) > 128) << "gradient at " << x << "," << y;
      }
      shadowRows += pic.At(22, y) == kShadow;
    }
    EXPECT_LT(shadowRows, pic.height / 2) << "no shadow line down the margin";
  }
}

TEST_F(MenuPaintingTest, PicturesOnlyForTagsOneToElevenAndNothingElseChanges) {
  vcl::TMenuItem item(nullptr);
  vcl::TFont font;
  for (int tag : {INT_MIN, -1, 0, 1, 4, 8, 11, 12, INT_MAX}) {
    SCOPED_TRACE(tag);
    item.Tag = tag;
    vcl::TColor color = 0x123456;
    std::shared_ptr<vcl::TGraphic> graphic;
    int numGlyphs = 1;
    form->RxPopupMenu1GetItemParams(form->RxPopupMenu1, &item, vcl::odSelected, &font, color,
                                    graphic, numGlyphs);
    EXPECT_EQ(0x123456, color);
    EXPECT_EQ(1, numGlyphs);
    if (tag < 1 || tag > 11) {
      EXPECT_FALSE(graphic);
      continue;
    }
    ASSERT_TRUE(graphic);
    EXPECT_TRUE(graphic->Transparent);
    EXPECT_EQ(vcl::clWhite, graphic->TransparentColor);
    EXPECT_EQ(pictures::PopupStripPixels().At(16 * (tag - 1) + 8, 8), graphic->Pixels.At(8, 8));
    auto again = std::shared_ptr<vcl::TGraphic>();
    form->RxPopupMenu1GetItemParams(form->RxPopupMenu1, &item, 0, &font, color, again, numGlyphs);
    EXPECT_NE(graphic.get(), again.get()) << "a new picture on every call";
  }
}

}  // namespace
