// The program at 100, 125, 150 and 200 %: the about window laid out for the
// DPI of its monitor and again when Windows moves it to another, and the
// pictures resized on the way.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/Startup.h"
#include "app/Unit1.h"
#include "autostart/ostrelinAutostart.h"
#include "components/application.h"
#include "components/graphics.h"
#include "components/menus.h"
#include "components/trayicon.h"
#include "pictures/pictures.h"
#include "tests/support/sim_test.h"

namespace {

using vcl::TRect;
using win::DWord;
using win::Pixels;

// ---- the arithmetic ----

TEST(DpiScaling, DesignNumbersRoundLikeMulDiv) {
  struct Case {
    int value, at120, at144, at192;
  } const cases[] = {
      {233, 291, 350, 466},  // the about window's client width
      {305, 381, 458, 610},  // and height: 457.5 rounds up
      {-11, -14, -17, -22},  // the fonts: half away from zero
      {25, 31, 38, 50},      // a button's height
      {16, 20, 24, 32},      // the small icon
      {0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(c.value, vcl::ScaleForDpi(c.value, 96));
    EXPECT_EQ(c.at120, vcl::ScaleForDpi(c.value, 120));
    EXPECT_EQ(c.at144, vcl::ScaleForDpi(c.value, 144));
    EXPECT_EQ(c.at192, vcl::ScaleForDpi(c.value, 192));
  }
}

// Where a window's DPI comes from on each system: the window, the monitor,
// else the screen DC of a system that has neither call.
TEST(DpiScaling, AWindowsDpiComesFromTheNewestCallTheSystemHas) {
  struct Case {
    const char* system;
    bool hasDpiCalls;
    std::vector<const char*> failing;  // calls that fail on this system
    int expected;
  } const cases[] = {
      {"Windows 10 1607", true, {}, 144},
      {"Windows 8.1", true, {"GetDpiForWindow"}, 144},
      {"a window the system cannot place", true, {"GetDpiForWindow", "MonitorFromWindow"}, 120},
      {"a monitor that cannot say", true, {"GetDpiForWindow", "GetDpiForMonitor"}, 120},
      {"Windows 7", false, {}, 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.system);
    support::ScopedSim sim;
    sim.windows.monitorDpi = 144;
    sim.gdi.logPixelsY = 120;
    sim.windows.hasDpiCalls = c.hasDpiCalls;
    const win::Hwnd window = sim.windows.CreateWindowExA(
        0, "Probe", "", win::kWsOverlappedWindow, 0, 0, 100, 100, 0,
        [](win::Hwnd, DWord, win::WParam, win::LParam) -> win::LResult { return 0; });
    for (const char* fn : c.failing) sim.journal.Fail(fn, "");
    EXPECT_EQ(c.expected, vcl::WindowPixelsPerInch(window));
    sim.windows.DestroyWindow(window);
  }
}

// ---- the pictures ----

Pixels Picture(int width, int height, std::vector<DWord> data) {
  Pixels p;
  p.width = width;
  p.height = height;
  p.data = std::move(data);
  return p;
}

TEST(DpiScaling, AreaAveragingMixesExactlyTheAreaEachPixelCovers) {
  struct Case {
    const char* name;
    Pixels source;
    int width, height;
    std::vector<DWord> expected;
  } const cases[] = {
      {"a 2x2 block of known colours",
       Picture(2, 2, {0x102030, 0x304050, 0x506070, 0x708090}),
       1,
       1,
       {0x405060}},
      {"four blocks keep their places",
       Picture(4, 4,
               {0x000000, 0x000004, 0x400000, 0x400000,  //
                0x000008, 0x00000C, 0x400000, 0x400000,  //
                0x002000, 0x002000, 0xFFFFFF, 0xFFFFFF,  //
                0x002000, 0x002000, 0xFFFFFF, 0xFFFFFF}),
       2,
       2,
       {0x000006, 0x400000, 0x002000, 0xFFFFFF}},
      // Three pixels into two: each takes two thirds of one and one third of
      // the middle one.
      {"a share of a pixel",
       Picture(3, 1, {0x000000, 0x000030, 0x000060}),
       2,
       1,
       {0x000010, 0x000050}},
      {"the same size is the same picture",
       Picture(2, 1, {0x123456, 0x654321}),
       2,
       1,
       {0x123456, 0x654321}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Pixels out = vcl::ResizeAreaAverage(c.source, c.width, c.height);
    EXPECT_EQ(c.width, out.width);
    EXPECT_EQ(c.height, out.height);
    EXPECT_EQ(c.expected, out.data);
  }
}

TEST(DpiScaling, AreaAveragingLeavesTheTransparentColourOutOfTheMix) {
  constexpr DWord kClear = 0xFFFFFF;
  struct Case {
    const char* name;
    std::vector<DWord> block;
    DWord expected;
  } const cases[] = {
      // Not a pinkish grey of red and white: the red alone.
      {"one clear pixel of four", {kClear, 0x0000F0, 0x0000F0, 0x000030}, 0x0000B0},
      {"three clear of four", {kClear, kClear, kClear, 0x0000FF}, kClear},
      {"all clear", {kClear, kClear, kClear, kClear}, kClear},
      // An average that comes out as the transparent colour would vanish.
      {"white that is not clear", {kClear, 0xFFFFFF ^ 1, 0xFFFFFF ^ 1, 0xFFFFFF ^ 1}, 0xFFFFFE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Pixels out = vcl::ResizeAreaAverage(Picture(2, 2, c.block), 1, 1, kClear);
    ASSERT_EQ(1u, out.data.size());
    EXPECT_EQ(c.expected, out.data[0]);
  }
}

TEST(DpiScaling, NearestNeighbourMakesSquaresAtWholeMultiples) {
  const Pixels source = Picture(2, 1, {0x111111, 0x222222});
  const Pixels doubled = vcl::ResizeNearest(source, 4, 2);
  EXPECT_EQ((std::vector<DWord>{0x111111, 0x111111, 0x222222, 0x222222,  //
                                0x111111, 0x111111, 0x222222, 0x222222}),
            doubled.data);
  // One and a half: no pixel is a blend, and every one is still there.
  const Pixels wider = vcl::ResizeNearest(source, 3, 1);
  EXPECT_EQ((std::vector<DWord>{0x111111, 0x222222, 0x222222}), wider.data);
}

// ---- the tray icon ----

// The shell gets the icon at its small-icon size, made by averaging: a fine
// checkerboard becomes its mean grey, not one of its two colours as a
// stretch that drops pixels would make it; the see-through quarter stays so.
TEST(DpiScaling, TheTrayIconIsHandedOverAtTheSmallIconSizeOfTheDpi) {
  constexpr DWord kClear = 0xFF00FF;
  Pixels picture;
  picture.width = picture.height = 32;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      picture.data.push_back(x < 16   ? ((x + y) % 2 ? 0x0000FE : 0x000000)
                             : y < 16 ? kClear
                                      : 0x00C000);
  const struct { int dpi, size; } cases[] = {{96, 16}, {120, 20}, {144, 24}, {192, 32}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dpi);
    support::ScopedSim sim;
    sim.gdi.logPixelsY = c.dpi;
    vcl::TApplication application;
    application.Initialize();
    {
      vcl::TCoolTrayIcon tray(nullptr);
      tray.SetIcon(picture, kClear);
      tray.AddIcon();
      ASSERT_EQ(1u, sim.menus.TrayIcons().size());
      const sim::GdiObject* icon = sim.gdi.GdiObjectOf(sim.menus.TrayIcons()[0].hIcon);
      ASSERT_TRUE(icon);
      EXPECT_EQ(c.size, icon->picture.width);
      EXPECT_EQ(c.size, icon->picture.height);
      const int n = c.size;
      // The corners of each quarter, clear of the seams between them.
      EXPECT_EQ(1u, icon->mask.At(n - 1, 0)) << "the clear quarter shows the screen";
      EXPECT_EQ(0u, icon->mask.At(0, 0));
      EXPECT_EQ(0x00C000u, icon->picture.At(n - 1, n - 1) & 0xFFFFFF);
      if (c.dpi == 96 || c.dpi == 192) {
        // Whole pixels: at 96 each is a 2 x 2 block's mean, at 192 itself.
        EXPECT_EQ(c.dpi == 96 ? 0x00007Fu : 0x000000u, icon->picture.At(0, 0) & 0xFFFFFF);
      } else {
        const DWord red = icon->picture.At(0, 0) & 0xFF;
        EXPECT_TRUE(red > 0x10 && red < 0xF0) << "a mix, not a dropped pixel: " << red;
      }
    }
  }
}

// ---- the about window ----

struct Layout {
  int dpi;
  int clientWidth, clientHeight;
  TRect panel;  // Left, Top, Width, Height
  TRect logo;
  TRect hide;
  int fontHeight;
};

// The design numbers at each scale, worked out by hand.
const Layout kLayouts[] = {
    {96, 233, 305, {8, 8, 217, 257}, {5, 200, 200, 50}, {6, 274, 90, 25}, -11},
    {120, 291, 381, {10, 10, 271, 321}, {6, 250, 250, 63}, {8, 343, 113, 31}, -14},
    {144, 350, 458, {12, 12, 326, 386}, {8, 300, 300, 75}, {9, 411, 135, 38}, -17},
    {192, 466, 610, {16, 16, 434, 514}, {10, 400, 400, 100}, {12, 548, 180, 50}, -22},
};

void PrintTo(const Layout& l, std::ostream* os) { *os << l.dpi << " DPI"; }

TRect Bounds(const vcl::TControl* c) { return TRect{c->Left, c->Top, c->Width, c->Height}; }

void ExpectRect(const TRect& expected, const TRect& actual, const char* what) {
  EXPECT_EQ(expected.Left, actual.Left) << what;
  EXPECT_EQ(expected.Top, actual.Top) << what;
  EXPECT_EQ(expected.Right, actual.Right) << what << " width";
  EXPECT_EQ(expected.Bottom, actual.Bottom) << what << " height";
}

class AboutWindowDpi : public support::SimTest {
 protected:
  AboutWindowDpi() {
    sim.windows.AddClassicShell();
    TOstrelinAutostart::ResetFirstUpdate();
  }

  void Start(int dpi) {
    sim.windows.monitorDpi = static_cast<DWord>(dpi);
    sim.gdi.logPixelsY = dpi;
    app = std::make_unique<vcl::TApplication>();
    StartProgram(*app);
    form = Form1;
    sim.windows.PumpMessages();
  }

  win::Rect ClientRect() {
    win::Rect r;
    sim.windows.GetClientRect(form->Handle(), &r);
    return r;
  }

  // Every control of the about window as laid out for `l`.
  void ExpectLaidOutFor(const Layout& l) {
    SCOPED_TRACE(l.dpi);
    EXPECT_EQ(l.dpi, form->PixelsPerInch());
    const win::Rect client = ClientRect();
    EXPECT_EQ(l.clientWidth, client.right - client.left);
    EXPECT_EQ(l.clientHeight, client.bottom - client.top);
    ExpectRect(l.panel, Bounds(form->Panel1), "Panel1");
    ExpectRect(l.logo, Bounds(form->Image1), "Image1");
    ExpectRect(l.hide, Bounds(form->RxSpeedButton2), "RxSpeedButton2");
    EXPECT_EQ(l.logo.Right, form->Image1->Picture.Width());
    EXPECT_EQ(l.logo.Bottom, form->Image1->Picture.Height());
    // The panel's, the labels' and the buttons' fonts, own or taken from the
    // form. (lblIcon is never seen; the store puts its font back by points.)
    for (vcl::TControl* c :
         std::vector<vcl::TControl*>{form, form->Panel1, form->Label1, form->Label5,
                                     form->RxSpeedButton2, form->RxSpeedButton3})
      EXPECT_EQ(l.fontHeight, c->Font()->Height()) << c->Name();
    EXPECT_TRUE(form->Label5->Font()->Style() & vcl::StyleBit(vcl::fsBold));
    // Nothing sticks out of what holds it.
    for (vcl::TControl* c :
         std::vector<vcl::TControl*>{form->Panel1, form->Label1, form->Label5, form->Image1,
                                     form->RxSpeedButton2, form->RxSpeedButton3}) {
      const TRect r = c->FormRect();
      const vcl::TControl* parent = c->Parent();
      const TRect outer =
          parent == form ? TRect{0, 0, l.clientWidth, l.clientHeight} : parent->FormRect();
      EXPECT_TRUE(r.Left >= outer.Left && r.Top >= outer.Top && r.Right <= outer.Right &&
                  r.Bottom <= outer.Bottom)
          << c->Name() << " outside its parent";
    }
    // The simulated text is 7 pixels a character at any size: the web
    // address (29) and the promotion's last line (28) are wider than their
    // labels were designed, at every scale.
    for (vcl::TLabel* label : {form->Label5, form->Label1})
      EXPECT_LE(label->CaptionWidth(), label->Width) << label->Name();
  }

  // What Windows suggests for `l`: its client area in the window's frame.
  win::Rect Suggested(const Layout& l, int left, int top) {
    win::Rect window;
    sim.windows.GetWindowRect(form->Handle(), &window);
    const win::Rect client = ClientRect();
    const int frameWidth = (window.right - window.left) - (client.right - client.left);
    const int frameHeight = (window.bottom - window.top) - (client.bottom - client.top);
    return win::Rect{left, top, left + l.clientWidth + frameWidth,
                     top + l.clientHeight + frameHeight};
  }

  void ChangeDpi(int dpi, const win::Rect& suggested) {
    const win::WParam both = (static_cast<win::WParam>(dpi) << 16) | static_cast<win::WParam>(dpi);
    sim.windows.SendMessageA(form->Handle(), win::kWmDpiChanged, both,
                             reinterpret_cast<win::LParam>(&suggested));
  }

  std::unique_ptr<vcl::TApplication> app;
  TForm1* form = nullptr;
};

class AboutWindowAtEachScale : public AboutWindowDpi,
                               public ::testing::WithParamInterface<Layout> {};

TEST_P(AboutWindowAtEachScale, OpensLaidOutForItsMonitor) {
  const Layout& l = GetParam();
  Start(l.dpi);
  form->AboutNimbrel1->Click();
  ASSERT_TRUE(form->Showing());
  ExpectLaidOutFor(l);
  // The logo is its picture made larger, not cut: its corners are the
  // original's, and at 200 % each pixel is a 2 x 2 square.
  const Pixels original = pictures::LogoPixels();
  const Pixels& shown = form->Image1->Picture.Pixels;
  EXPECT_EQ(original.At(0, 0), shown.At(0, 0));
  EXPECT_EQ(original.At(original.width - 1, original.height - 1),
            shown.At(shown.width - 1, shown.height - 1));
  if (l.dpi != 192) return;
  for (int y = 0; y < original.height; y += 7) {
    for (int x = 0; x < original.width; x += 3) {
      for (int d : {0, 1}) {
        ASSERT_EQ(original.At(x, y), shown.At(2 * x + d, 2 * y + (1 - d))) << x << "," << y;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, AboutWindowAtEachScale, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<Layout>& info) {
                           return "Dpi" + std::to_string(info.param.dpi);
                         });

TEST_F(AboutWindowDpi, WmDpiChangedLaysOutAgainInTheSuggestedRectangle) {
  Start(96);
  form->AboutNimbrel1->Click();
  ExpectLaidOutFor(kLayouts[0]);

  const win::Rect suggested = Suggested(kLayouts[2], 300, 120);
  ChangeDpi(144, suggested);
  ExpectLaidOutFor(kLayouts[2]);
  win::Rect window;
  sim.windows.GetWindowRect(form->Handle(), &window);
  EXPECT_EQ(suggested.left, window.left);
  EXPECT_EQ(suggested.top, window.top);
  EXPECT_EQ(suggested.right, window.right);
  EXPECT_EQ(suggested.bottom, window.bottom);

  // Back by way of 125 %: the design numbers, not the last layout, are scaled.
  ChangeDpi(120, Suggested(kLayouts[1], 300, 120));
  ExpectLaidOutFor(kLayouts[1]);
  ChangeDpi(96, Suggested(kLayouts[0], 300, 120));
  ExpectRect(kLayouts[0].panel, Bounds(form->Panel1), "Panel1");
  ExpectRect(kLayouts[0].logo, Bounds(form->Image1), "Image1");
  EXPECT_EQ(-11, form->Label1->Font()->Height());
  EXPECT_EQ(pictures::LogoPixels().data, form->Image1->Picture.Pixels.data);
}

TEST_F(AboutWindowDpi, AWindowShownOnAnotherMonitorsDpiIsLaidOutForIt) {
  Start(96);
  // Hidden windows hear nothing when the monitors change; showing is the
  // moment to look.
  sim.windows.monitorDpi = 192;
  form->AboutNimbrel1->Click();
  ExpectLaidOutFor(kLayouts[3]);
}

// Laying a hidden form out moves its window, and the WM_SIZE of a hidden
// window says "restored": a form to be shown maximised must stay so.
TEST_F(AboutWindowDpi, ALayoutBeforeTheFirstShowKeepsTheStateToShowIn) {
  sim.windows.monitorDpi = 144;
  vcl::TApplication application;
  application.Initialize();
  vcl::TForm* plain = nullptr;
  application.CreateForm(plain);
  plain->SetDesignBounds(10, 10, 200, 100);
  plain->SetWindowState(vcl::wsMaximized);
  plain->Show();
  EXPECT_EQ(144, plain->PixelsPerInch());
  EXPECT_TRUE(sim.windows.WindowOf(plain->Handle()).maximized);
}

// ---- the menu ----

struct MenuLayout {
  int dpi;
  int pictureItem, plainItem, separator;  // heights
  int band;                               // the band's width
  int column;                             // the picture's column
  int times;                              // the picture's whole multiple
};

void PrintTo(const MenuLayout& l, std::ostream* os) { *os << l.dpi << " DPI"; }

// 96-DPI numbers: items at least 18 high, 4 more than a picture's place
// (16), separators 9; a band of 24; a column of 16 with 3 on each side. The
// menu font stays the system's (11 high here).
const MenuLayout kMenuLayouts[] = {
    {96, 20, 18, 9, 24, 22, 1},
    {120, 25, 23, 11, 30, 28, 1},
    {144, 30, 27, 14, 36, 34, 1},
    {192, 40, 36, 18, 48, 44, 2},
};

constexpr DWord kRed = 0x0000FF;

class MenuAtEachScale : public support::SimTest, public ::testing::WithParamInterface<MenuLayout> {
 protected:
  MenuAtEachScale() {
    menu = new vcl::TRxPopupMenu(&owner);
    menu->LeftMargin = 24;
    for (const char* caption : {"Display properties", "-", "Plain"}) {
      auto* item = new vcl::TMenuItem(&owner);
      item->Caption = caption;
      item->Tag = std::string(caption) == "Display properties" ? 5 : 0;
      menu->Items()->Add(item);
    }
    // A red 8 x 8 square in a white, see-through frame 4 wide.
    menu->OnGetItemParams = [](vcl::TMenu*, vcl::TMenuItem* item, vcl::TMenuOwnerDrawState,
                               vcl::TFont*, vcl::TColor&, std::shared_ptr<vcl::TGraphic>& graphic,
                               int&) {
      if (!item->Tag) return;
      Pixels p;
      p.width = p.height = 16;
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
          p.data.push_back(x >= 4 && x < 12 && y >= 4 && y < 12 ? kRed : 0xFFFFFF);
      graphic = std::make_shared<vcl::TGraphic>(p);
      graphic->Transparent = true;
      graphic->TransparentColor = vcl::clWhite;
    };
  }

  vcl::TComponent owner{nullptr};
  vcl::TRxPopupMenu* menu;
};

TEST_P(MenuAtEachScale, ItemsBandAndPicturesFollowTheDpi) {
  const MenuLayout& l = GetParam();
  sim.windows.monitorDpi = static_cast<DWord>(l.dpi);
  sim.menus.onTrackPopupMenu = [](win::Handle, win::Hwnd) { return 0; };
  menu->Popup(100, 200);
  EXPECT_EQ(l.dpi, menu->PixelsPerInch());
  ASSERT_EQ(1u, sim.menus.MenuPaints().size());
  const auto& paint = sim.menus.MenuPaints()[0];
  ASSERT_EQ(3u, paint.itemRects.size());
  auto height = [](const win::Rect& r) { return r.bottom - r.top; };
  EXPECT_EQ(l.pictureItem, height(paint.itemRects[0]));
  EXPECT_EQ(l.separator, height(paint.itemRects[1]));
  EXPECT_EQ(l.plainItem, height(paint.itemRects[2]));

  // The band's shadow and highlight are its last two columns; the item
  // begins one further on.
  const win::Rect rc = paint.itemRects[0];
  const int middle = (rc.top + rc.bottom) / 2;
  EXPECT_EQ(sim.windows.GetSysColor(win::kColorBtnShadow),
            sim.gdi.Pixel(paint.dc, l.band - 2, middle));
  EXPECT_EQ(sim.windows.GetSysColor(win::kColorBtnHighlight),
            sim.gdi.Pixel(paint.dc, l.band - 1, middle));

  // The picture in the middle of its column and of the item, at a whole
  // multiple: the red square's edges are sharp, the white frame not drawn.
  const int size = 16 * l.times;
  const int x0 = rc.left + l.band + 1 + (l.column - size) / 2;
  const int y0 = rc.top + (height(rc) - size) / 2;
  const DWord menuColour = sim.windows.GetSysColor(win::kColorMenu);
  const int first = 4 * l.times, last = 12 * l.times - 1;
  EXPECT_EQ(kRed, sim.gdi.Pixel(paint.dc, x0 + first, y0 + first));
  EXPECT_EQ(kRed, sim.gdi.Pixel(paint.dc, x0 + last, y0 + last));
  EXPECT_EQ(menuColour, sim.gdi.Pixel(paint.dc, x0 + first - 1, y0 + first));
  EXPECT_EQ(menuColour, sim.gdi.Pixel(paint.dc, x0 + last + 1, y0 + last));
  EXPECT_EQ(menuColour, sim.gdi.Pixel(paint.dc, x0 + first, y0 + last + 1));
}

INSTANTIATE_TEST_SUITE_P(Scales, MenuAtEachScale, ::testing::ValuesIn(kMenuLayouts),
                         [](const ::testing::TestParamInfo<MenuLayout>& info) {
                           return "Dpi" + std::to_string(info.param.dpi);
                         });

}  // namespace
