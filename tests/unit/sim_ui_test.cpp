// The user-interface half of the simulated Windows: the parts that the
// component library's host tests stand on.
#include <gtest/gtest.h>

#include "platform/sim/sim_windows.h"
#include "tests/support/sim_test.h"

using namespace win;

namespace {

// Drives a simulated Windows through its API calls and checks what comes back: pixels in device
// contexts, messages reaching window procedures, handle counts and the text of the call journal.
// Tests that need a window's view pass a recording procedure to CreateWindowExA; it stores
// messages in arrival order, and the test then compares the list or counts one kind. Handles,
// queue, windows and journal belong to one simulated system per test, so earlier calls in a test
// shape later results. Recorded creation messages are therefore cleared before a step is measured,
// and objects are deselected before they are deleted.
struct Delivered {
  Hwnd hwnd;
  DWord msg;
  WParam wParam;
  LParam lParam;
};

// A window of the program whose procedure records what reaches it and leaves
// the rest to DefWindowProcA.
struct Recorder {
  // Holds a reference, so the simulated system has to outlive the recorder.
  explicit Recorder(sim::SimWindows& s) : sim(s) {}
  sim::SimWindows& sim;
  std::vector<Delivered> seen;
  // Optional hook that runs after the message is recorded and before the default handling. Any
  // result but -7 becomes the procedure's answer and keeps DefWindowProcA from seeing the message.
  std::function<LResult(Hwnd, DWord, WParam, LParam)> also;
  // The returned procedure captures this recorder by pointer. The recorder must therefore stay in
  // place and alive for as long as a window can still call it.
  WindowProc Proc() {
    return [this](Hwnd h, DWord m, WParam w, LParam l) -> LResult {
      // Recording comes before handling, so a message that triggers others stands ahead of them in
      // the list, and messages answered by the hook are counted too.
      seen.push_back({h, m, w, l});
      if (also) {
        LResult r = also(h, m, w, l);
        if (r != -7) return r;  // -7: not handled here
      }
      return sim.windows.DefWindowProcA(h, m, w, l);
    };
  }
  std::vector<DWord> Messages() const {
    std::vector<DWord> out;
    for (const auto& d : seen) out.push_back(d.msg);
    return out;
  }
  int Count(DWord msg) const {
    int n = 0;
    // The comparison yields 0 or 1, so the sum is the number of matches.
    for (const auto& d : seen) n += d.msg == msg;
    return n;
  }
};

// ---------------------------------------------------------------- raster

using SimRaster = support::SimTest;
using SimGdi = support::SimTest;
using SimWindowsUi = support::SimTest;
using SimMenus = support::SimTest;
using SimShell = support::SimTest;

// Right and bottom edges are exclusive: the fill to 21 covers columns 0 to 20, and the pen draws
// column 22. Columns 21 and 23 stay unpainted, which shows that neither call spills over by a
// pixel.
TEST_F(SimRaster, FillsLinesAndLeavesTheRestUnpainted) {
  Hdc dc = sim.gdi.CreateTestDC(24, 10);
  Handle blue = sim.gdi.CreateSolidBrush(0xFF8080);
  sim.gdi.FillRect(dc, Rect{0, 0, 21, 10}, blue);
  Handle pen = sim.gdi.CreatePen(kPsSolid, 1, 0x808080);
  Handle old = sim.gdi.SelectObject(dc, pen);
  sim.gdi.MoveToEx(dc, 22, 0);
  // The end point (22,10) lies just below the last row. As LineTo leaves its end point out, this
  // paints rows 0 to 9, the full height.
  sim.gdi.LineTo(dc, 22, 10);
  // The pen has to leave the DC first, because DeleteObject refuses an object that is still
  // selected and the count below would not reach 0.
  sim.gdi.SelectObject(dc, old);
  sim.gdi.DeleteObject(pen);
  sim.gdi.DeleteObject(blue);
  for (int y = 0; y < 10; ++y) {
    EXPECT_EQ(sim.gdi.Pixel(dc, 0, y), 0xFF8080u);
    EXPECT_EQ(sim.gdi.Pixel(dc, 20, y), 0xFF8080u);
    EXPECT_EQ(sim.gdi.Pixel(dc, 21, y), sim::kUnpainted) << "row " << y;
    EXPECT_EQ(sim.gdi.Pixel(dc, 22, y), 0x808080u);
    EXPECT_EQ(sim.gdi.Pixel(dc, 23, y), sim::kUnpainted);
  }
  EXPECT_EQ(sim.gdi.OpenGdiObjectCount(), 0);
}

TEST_F(SimRaster, LineToLeavesItsEndPointAndFollowsThePen) {
  Hdc dc = sim.gdi.CreateTestDC(8, 8);
  sim.gdi.MoveToEx(dc, 1, 1);
  sim.gdi.LineTo(dc, 5, 1);  // the default pen is black
  EXPECT_EQ(sim.gdi.Pixel(dc, 1, 1), 0u);
  EXPECT_EQ(sim.gdi.Pixel(dc, 4, 1), 0u);
  EXPECT_EQ(sim.gdi.Pixel(dc, 5, 1), sim::kUnpainted) << "LineTo does not paint its end point";
  // The current position is (5,1), the pixel the first line left out. This line starts there, so
  // it paints (5,1) to (5,3) and again omits its end.
  sim.gdi.LineTo(dc, 5, 4);  // goes on from where the last line ended
  EXPECT_EQ(sim.gdi.Pixel(dc, 5, 1), 0u);
  EXPECT_EQ(sim.gdi.Pixel(dc, 5, 3), 0u);
  EXPECT_EQ(sim.gdi.Pixel(dc, 5, 4), sim::kUnpainted);
  sim.gdi.MoveToEx(dc, 0, 0);
  // A diagonal touches one pixel per row here, (0,0) to (3,3), so (2,2) is painted and its
  // neighbour (2,3) is not.
  sim.gdi.LineTo(dc, 4, 4);
  EXPECT_EQ(sim.gdi.Pixel(dc, 2, 2), 0u);
  EXPECT_EQ(sim.gdi.Pixel(dc, 2, 3), sim::kUnpainted);
}

TEST_F(SimRaster, ClipLimitsFillsLinesAndPicturesAndIsSavedWithTheDc) {
  Hdc dc = sim.gdi.CreateTestDC(10, 10);
  // GDI colours keep red in the low byte, 0x00BBGGRR, so 0x0000FF is red here.
  Handle red = sim.gdi.CreateSolidBrush(0x0000FF);
  const int saved = sim.gdi.SaveDC(dc);
  sim.gdi.IntersectClipRect(dc, Rect{2, 2, 8, 8});
  // Clips only ever shrink by intersection: the larger left and top and the smaller right and
  // bottom win. {2,2,8,8} with {0,0,5,10} gives {2,2,5,8}.
  sim.gdi.IntersectClipRect(dc, Rect{0, 0, 5, 10});
  Rect box;
  EXPECT_EQ(sim.gdi.GetClipBox(dc, &box), kSimpleRegion);
  EXPECT_EQ(sim::RectText(box), "{2,2,5,8}");
  // Asks for the whole raster, but only columns 2 to 4 and rows 2 to 7 lie inside the clip.
  sim.gdi.FillRect(dc, Rect{0, 0, 10, 10}, red);
  EXPECT_EQ(sim.gdi.Pixel(dc, 2, 2), 0x0000FFu);
  EXPECT_EQ(sim.gdi.Pixel(dc, 4, 7), 0x0000FFu);
  EXPECT_EQ(sim.gdi.Pixel(dc, 5, 5), sim::kUnpainted);
  EXPECT_EQ(sim.gdi.Pixel(dc, 1, 5), sim::kUnpainted);
  sim.gdi.MoveToEx(dc, 0, 9);
  // Row 9 lies below the clip's bottom edge of 8, so nothing of this line may show.
  sim.gdi.LineTo(dc, 10, 9);
  EXPECT_EQ(sim.gdi.Pixel(dc, 3, 9), sim::kUnpainted) << "lines are clipped too";

  // A picture of three pixels, white see-through, blitted from a memory DC.
  const DWord dib[] = {0x111111, 0xFFFFFF, 0x222222};
  BitmapInfoHeader info;
  info.biWidth = 3;
  info.biHeight = -1;
  info.biBitCount = 32;
  const Handle bitmap = sim.gdi.CreateDIBitmap(dc, info, kCbmInit, dib, info, kDibRgbColors);
  const Hdc memory = sim.gdi.CreateCompatibleDC(dc);
  const Handle stock = sim.gdi.SelectObject(memory, bitmap);
  // The three pixels land on columns 3, 4 and 5 of row 3. They show the three outcomes in turn:
  // copied, skipped as the transparent colour, and cut off at the clip's right edge. The copied
  // pixel is a grey, so its value is the same in DIB and GDI byte order.
  sim.gdi.GdiTransparentBlt(dc, 3, 3, 3, 1, memory, 0, 0, 3, 1, 0xFFFFFF);
  // Putting the DC's own bitmap back releases the picture, which could not be deleted while
  // selected.
  sim.gdi.SelectObject(memory, stock);
  sim.gdi.DeleteDC(memory);
  sim.gdi.DeleteObject(bitmap);
  EXPECT_EQ(sim.gdi.Pixel(dc, 3, 3), 0x111111u);
  EXPECT_EQ(sim.gdi.Pixel(dc, 4, 3), 0x0000FFu) << "the transparent colour leaves what was there";
  EXPECT_EQ(sim.gdi.Pixel(dc, 5, 3), sim::kUnpainted) << "outside the clip";

  EXPECT_TRUE(sim.gdi.RestoreDC(dc, saved));
  // (9,9) was outside the narrowed clip, so it can only be painted if RestoreDC brought the old
  // one back.
  sim.gdi.FillRect(dc, Rect{9, 9, 10, 10}, red);
  EXPECT_EQ(sim.gdi.Pixel(dc, 9, 9), 0x0000FFu) << "the clip came back with RestoreDC";
  EXPECT_FALSE(sim.gdi.RestoreDC(dc, -1)) << "nothing left to restore";
  sim.gdi.DeleteObject(red);
}

TEST_F(SimRaster, SystemColourBrushesAndTheClassicScheme) {
  Hdc dc = sim.gdi.CreateTestDC(2, 1);
  // Windows accepts a system colour index plus one in place of a brush handle. The added one keeps
  // index 0 apart from a null handle. No brush is created, so there is none to delete.
  sim.gdi.FillRect(dc, Rect{0, 0, 1, 1}, static_cast<Handle>(kColorBtnShadow + 1));
  EXPECT_EQ(sim.gdi.Pixel(dc, 0, 0), 0x808080u);
  EXPECT_EQ(sim.windows.GetSysColor(kColorBtnFace), 0xC0C0C0u);
  EXPECT_EQ(sim.windows.GetSysColor(kColorBtnHighlight), 0xFFFFFFu);
  EXPECT_EQ(sim.windows.GetSysColor(kColorHighlight), 0x800000u);
  // The scheme is a table that tests may write to; GetSysColor reads the new entry at its next
  // call.
  sim.windows.sysColors[kColorBtnFace] = 0xC8D0D4;
  EXPECT_EQ(sim.windows.GetSysColor(kColorBtnFace), 0xC8D0D4u);
}

TEST_F(SimRaster, TextIsJournaledWithTheFontSelectedAtThatMoment) {
  Hdc dc = sim.gdi.CreateTestDC(24, 100);
  LogFont lf;
  // A negative height asks for a character height, where a positive one would mean the cell
  // height. The escapement below is in tenths of a degree, so 900 is a quarter turn.
  lf.lfHeight = -16;
  lf.lfEscapement = 900;
  lf.lfWeight = kFwBold;
  lf.lfPitchAndFamily = kVariablePitch;
  lf.lfFaceName = "Tahoma";
  Handle rotated = sim.gdi.CreateFontIndirectA(lf);
  EXPECT_EQ(sim.journal.Calls("CreateFontIndirectA").back(),
            "CreateFontIndirectA({height -16, width 0, escapement 900, orientation 0, weight 700, "
            "italic 0, underline 0, strikeout 0, charset 0, outprecision 0, clipprecision 0, "
            "quality 0, pitchandfamily 2, face \"Tahoma\"})");
  Handle old = sim.gdi.SelectObject(dc, rotated);
  Rect clip{0, 0, 24, 100};
  sim.gdi.SetBkMode(dc, kTransparent);
  sim.gdi.ExtTextOutA(dc, 0, 95, kEtoClipped, &clip, "Nimbrel! 2000");
  sim.gdi.SelectObject(dc, old);
  // The font is deleted before the recorded call is examined. The checks on its escapement below
  // therefore need the text call to hold its own copy of the font description, not just the
  // handle.
  EXPECT_TRUE(sim.gdi.DeleteObject(rotated));
  ASSERT_EQ(sim.gdi.TextCalls().size(), 1u);
  const sim::TextCall& t = sim.gdi.TextCalls()[0];
  EXPECT_EQ(t.font, rotated);
  EXPECT_EQ(t.logFont.lfEscapement, 900);
  EXPECT_EQ(t.bkMode, kTransparent);
  // The journal adds the string's length as the last argument: 13 for \"Nimbrel! 2000\", the space
  // included.
  EXPECT_EQ(sim.journal.Calls("ExtTextOutA")[0],
            "ExtTextOutA(" + sim::Hex(dc) + ", 0, 95, 0x4, {0,0,24,100}, \"Nimbrel! 2000\", 13)");
  // Text leaves no pixels in the raster, so tests check wording and font through the recorded
  // calls instead.
  for (int y = 0; y < 100; ++y) ASSERT_EQ(sim.gdi.Pixel(dc, 5, y), sim::kUnpainted);

  Size size;
  LogFont small;
  small.lfHeight = -11;
  const Handle smallFont = sim.gdi.CreateFontIndirectA(small);
  sim.gdi.SelectObject(dc, smallFont);
  sim.gdi.GetTextExtentPoint32A(dc, "Close", &size);
  // Widths are a fixed amount per character: five characters make 35, so 7 each at this font
  // height of 11.
  EXPECT_EQ(size.cx, 35);
  EXPECT_EQ(size.cy, 11);
  Rect r{0, 0, 50, 0};
  // A width of 50 holds seven characters of 7 pixels. \"one two\" fills the first line with 49 and
  // \"three\" wraps, so two lines of 11 give the height 22. With kDtCalcRect the rectangle shrinks
  // to the widest line and grows to that height.
  EXPECT_EQ(sim.gdi.DrawTextA(dc, "one two three", &r, kDtWordBreak | kDtCalcRect), 22);
  EXPECT_EQ(sim::RectText(r), "{0,0,49,22}") << "two lines of at most 7 characters";
  sim.gdi.SelectObject(dc, old);
  sim.gdi.DeleteObject(smallFont);
}

// ---------------------------------------------------------------- GDI objects

TEST_F(SimGdi, ObjectsAreCountedUntilDeletedAndASelectedOneIsNotDeleted) {
  Hdc dc = sim.gdi.CreateTestDC(4, 4);
  Handle brush = sim.gdi.CreateSolidBrush(0x123456);
  Handle font = sim.gdi.CreateFontIndirectA(LogFont{});
  Handle pen = sim.gdi.CreatePen(kPsSolid, 1, 0);
  // Two bytes for a single pixel, because monochrome rows are padded to 16 bits.
  const std::uint8_t maskBits[2] = {};
  const Handle mask = sim.gdi.CreateBitmap(1, 1, 1, 1, maskBits);
  const Handle colour = sim.gdi.CreateBitmap(1, 1, 1, 32, nullptr);
  IconInfo iconInfo;
  iconInfo.hbmMask = mask;
  iconInfo.hbmColor = colour;
  Handle icon = sim.gdi.CreateIconIndirect(iconInfo);
  // The icon keeps its own copies of both bitmaps, so the caller still owns these two and has to
  // delete them.
  sim.gdi.DeleteObject(mask);
  sim.gdi.DeleteObject(colour);
  // The four are brush, font, pen and icon. The two source bitmaps are gone, and the icon counts
  // as one object.
  EXPECT_EQ(sim.gdi.OpenGdiObjectCount(), 4);
  EXPECT_EQ(sim.gdi.OpenGdiObjectCount(sim::GdiKind::Brush), 1);
  Handle oldFont = sim.gdi.SelectObject(dc, font);
  EXPECT_FALSE(sim.gdi.DeleteObject(font)) << "still selected";
  EXPECT_EQ(sim.gdi.OpenGdiObjectCount(sim::GdiKind::Font), 1);
  sim.gdi.SelectObject(dc, oldFont);
  EXPECT_TRUE(sim.gdi.DeleteObject(font));
  EXPECT_TRUE(sim.gdi.DeleteObject(brush));
  EXPECT_FALSE(sim.gdi.DeleteObject(brush)) << "deleting twice fails";
  EXPECT_FALSE(sim.gdi.DeleteObject(icon)) << "icons go with DestroyIcon";
  EXPECT_TRUE(sim.gdi.DestroyIcon(icon));
  EXPECT_TRUE(sim.gdi.DeleteObject(pen));
  EXPECT_EQ(sim.gdi.OpenGdiObjectCount(), 0);
}

// Selecting a bitmap ties it to one memory DC until another bitmap takes its place. Each refused
// call here must also leave the state as it was, which the later counts and successful deletes
// confirm.
TEST_F(SimGdi, ABitmapLivesInOneMemoryDcAtATimeAndIsNotDeletedThere) {
  const Hdc screen = sim.gdi.GetDC(0);
  const Hdc a = sim.gdi.CreateCompatibleDC(screen), b = sim.gdi.CreateCompatibleDC(0);
  const Handle bitmap = sim.gdi.CreateBitmap(2, 1, 1, 32, nullptr);
  EXPECT_EQ(sim.gdi.SelectObject(screen, bitmap), 0u) << "only a memory DC takes a bitmap";
  // The handle returned is the bitmap the DC was born with. It is kept because selecting it again
  // is how the test frees its own bitmap.
  const Handle first = sim.gdi.SelectObject(a, bitmap);
  EXPECT_NE(first, 0u) << "a new memory DC's own bitmap";
  EXPECT_EQ(sim.gdi.SelectObject(b, bitmap), 0u) << "one DC at a time";
  EXPECT_FALSE(sim.gdi.DeleteObject(bitmap)) << "still selected";
  EXPECT_FALSE(sim.gdi.DeleteDC(screen)) << "a GetDC DC goes back with ReleaseDC";
  EXPECT_EQ(sim.gdi.ReleaseDC(0, a), 0) << "a memory DC with DeleteDC";
  // Still two: the refused ReleaseDC above did not close the memory DC.
  EXPECT_EQ(sim.gdi.OpenMemoryDcCount(), 2);
  EXPECT_EQ(sim.gdi.SelectObject(a, first), bitmap);
  EXPECT_TRUE(sim.gdi.DeleteObject(bitmap));
  EXPECT_TRUE(sim.gdi.DeleteDC(a));
  EXPECT_TRUE(sim.gdi.DeleteDC(b));
  EXPECT_FALSE(sim.gdi.DeleteDC(a)) << "deleting twice fails";
  sim.gdi.ReleaseDC(0, screen);
  EXPECT_EQ(sim.gdi.OpenMemoryDcCount(), 0);
}

TEST_F(SimGdi, BitmapsReadDibWordsAndMonochromeBitsLaidOutAsOnWindows) {
  // Reads the raster directly, as GDI colours with the top row first, whatever order the source
  // data used.
  auto pixels = [&](Handle bitmap) { return sim.gdi.GdiObjectOf(bitmap)->raster->px; };
  // A DIB's words are 0x00RRGGBB; a positive height lists the bottom row first.
  const DWord dib[] = {0x0000FF, 0xFF0000, 0x00FF00, 0xFFFFFF};  // blue, red; green, white
  BitmapInfoHeader info;
  info.biWidth = 2;
  info.biHeight = 2;
  info.biBitCount = 32;
  const Hdc dc = sim.gdi.CreateTestDC(2, 2);
  const Handle bottomUp = sim.gdi.CreateDIBitmap(dc, info, kCbmInit, dib, info, kDibRgbColors);
  // Two changes show at once. The rows swap, so green and white come first, and each word turns
  // from 0x00RRGGBB to 0x00BBGGRR, so the blue word 0x0000FF reads back as 0xFF0000.
  EXPECT_EQ(pixels(bottomUp), (std::vector<DWord>{0x00FF00, 0xFFFFFF, 0xFF0000, 0x0000FF}));
  EXPECT_EQ(sim.gdi.GdiObjectOf(bottomUp)->bitsPerPixel, 32);
  // For a memory DC that holds no bitmap of its own yet, Windows makes a
  // monochrome one: only white stays white.
  const Hdc memory = sim.gdi.CreateCompatibleDC(dc);
  const Handle mono = sim.gdi.CreateDIBitmap(memory, info, kCbmInit, dib, info, kDibRgbColors);
  EXPECT_EQ(sim.gdi.GdiObjectOf(mono)->bitsPerPixel, 1);
  // White was the second word of the last source row, which is the top row, so it ends up at index
  // 1. The other three colours all turn black.
  EXPECT_EQ(pixels(mono), (std::vector<DWord>{0, 0xFFFFFF, 0, 0}));
  // Monochrome rows are padded to 16 bits, the first pixel in the top bit.
  const std::uint8_t bits[] = {0x80, 0x40, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00};
  // Seventeen pixels need three bytes, padded to four, so the eight bytes make two rows.
  const Handle mask = sim.gdi.CreateBitmap(17, 2, 1, 1, bits);
  const std::vector<DWord> maskPixels = pixels(mask);
  // Index 0 is the top bit of byte 0, and index 9 is the second bit of byte 1 (0x40). The second
  // row starts at index 17 and byte 4; the top bit of byte 6 is its pixel 16, hence index 33.
  for (int i = 0; i < 34; ++i)
    EXPECT_EQ(maskPixels[static_cast<size_t>(i)], i == 0 || i == 9 || i == 33 ? 0xFFFFFFu : 0u)
        << i;
  for (Handle h : {bottomUp, mono, mask}) sim.gdi.DeleteObject(h);
  sim.gdi.DeleteDC(memory);
}

// ---------------------------------------------------------------- windows and queue

TEST_F(SimWindowsUi, CreatedWindowsJoinTheTreeAndTheirProcedureGetsTheMessages) {
  Recorder rec{sim};
  Hwnd app =
      sim.windows.CreateWindowExA(kWsExToolWindow, "TApplication", "Nimbrel! 2000",
                                  kWsPopup | kWsCaption | kWsVisible, 10, 20, 0, 0, 0, rec.Proc());
  ASSERT_NE(app, 0u);
  EXPECT_EQ(sim.windows.FindWindowA("TApplication", "Nimbrel! 2000"), app);
  EXPECT_TRUE(sim.windows.IsWindowVisible(app));
  // These three arrive before CreateWindowExA returns. The show message is there because the style
  // includes kWsVisible.
  EXPECT_EQ(rec.Messages(), (std::vector<DWord>{kWmCreate, kWmSize, kWmShowWindow}));
  EXPECT_EQ(sim.windows.SendMessageA(app, kWmQueryEndSession, 0, 0), 1) << "DefWindowProcA allows";

  Recorder form{sim};
  // Passing app here makes it the owner of this window, which is why closing app further down also
  // destroys the form.
  Hwnd f = sim.windows.CreateWindowExA(0, "TForm1", "Nimbrel! 2000", kWsOverlappedWindow, 254, 155,
                                       241, 332, app, form.Proc());
  EXPECT_FALSE(sim.windows.IsWindowVisible(f));
  Rect client;
  sim.windows.GetClientRect(f, &client);
  // The client area is 241 - 2 * 4 = 233 wide and 332 - 2 * 4 - 19 = 305 high.
  EXPECT_EQ(sim::RectText(client), "{0,0,233,305}") << "a sizeable border of 4 and a caption of 19";
  Rect adjusted{0, 0, 233, 305};
  sim.windows.AdjustWindowRectEx(&adjusted, kWsOverlappedWindow, false, 0);
  // The inverse of the sum above: the border moves each side out by 4, and the top moves a further
  // 19 for the caption, to -23.
  EXPECT_EQ(sim::RectText(adjusted), "{-4,-23,237,309}");

  sim.windows.SetWindowTextA(f, "About");
  EXPECT_EQ(sim.windows.WindowOf(f).title, "About");

  // The new procedure captures the variable that receives the old one. That works because the
  // assignment is finished before a message arrives. Everything but kWmUser is passed on, so the
  // recorder goes on seeing messages and can count the kWmDestroy below.
  WindowProc before =
      sim.windows.SetWindowLongPtrA(app, kGwlpWndProc, [&](Hwnd h, DWord m, WParam w, LParam l) {
        return m == kWmUser ? LResult{42} : before(h, m, w, l);
      });
  EXPECT_EQ(sim.windows.SendMessageA(app, kWmUser, 0, 0), 42);

  sim.windows.SendMessageA(app, kWmClose, 0, 0);  // DefWindowProcA destroys
  EXPECT_FALSE(sim.windows.HasWindow(app));
  EXPECT_FALSE(sim.windows.HasWindow(f)) << "owned windows go first";
  EXPECT_EQ(form.Count(kWmDestroy), 1);
  EXPECT_EQ(rec.Count(kWmDestroy), 1);
}

TEST_F(SimWindowsUi, TheQueueRunsPostedMessagesThenQuitThenPaint) {
  Recorder rec{sim};
  Hwnd w = sim.windows.CreateWindowExA(0, "W", "", kWsPopup, 0, 0, 50, 20, 0, rec.Proc());
  sim.windows.PostMessageA(w, kWmUser, 1, 0);
  sim.windows.PostMessageA(w, kWmUser, 2, 0);
  sim.windows.ShowWindow(w, kSwShow);  // owes a WM_PAINT
  sim.windows.PostQuitMessage(3);
  sim.windows.PostMessageA(w, kWmUser, 4, 0);  // posted after the quit, still first
  // Drops the messages from creating and showing the window, so that the count after the loop
  // covers only what the loop dispatched.
  rec.seen.clear();

  Msg m;
  std::vector<WParam> users;
  // GetMessageA returns false for WM_QUIT but still fills in the message, so the exit code 3 can
  // be read from wParam after the loop.
  while (sim.windows.GetMessageA(&m)) {
    sim.windows.DispatchMessageA(m);
    if (m.message == kWmUser) users.push_back(m.wParam);
  }
  EXPECT_EQ(m.message, kWmQuit);
  EXPECT_EQ(m.wParam, 3u);
  EXPECT_EQ(users, (std::vector<WParam>{1, 2, 4}));
  EXPECT_EQ(rec.Count(kWmPaint), 0) << "WM_QUIT came before the paint";

  EXPECT_TRUE(sim.windows.PeekMessageA(&m));
  EXPECT_EQ(m.message, kWmPaint);
  // The paint message was taken but never dispatched, and still it is not offered again: handing
  // it out settles the debt.
  EXPECT_FALSE(sim.windows.PeekMessageA(&m)) << "one WM_PAINT per invalidation";
  // Real Windows would block here until a message came. The simulation returns false instead, so a
  // message loop in a test comes to an end.
  EXPECT_FALSE(sim.windows.GetMessageA(&m)) << "an idle queue ends the loop";

  sim.windows.PostQuitMessage(0);
  EXPECT_TRUE(sim.windows.PeekMessageA(&m)) << "PeekMessage hands out WM_QUIT";
  EXPECT_EQ(m.message, kWmQuit);

  sim.windows.PostMessageA(w, kWmUser, 9, 0);
  auto posted = sim.windows.TakePosted();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].wParam, 9u);
  EXPECT_EQ(sim.windows.PumpMessages(), 0);
}

TEST_F(SimWindowsUi, PaintingGoesToTheWindowsRasterInsideTheUpdateRect) {
  Recorder rec{sim};
  Rect painted{};
  // Takes over only the paint message. The rest returns -7 and gets the default handling,
  // including the background erase that is counted below.
  rec.also = [&](Hwnd h, DWord m, WParam, LParam) -> LResult {
    if (m != kWmPaint) return -7;
    Hdc dc = sim.gdi.BeginPaint(h, &painted);
    EXPECT_EQ(sim.gdi.WindowFromDC(dc), h);
    Handle b = sim.gdi.CreateSolidBrush(0x00FF00);
    // Deliberately larger than the window and the update rectangle, so that what ends up painted
    // is decided by the clip of the paint DC alone.
    sim.gdi.FillRect(dc, Rect{0, 0, 100, 100}, b);
    sim.gdi.DeleteObject(b);
    sim.gdi.EndPaint(h);
    return 0;
  };
  Hwnd w =
      sim.windows.CreateWindowExA(0, "W", "", kWsPopup | kWsVisible, 0, 0, 10, 10, 0, rec.Proc());
  EXPECT_EQ(rec.Count(kWmEraseBkgnd), 0);
  sim.windows.PumpMessages();
  EXPECT_EQ(rec.Count(kWmEraseBkgnd), 1) << "a newly shown window is erased first";
  EXPECT_EQ(sim::RectText(painted), "{0,0,10,10}");
  EXPECT_EQ(sim.gdi.WindowPicture(w).At(9, 9), 0x00FF00u);

  Rect part{2, 2, 4, 4};
  Hdc dc = sim.gdi.GetDC(w);
  Handle black = sim.gdi.CreateSolidBrush(0);
  // A DC from GetDC is not bound to an update rectangle, so this blackens the whole window. The
  // next paint can then be told apart from what was there before.
  sim.gdi.FillRect(dc, Rect{0, 0, 10, 10}, black);
  sim.gdi.DeleteObject(black);
  EXPECT_EQ(sim.gdi.OpenDcCount(), 1);
  sim.gdi.ReleaseDC(w, dc);
  EXPECT_EQ(sim.gdi.OpenDcCount(), 0);
  // Only this part is owed a repaint. The green fill reaches pixels 2 and 3 in each direction, and
  // (4,4), on the exclusive edge, stays black.
  sim.windows.InvalidateRect(w, &part, false);
  sim.windows.PumpMessages();
  EXPECT_EQ(sim::RectText(painted), "{2,2,4,4}");
  EXPECT_EQ(sim.gdi.WindowPicture(w).At(2, 2), 0x00FF00u);
  EXPECT_EQ(sim.gdi.WindowPicture(w).At(4, 4), 0u) << "outside the update rectangle";
  EXPECT_EQ(sim.gdi.OpenGdiObjectCount(), 0);
}

TEST_F(SimWindowsUi, MinimiseRestoreAndMaximiseKeepThePlacement) {
  Recorder rec{sim};
  Hwnd w = sim.windows.CreateWindowExA(0, "TForm1", "", kWsOverlappedWindow, 254, 155, 241, 332, 0,
                                       rec.Proc());
  WindowPlacement p;
  ASSERT_TRUE(sim.windows.GetWindowPlacement(w, &p));
  EXPECT_EQ(p.showCmd, static_cast<DWord>(kSwShowNormal)) << "hidden reads as normal";
  // Placement stores edges, not sizes: 254 + 241 = 495 and 155 + 332 = 487.
  EXPECT_EQ(sim::RectText(p.rcNormalPosition), "{254,155,495,487}");
  EXPECT_EQ(p.ptMinPosition.x, -1);

  // Maximising first matters: minimising has to remember this state, which shows as
  // kWpfRestoreToMaximized and decides where the restore leads.
  sim.windows.ShowWindow(w, kSwMaximize);
  rec.seen.clear();
  sim.windows.SendMessageA(w, kWmSysCommand, kScMinimize, 0);
  EXPECT_TRUE(sim.windows.IsIconic(w));
  EXPECT_TRUE(sim.windows.IsWindowVisible(w));
  ASSERT_EQ(rec.Count(kWmSize), 1);
  for (const auto& d : rec.seen) {
    if (d.msg == kWmSize) {
      EXPECT_EQ(d.wParam, kSizeMinimized);
    }
  }
  sim.windows.GetWindowPlacement(w, &p);
  EXPECT_EQ(p.showCmd, static_cast<DWord>(kSwShowMinimized));
  EXPECT_EQ(p.flags, kWpfRestoreToMaximized);
  EXPECT_EQ(sim::RectText(p.rcNormalPosition), "{254,155,495,487}");
  Rect r;
  sim.windows.GetWindowRect(w, &r);
  // A minimised window is parked far off screen, while its normal rectangle in the placement stays
  // untouched.
  EXPECT_EQ(r.left, -32000);

  sim.windows.SendMessageA(w, kWmSysCommand, kScRestore, 0);
  EXPECT_FALSE(sim.windows.IsIconic(w));
  sim.windows.GetWindowPlacement(w, &p);
  EXPECT_EQ(p.showCmd, static_cast<DWord>(kSwShowMaximized)) << "restored to maximised";
  // A second restore, now from the maximised state, leads back to the normal rectangle.
  sim.windows.ShowWindow(w, kSwRestore);
  sim.windows.GetWindowRect(w, &r);
  EXPECT_EQ(sim::RectText(r), "{254,155,495,487}");

  WindowPlacement q = p;
  // The placement read above says maximised, so the command is replaced. The new normal rectangle
  // is stored although the window is hidden.
  q.showCmd = kSwHide;
  q.rcNormalPosition = Rect{10, 20, 300, 400};
  q.ptMaxPosition = Point{-4, -4};
  ASSERT_TRUE(sim.windows.SetWindowPlacement(w, q));
  EXPECT_FALSE(sim.windows.IsWindowVisible(w));
  sim.windows.GetWindowPlacement(w, &p);
  EXPECT_EQ(sim::RectText(p.rcNormalPosition), "{10,20,300,400}");
  EXPECT_EQ(p.ptMaxPosition.x, -4);
  sim.windows.GetClientRect(w, &r);
  // The new window is 290 by 380. Less the borders of 8 and the caption of 19, that leaves 282 by
  // 353.
  EXPECT_EQ(sim::RectText(r), "{0,0,282,353}");

  sim.windows.MoveWindow(w, 0, 0, 100, 100, true);
  sim.windows.GetWindowPlacement(w, &p);
  EXPECT_EQ(sim::RectText(p.rcNormalPosition), "{0,0,100,100}");
}

// ---------------------------------------------------------------- menus

TEST_F(SimMenus, TrackingMeasuresThenDrawsEveryOwnerDrawnItem) {
  Recorder rec{sim};
  std::vector<sim::MenuPaint> fromProc;
  Hwnd windowOfDc = 0;
  Rect clientOfMenu{};
  Rect clipOfMenu{};
  rec.also = [&](Hwnd, DWord m, WParam, LParam l) -> LResult {
    if (m == kWmMeasureItem) {
      // The message carries a pointer in its lParam, and the owner answers by writing the size
      // into the sender's structure.
      auto* mi = reinterpret_cast<MeasureItem*>(l);
      mi->itemWidth = 100;
      mi->itemHeight = mi->itemData == 2 ? 9 : 20;
      return 1;
    }
    if (m == kWmDrawItem) {
      auto* di = reinterpret_cast<DrawItem*>(l);
      // The menu's window exists only while the menu is tracked, so its handle, client area and
      // clip are noted here for checking afterwards.
      windowOfDc = sim.gdi.WindowFromDC(di->hDC);
      sim.windows.GetClientRect(windowOfDc, &clientOfMenu);
      sim.gdi.GetClipBox(di->hDC, &clipOfMenu);
      // Multiplying by the item data gives each item its own colour, 0x010000 for item 1 up to
      // 0x050000 for item 5, so a pixel tells which item painted it.
      Handle b = sim.gdi.CreateSolidBrush(static_cast<DWord>(0x010000 * di->itemData));
      sim.gdi.FillRect(di->hDC, di->rcItem, b);
      sim.gdi.DeleteObject(b);
      return 1;
    }
    return -7;
  };
  Hwnd owner =
      sim.windows.CreateWindowExA(0, "TPopupList", "", kWsPopup, 0, 0, 0, 0, 0, rec.Proc());
  Handle sub = sim.menus.CreatePopupMenu();
  sim.menus.AppendMenuA(sub, kMfOwnerDraw, 21, 5, "Log off");
  Handle menu = sim.menus.CreatePopupMenu();
  sim.menus.AppendMenuA(menu, kMfOwnerDraw | kMfChecked, 11, 1, "Show arrows");
  sim.menus.AppendMenuA(menu, kMfOwnerDraw | kMfSeparator, 0, 2, "-");
  // For a popup item the id argument is the handle of the sub-menu, and from then on the sub-menu
  // belongs to this menu.
  sim.menus.AppendMenuA(menu, kMfOwnerDraw | kMfPopup, sub, 3, "Power manager");
  sim.menus.AppendMenuA(menu, kMfString, 12, 4, "Plain");
  // The caption sits in the sub-menu, so the lookup has to descend into it.
  EXPECT_EQ(sim.menus.MenuCommand(menu, "Log off"), std::optional<std::uint64_t>(21));
  rec.seen.clear();

  sim.menus.trackPopupMenuAnswer = 11;
  EXPECT_EQ(sim.menus.TrackPopupMenu(menu, kTpmRightButton, 1000, 700, owner), 11);
  // Three measures and three draws for four items: the plain string item asks its owner nothing.
  // All sizes are known before the first item is drawn.
  EXPECT_EQ(rec.Messages(),
            (std::vector<DWord>{kWmInitMenuPopup, kWmMeasureItem, kWmMeasureItem, kWmMeasureItem,
                                kWmDrawItem, kWmDrawItem, kWmDrawItem}));
  const auto& paint = sim.menus.MenuPaints().back();
  ASSERT_EQ(paint.itemRects.size(), 4u);
  // Items stack inside a border of 3, each 14 wider than the measured 100. Heights of 20, 9, 20
  // and 19 put the edges at 3, 23, 32, 52 and 71, and the lower border brings the menu to 74.
  EXPECT_EQ(sim::RectText(paint.itemRects[0]), "{3,3,117,23}");
  EXPECT_EQ(sim::RectText(paint.itemRects[1]), "{3,23,117,32}");
  EXPECT_EQ(sim::RectText(paint.itemRects[2]), "{3,32,117,52}");
  EXPECT_EQ(sim::RectText(paint.itemRects[3]), "{3,52,117,71}");
  EXPECT_EQ(windowOfDc, paint.window);
  EXPECT_EQ(sim::RectText(clientOfMenu), "{0,0,120,74}") << "the whole menu";
  EXPECT_EQ(sim::RectText(clipOfMenu), "{0,0,120,74}") << "the whole menu";
  EXPECT_FALSE(sim.windows.HasWindow(paint.window)) << "the menu window closed with the tracking";
  EXPECT_EQ(sim.gdi.Pixel(paint.dc, 3, 3), 0x010000u);
  EXPECT_EQ(sim.gdi.Pixel(paint.dc, 102, 22), 0x010000u);
  EXPECT_EQ(sim.gdi.Pixel(paint.dc, 3, 31), 0x020000u);
  EXPECT_EQ(sim.gdi.Pixel(paint.dc, 3, 40), 0x030000u);
  EXPECT_EQ(sim.gdi.Pixel(paint.dc, 3, 60), sim::kUnpainted) << "a plain item is Windows' own";
  EXPECT_EQ(sim.gdi.Pixel(paint.dc, 0, 0), sim::kUnpainted) << "the border";

  // The sub-menu opens while tracking, as Windows does it.
  rec.seen.clear();
  sim.menus.onTrackPopupMenu = [&](Handle m, Hwnd o) {
    // Position 2 counts from zero, so this opens the sub-menu of \"Power manager\" while the outer
    // call is still running.
    fromProc.push_back(sim.menus.ShowSubMenu(o, m, 2));
    return -2;  // what Wine answers after a sub-menu was left with Escape
  };
  // The hook's answer is returned here, not the 11 that is still set from the first call.
  EXPECT_EQ(sim.menus.TrackPopupMenu(menu, 0, 0, 0, owner), -2);
  ASSERT_EQ(fromProc.size(), 1u);
  EXPECT_EQ(fromProc[0].menu, sub);
  ASSERT_EQ(rec.Count(kWmInitMenuPopup), 2);
  EXPECT_EQ(rec.seen.back().msg, kWmDrawItem);
  EXPECT_EQ(sim.gdi.Pixel(fromProc[0].dc, 3, 3), 0x050000u);

  EXPECT_EQ(sim.menus.OpenMenuCount(), 2);
  EXPECT_TRUE(sim.menus.DestroyMenu(menu));
  EXPECT_EQ(sim.menus.OpenMenuCount(), 0) << "sub-menus go with their menu";
  EXPECT_EQ(sim.gdi.OpenGdiObjectCount(), 0);
}

TEST_F(SimMenus, DrawItemCarriesStateAndItemData) {
  std::vector<DrawItem> drawn;
  // The draw structure is copied because its pointer is only good while the message is being
  // handled.
  Hwnd owner = sim.windows.CreateWindowExA(0, "W", "", kWsPopup, 0, 0, 0, 0, 0,
                                           [&](Hwnd h, DWord m, WParam w, LParam l) -> LResult {
                                             if (m == kWmMeasureItem)
                                               reinterpret_cast<MeasureItem*>(l)->itemHeight = 10;
                                             if (m == kWmDrawItem)
                                               drawn.push_back(*reinterpret_cast<DrawItem*>(l));
                                             return sim.windows.DefWindowProcA(h, m, w, l);
                                           });
  Handle menu = sim.menus.CreatePopupMenu();
  sim.menus.AppendMenuA(menu, kMfOwnerDraw | kMfChecked, 7, 0xABC, "");
  sim.menus.AppendMenuA(menu, kMfOwnerDraw | kMfGrayed, 8, 0xDEF, "");
  sim.menus.TrackPopupMenu(menu, 0, 0, 0, owner);
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].ctlType, kOdtMenu);
  EXPECT_EQ(drawn[0].itemID, 7u);
  EXPECT_EQ(drawn[0].itemAction, kOdaDrawEntire);
  EXPECT_EQ(drawn[0].itemState, kOdsChecked);
  EXPECT_EQ(drawn[0].itemData, 0xABCu);
  // For menus this field holds the menu handle, not a window.
  EXPECT_EQ(drawn[0].hwndItem, menu);
  EXPECT_EQ(drawn[1].itemState, kOdsGrayed);
  EXPECT_EQ(drawn[0].hDC, drawn[1].hDC) << "one DC for the whole menu";
  sim.menus.DestroyMenu(menu);
}

// ---------------------------------------------------------------- tray, colour dialog

TEST_F(SimShell, TrayIconsAreAddedModifiedAndDeletedOnce) {
  NotifyIconData d;
  d.hwnd = 0x1234;
  d.uID = 1;
  d.uFlags = kNifMessage | kNifIcon | kNifTip;
  d.uCallbackMessage = kWmUser + 1;
  d.hIcon = 0x77;
  EXPECT_TRUE(sim.menus.Shell_NotifyIconA(kNimAdd, d));
  EXPECT_EQ(sim.journal.Calls("Shell_NotifyIconA")[0],
            "Shell_NotifyIconA(NIM_ADD, {hwnd 0x1234, uID 1, uFlags 0x7, uCallbackMessage "
            "0x401, hIcon 0x77, szTip \"\"})");
  EXPECT_FALSE(sim.menus.Shell_NotifyIconA(kNimAdd, d)) << "an id is added once";
  // The icon handle is cleared but its flag is not set, so the modify must leave the stored icon
  // at 0x77.
  NotifyIconData tip = d;
  tip.uFlags = kNifTip;
  tip.szTip = "Nimbrel!";
  tip.hIcon = 0;
  EXPECT_TRUE(sim.menus.Shell_NotifyIconA(kNimModify, tip));
  ASSERT_EQ(sim.menus.TrayIcons().size(), 1u);
  EXPECT_EQ(sim.menus.TrayIcons()[0].szTip, "Nimbrel!");
  EXPECT_EQ(sim.menus.TrayIcons()[0].hIcon, 0x77u) << "only the flagged fields change";
  // The tip in d is no longer the stored one, yet the delete succeeds, so the match does not
  // depend on it.
  EXPECT_TRUE(sim.menus.Shell_NotifyIconA(kNimDelete, d));
  EXPECT_FALSE(sim.menus.Shell_NotifyIconA(kNimDelete, d));
  EXPECT_TRUE(sim.menus.TrayIcons().empty());
}

TEST_F(SimShell, ColourDialogAnswersFromItsKnob) {
  struct Case {
    std::optional<DWord> answer;
    bool accepted;
    DWord colour;
  } cases[] = {{std::nullopt, false, 0x123456}, {0x00FF00, true, 0x00FF00}};
  for (const auto& c : cases) {
    sim::SimWindows world;  // a fresh dialog each time
    world.menus.chooseColorAnswer = c.answer;
    DWord colour = 0x123456;
    DWord custom[16] = {};
    EXPECT_EQ(world.menus.ChooseColorA(0x10, kCcRgbInit, &colour, custom), c.accepted);
    EXPECT_EQ(colour, c.colour);
    // The journal shows the colour passed in, so both cases log 0x123456, even when the answer
    // then overwrites it.
    EXPECT_EQ(world.journal.Calls("ChooseColorA")[0], "ChooseColorA(0x10, 0x1, 0x123456)");
    support::ExpectNothingLeft(world);
  }
}

}  // namespace
