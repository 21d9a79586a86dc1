// Fonts, pictures, icons and the canvas on the simulated Windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/sim/sim_windows.h"
#include "tests/support/sim_test.h"
#include "components/graphics.h"
#include "components/trayicon.h"

using namespace vcl;

namespace {

using MulDiv = support::SimTest;

// A zero divisor or a result outside int answers -1, and so does INT_MIN * 1 / 1, although that
// quotient would fit. A true -1 looks the same: -1 * 1 / 2 is -0.5, which rounds away from zero to
// -1. The last row needs a product wider than 32 bits before the division.
TEST_F(MulDiv, RoundsHalvesAwayFromZeroLikeWindows) {
  struct Case {
    int a, b, c, expected;
  } cases[] = {
      {5, 1, 2, 3},        {-5, 1, 2, -3},
      {5, -1, 2, -3},      {-5, -1, 2, 3},
      {5, 1, -2, -3},      {1, 1, 2, 1},
      {-1, 1, 2, -1},      {3, 1, 2, 2},
      {7, 1, 3, 2},        {8, 1, 3, 3},
      {-8, 1, 3, -3},      {-7, 1, 3, -2},
      {1, 1, 3, 0},        {-1, 1, 3, 0},
      {0, -5, 2, 0},       {-11, 72, 96, -8},
      {8, 96, 72, 11},     {12, 96, 72, 16},
      {8, 120, 72, 13},    {1, -127, 31, -4},
      {15, -127, 31, -61}, {31, -127, 31, -127},
      {1, 2, 0, -1},       {INT_MAX, 2, 1, -1},
      {INT_MIN, 1, 1, -1}, {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
  };
  // The vcl:: is needed: inside this namespace plain MulDiv names the fixture alias, which hides
  // the function.
  for (const auto& t : cases)
    EXPECT_EQ(vcl::MulDiv(t.a, t.b, t.c), t.expected) << t.a << " * " << t.b << " / " << t.c;
}

class FontTest : public support::SimTest {
 protected:
};

TEST_F(FontTest, PublishesTheSevenPropertiesWithTheirDefaults) {
  TFont font;
  const auto& props = font.Properties();
  std::vector<std::string> names;
  for (const auto& p : props) names.push_back(p.name);
  // The names come in alphabetical order, and the checks below index props by that order, so a new
  // property shifts the positions they rely on.
  EXPECT_EQ(names, (std::vector<std::string>{"Charset", "Color", "Height", "Name", "Pitch", "Size",
                                             "Style"}));
  EXPECT_EQ(props[0].getOrdinal(), 1);
  EXPECT_EQ(props[1].kind, TPropKind::Color);
  // The constant has its top bit set, so as a signed 32-bit ordinal it is negative; without the
  // cast the comparison would mix signed and unsigned.
  EXPECT_EQ(props[1].getOrdinal(), static_cast<std::int32_t>(0x80000008));
  // Height and Size describe one value: at 96 pixels per inch size 8 gives -(8 * 96 / 72) =
  // -10.67, rounded to -11, and 11 * 72 / 96 = 8.25 reads back as the 8 checked below.
  EXPECT_EQ(props[2].getOrdinal(), -11);
  EXPECT_EQ(props[3].getString(), "MS Sans Serif");
  EXPECT_EQ(props[4].kind, TPropKind::Enumeration);
  EXPECT_EQ(props[4].identifiers, (std::vector<std::string>{"fpDefault", "fpVariable", "fpFixed"}));
  EXPECT_EQ(props[4].getOrdinal(), fpDefault);
  EXPECT_EQ(props[5].getOrdinal(), 8);
  EXPECT_EQ(props[6].kind, TPropKind::Set);
  EXPECT_EQ(props[6].identifiers,
            (std::vector<std::string>{"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}));
  EXPECT_EQ(props[6].getOrdinal(), 0);

  // Written through the properties, read back through the accessors.
  font.FindProperty("style")->setOrdinal(StyleBit(fsBold) | StyleBit(fsStrikeOut));
  font.FindProperty("Pitch")->setOrdinal(fpFixed);
  font.FindProperty("Name")->setString("Tahoma");
  font.FindProperty("Charset")->setOrdinal(204);
  // The style was written under the lower-case name "style", so finding a property ignores case. A
  // set travels as an ordinal with one bit for each member.
  EXPECT_EQ(font.Style(), StyleBit(fsBold) | StyleBit(fsStrikeOut));
  EXPECT_EQ(font.Pitch(), fpFixed);
  EXPECT_EQ(font.Name(), "Tahoma");
  EXPECT_EQ(font.Charset(), 204);
}

// Size to height is -(size * ppi / 72), and height to size is -(height * 72 / ppi), both rounded
// to nearest. At 120 ppi size 10 gives 16.67, so -17, while height -13 gives 7.8, so size 8.
TEST_F(FontTest, SizeAndHeightFollowThePixelsPerInch) {
  struct Case {
    int ppi, size, height;    // setting Size gives Height
    int setHeight, readSize;  // setting Height gives Size
  } cases[] = {
      {96, 8, -11, -11, 8},   {96, 12, -16, -13, 10}, {120, 8, -13, -11, 7},
      {120, 10, -17, -13, 8}, {144, 9, -18, -16, 8},
  };
  for (const auto& t : cases) {
    // The resolution is set before the font is built, so both conversions of this row work with
    // the row's own value.
    sim.gdi.logPixelsY = t.ppi;
    TFont font;
    font.FindProperty("Size")->setOrdinal(t.size);
    EXPECT_EQ(font.Height(), t.height) << t.ppi << " ppi, size " << t.size;
    font.SetHeight(t.setHeight);
    EXPECT_EQ(font.FindProperty("Size")->getOrdinal(), t.readSize)
        << t.ppi << " ppi, height " << t.setHeight;
  }
  EXPECT_EQ(sim.gdi.OpenDcCount(), 0)
      << "the screen DC asked for its pixels per inch is given back";
}

TEST_F(FontTest, HandleIsMadeOnceAndReplacedWhenTheLookChanges) {
  {
    // The inner block destroys the font before the count at the end, which therefore also covers
    // the handle it still holds by then.
    TFont font;
    font.SetName("Tahoma");
    font.SetSize(12);
    font.SetStyle(StyleBit(fsBold) | StyleBit(fsItalic));
    font.SetPitch(fpVariable);
    font.SetCharset(0);
    EXPECT_TRUE(sim.journal.Calls("CreateFontIndirectA").empty()) << "created only when asked for";

    const win::Handle h = font.Handle();
    EXPECT_EQ(font.Handle(), h);
    ASSERT_EQ(sim.journal.Calls("CreateFontIndirectA").size(), 1u);
    const sim::GdiObject* o = sim.gdi.GdiObjectOf(h);
    ASSERT_NE(o, nullptr);
    // Size 12 at 96 pixels per inch: 12 * 96 / 72 = 16, negative because it measures the character
    // height rather than the cell.
    EXPECT_EQ(o->font.lfHeight, -16);
    EXPECT_EQ(o->font.lfWeight, win::kFwBold);
    EXPECT_EQ(o->font.lfItalic, 1);
    EXPECT_EQ(o->font.lfUnderline, 0);
    EXPECT_EQ(o->font.lfCharSet, 0);
    EXPECT_EQ(o->font.lfPitchAndFamily, win::kVariablePitch);
    EXPECT_EQ(o->font.lfFaceName, "Tahoma");

    int changes = 0;
    font.OnChange = [&](TObject*) { ++changes; };
    // The colour still counts as a change and calls OnChange, but a LOGFONT has no colour, so the
    // handle stays valid.
    font.SetColor(clSilver);  // not part of the handle
    EXPECT_EQ(font.Handle(), h);
    font.SetHeight(-20);
    // The setter itself deletes the old handle; the replacement is made by the next call of
    // Handle.
    EXPECT_EQ(sim.gdi.GdiObjectOf(h), nullptr) << "the old handle is deleted";
    const win::Handle h2 = font.Handle();
    EXPECT_NE(h2, h);
    font.SetHeight(-20);  // the same value changes nothing
    // One call for the colour and one for the first SetHeight(-20); the repeated height is not
    // reported.
    EXPECT_EQ(changes, 2);

    // An adopted handle is the font's own from then on.
    win::LogFont rotated = font.ToLogFont();
    // The escapement is in tenths of a degree, so this is a quarter turn. None of the font's
    // published properties describes it, so it lives in the adopted handle alone.
    rotated.lfEscapement = 900;
    const win::Handle adopted = sim.gdi.CreateFontIndirectA(rotated);
    font.SetHandle(adopted);
    EXPECT_EQ(sim.gdi.GdiObjectOf(h2), nullptr);
    EXPECT_EQ(font.Handle(), adopted);
    EXPECT_EQ(changes, 3);

    // Assigning a description drops the adopted handle, even an equal one.
    TFont same;
    same.Assign(font);
    // The description came from this very font, so nothing in it differs; the handle must go all
    // the same, since it may hold more than the description can say.
    font.Assign(same);
    EXPECT_EQ(sim.gdi.GdiObjectOf(adopted), nullptr);
    EXPECT_NE(font.Handle(), adopted);
  }
  EXPECT_EQ(sim.gdi.OpenGdiObjectCount(), 0);
}

class CanvasTest : public FontTest {
 protected:
  // The base class holds the simulation and is constructed first, so this initializer can already
  // use it.
  win::Hdc dc = sim.gdi.CreateTestDC(40, 30);
};

TEST_F(CanvasTest, DeletesEveryBrushAndPenItMakes) {
  TCanvas canvas;
  canvas.SetHandle(dc);
  canvas.BrushColor = 0x0000FF;
  canvas.FillRect(TRect{0, 0, 10, 10});
  canvas.PenColor = clBtnShadow;
  canvas.MoveTo(0, 20);
  canvas.LineTo(30, 20);
  canvas.LineTo(30, 29);
  EXPECT_EQ(sim.gdi.OpenGdiObjectCount(sim::GdiKind::Brush), 0);
  // Both counts are taken while the canvas still lives, so it deletes each tool after the drawing
  // call and not in its destructor.
  EXPECT_EQ(sim.gdi.OpenGdiObjectCount(sim::GdiKind::Pen), 0);
  EXPECT_EQ(sim.journal.Calls("CreateSolidBrush").size(), 1u);
  // One pen for each LineTo; MoveTo makes none. The second line starts at (30, 20), where the
  // first one ended.
  EXPECT_EQ(sim.journal.Calls("CreatePen").size(), 2u);
  EXPECT_EQ(sim.gdi.Pixel(dc, 5, 5), 0x0000FFu);
  // The right edge of a filled rectangle is exclusive: a width of 0 to 10 paints columns 0 to 9.
  EXPECT_EQ(sim.gdi.Pixel(dc, 10, 5), sim::kUnpainted);
  EXPECT_EQ(sim.gdi.Pixel(dc, 15, 20), sim.windows.GetSysColor(win::kColorBtnShadow));
  EXPECT_EQ(sim.gdi.Pixel(dc, 30, 25), sim.windows.GetSysColor(win::kColorBtnShadow));
}

TEST_F(CanvasTest, SelectsItsFontForTextAndPutsTheOriginalBack) {
  {
    TCanvas canvas;
    canvas.SetHandle(dc);
    canvas.Font()->SetName("Tahoma");
    canvas.Font()->SetColor(clSilver);
    canvas.TextOut(2, 3, "Nimbrel");
    ASSERT_EQ(sim.gdi.TextCalls().size(), 1u);
    const auto& t = sim.gdi.TextCalls()[0];
    EXPECT_EQ(t.logFont.lfFaceName, "Tahoma");
    EXPECT_EQ(t.textColor, 0xC0C0C0u);
    EXPECT_EQ(t.x, 2);
    EXPECT_EQ(t.y, 3);

    // A change of the font while it is selected: the DC gets its own font
    // back first, so the old handle can really be deleted.
    canvas.Font()->SetStyle(StyleBit(fsBold));
    EXPECT_EQ(sim.gdi.OpenGdiObjectCount(sim::GdiKind::Font), 0);
    TRect r{0, 0, 40, 30};
    canvas.DrawText("two", r, win::kDtSingleLine);
    ASSERT_EQ(sim.gdi.TextCalls().size(), 2u);
    EXPECT_EQ(sim.gdi.TextCalls()[1].logFont.lfWeight, win::kFwBold);
    EXPECT_GT(canvas.TextWidth("wide text"), canvas.TextWidth("w"));

    // Detaching the canvas makes it select the DC's original font again, which has to happen
    // before its own font can be deleted.
    canvas.SetHandle(0);
    std::vector<sim::Call> selects;
    for (const auto& c : sim.journal.Lines())
      if (c.name == "SelectObject") selects.push_back(c);
    ASSERT_GE(selects.size(), 2u);
    // The first selection answered the DC's own font; the last one puts it back.
    const std::string& first = selects.front().args;
    // The arguments read "dc, object" and the result is the object replaced. If the first call was
    // "D, F" and answered "O", the last must be "D, O".
    EXPECT_EQ(selects.back().args,
              first.substr(0, first.find(", ")) + ", " + selects.front().result);
  }
  EXPECT_EQ(sim.gdi.OpenGdiObjectCount(), 0);
}

// ---- pictures and icons ----

constexpr win::DWord kRed = 0x0000FF, kBlue = 0xFF0000, kWhite = 0xFFFFFF, kGreen = 0x00C000;

// Two rows of three: red, blue, white over white, red, blue.
win::Pixels SmallPicture() { return win::Pixels{3, 2, {kRed, kBlue, kWhite, kWhite, kRed, kBlue}}; }

using PictureTest = support::SimTest;

TEST_F(PictureTest, DrawsEveryPixelInItsColourOrLeavesTheSeeThroughOnes) {
  const win::Hdc dc = sim.gdi.CreateTestDC(8, 3);
  const win::Handle green = sim.gdi.CreateSolidBrush(kGreen);
  // A green ground shows which pixels were left alone: row 0, columns 3 and 7, and the white ones
  // of the second picture.
  sim.gdi.FillRect(dc, win::Rect{0, 0, 8, 3}, green);
  sim.gdi.DeleteObject(green);
  EXPECT_TRUE(DrawPixels(dc, 0, 1, SmallPicture(), std::nullopt));
  EXPECT_TRUE(DrawPixels(dc, 4, 1, SmallPicture(), kWhite));
  const std::vector<std::string> rows = {
      "GGGGGGGG",
      "RBWGRBGG",
      "WRBGGRBG",
  };
  const std::string names = "RBWG";
  const win::DWord colours[] = {kRed, kBlue, kWhite, kGreen};
  // A letter's position in names is also its index in colours: B is at 1, which is kBlue.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(sim.gdi.Pixel(dc, x, y), colours[names.find(rows[y][x])]) << x << "," << y;
  // Nothing drawn for a picture that has fewer pixels than its size says.
  sim.journal.Clear();
  // Three by three needs nine pixels and one is given; the size is checked before any call to
  // Windows, as the empty journal shows.
  EXPECT_FALSE(DrawPixels(dc, 0, 0, win::Pixels{3, 3, {kRed}}, std::nullopt));
  EXPECT_TRUE(sim.journal.Lines().empty());
}

// The first three steps are shared by both ways of drawing, so their failure stops both. The
// opaque picture then goes through BitBlt and the see-through one through GdiTransparentBlt, so a
// failure there leaves the other way working.
TEST(PictureSteps, AFailedStepDrawsNothingAndLeavesNothingBehind) {
  const struct {
    const char* step;
    bool opaqueDrawn, seeThroughDrawn;
  } cases[] = {
      {"CreateDIBitmap", false, false},   {"CreateCompatibleDC", false, false},
      {"SelectObject", false, false},     {"BitBlt", false, true},
      {"GdiTransparentBlt", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    support::ScopedSim sim;  // fails the case when a bitmap or a memory DC is left
    // The targets are made before the failure is armed, so it strikes the steps of DrawPixels and
    // not the setup.
    const win::Hdc opaque = sim.gdi.CreateTestDC(3, 2), seeThrough = sim.gdi.CreateTestDC(3, 2);
    sim.journal.Fail(c.step, "");
    EXPECT_EQ(DrawPixels(opaque, 0, 0, SmallPicture(), std::nullopt), c.opaqueDrawn);
    EXPECT_EQ(DrawPixels(seeThrough, 0, 0, SmallPicture(), kWhite), c.seeThroughDrawn);
    EXPECT_EQ(sim.gdi.Pixel(opaque, 0, 0), c.opaqueDrawn ? kRed : sim::kUnpainted);
    EXPECT_EQ(sim.gdi.Pixel(seeThrough, 0, 0), c.seeThroughDrawn ? kRed : sim::kUnpainted);
  }
}

using IconTest = support::SimTest;

TEST_F(IconTest, SeeThroughPixelsAreSetInTheMaskAndBlackInTheColour) {
  // 17 wide, so the mask's second row starts after a padded 16-bit word.
  win::Pixels picture{17, 2, std::vector<win::DWord>(34, kRed)};
  // The positions probe the packing of mask bits: 17 bits take three bytes, padded to four, so (9,
  // 0) lies in the second byte, (16, 0) in the third, and (16, 1) in the third byte of the second
  // row.
  const std::vector<std::pair<int, int>> seeThrough = {{0, 0}, {9, 0}, {16, 0}, {16, 1}};
  for (const auto& [x, y] : seeThrough) picture.data[static_cast<size_t>(y) * 17 + x] = kWhite;
  picture.data[1] = kBlue;

  const win::Handle icon = CreateIconFromPixels(picture, kWhite);
  const sim::GdiObject* o = sim.gdi.GdiObjectOf(icon);
  ASSERT_NE(o, nullptr);
  ASSERT_EQ(o->kind, sim::GdiKind::Icon);
  ASSERT_EQ(o->picture.width, 17);
  ASSERT_EQ(o->mask.height, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 17; ++x) {
      const bool through =
          std::find(seeThrough.begin(), seeThrough.end(), std::make_pair(x, y)) != seeThrough.end();
      EXPECT_EQ(o->mask.At(x, y), through ? 1u : 0u) << x << "," << y;
      // An icon is drawn by ANDing the mask and then XORing the colour. A set mask bit keeps the
      // screen, and black leaves it unchanged; another colour there would invert parts of it.
      EXPECT_EQ(o->picture.At(x, y), through ? 0u : picture.At(x, y)) << x << "," << y;
    }
  sim.gdi.DestroyIcon(icon);

  // Without a transparent colour every pixel is the icon's own, white too.
  const win::Handle opaque = CreateIconFromPixels(picture, std::nullopt);
  // Checked with ASSERT because the lines below dereference the object without looking again.
  ASSERT_NE(sim.gdi.GdiObjectOf(opaque), nullptr);
  for (win::DWord bit : sim.gdi.GdiObjectOf(opaque)->mask.data) EXPECT_EQ(bit, 0u);
  EXPECT_EQ(sim.gdi.GdiObjectOf(opaque)->picture.At(0, 0), kWhite);
  sim.gdi.DestroyIcon(opaque);
}

TEST(IconSteps, AFailedStepMakesNoIconAndLeavesNothingBehind) {
  // These are the screen DC, the colour bitmap, the mask and the icon itself, so each row fails
  // with a different set of objects already made that must be released.
  for (const char* step : {"GetDC", "CreateDIBitmap", "CreateBitmap", "CreateIconIndirect"}) {
    SCOPED_TRACE(step);
    support::ScopedSim sim;  // fails the case when a bitmap or a DC is left
    sim.journal.Fail(step, "");
    EXPECT_EQ(CreateIconFromPixels(SmallPicture(), kWhite), 0u);
  }
  support::ScopedSim sim;
  // Four pixels are needed and one is given, so the answer is 0, the same as for a failed step.
  EXPECT_EQ(CreateIconFromPixels(win::Pixels{2, 2, {kRed}}, kWhite), 0u) << "too few pixels";
}

}  // namespace
