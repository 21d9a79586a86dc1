// TNewDesktop's icon label colours: the list-view messages, the redraw or the
// Active Desktop broadcast, and the four properties that only store.
#include <gtest/gtest.h>

#include "desktop/NewDesktop.h"
#include "platform/sim/sim_windows.h"
#include "tests/support/sim_test.h"

using namespace win;
using sim::SimWindows;

namespace {

// Runs ApplyIconColors against a simulated Windows and compares the journalled calls, as text and
// in order, with the ones expected. One test walks a table of cases, each in a fresh world; the
// other two use the fixture's own sim to repeat an identical call and to set properties. The
// journal is cleared after TNewDesktop is built, so that only the calls under test are counted.
class IconColorsTest : public support::SimTest {
 protected:
};

// The result is compared as a string, so spacing and hex form must match the journal's exactly.
std::string Msg(Hwnd h, DWord msg, std::uint64_t w, std::uint64_t l) {
  return "SendMessageA(" + sim::Hex(h) + ", " + sim::Hex(msg) + ", " + sim::Hex(w) + ", " +
         sim::Hex(l) + ")";
}

const char kBroadcast[] = "SendMessageTimeoutA(0xFFFF, 0x1A, 0x2A, 0x0, 0x2, 1000)";

struct ColorCase {
  const char* name;
  // 0 differs from -1: the shell and its list view exist but hold no items, so messages go to a
  // real handle.
  int icons;  // -1: no desktop list view at all
  vcl::TColor text, back;
  bool transparent, activeDesktop;
  DWord sentBack;           // what LVM_SETTEXTBKCOLOR carries
  // The item count minus one, so 3 icons give 2 and none give -1. Not compared in the
  // activeDesktop rows.
  std::int64_t redrawLast;  // last item of LVM_REDRAWITEMS
};

const ColorCase kColorCases[] = {
    {"transparent ignores the back colour", 3, 0x0000FF00, 0x00123456, true, false, 0xFFFFFFFF, 2},
    {"opaque sends the back colour", 3, 0x0000FF00, 0x00123456, false, false, 0x00123456, 2},
    {"system colours travel unchanged", 1, vcl::clWindowText, vcl::clBtnFace, false, false,
     0x8000000F, 0},
    {"empty list view redraws 0 to -1", 0, vcl::clWhite, vcl::clBlack, true, false, 0xFFFFFFFF, -1},
    {"active desktop broadcasts instead of redrawing", 3, 0x00ABCDEF, 0x00010203, false, true,
     0x00010203, 0},
    {"active desktop and transparent", 3, vcl::clWhite, 0x00010203, true, true, 0xFFFFFFFF, 0},
    {"no list view: messages go to window 0", -1, 0x00112233, 0, true, false, 0xFFFFFFFF, -1},
};

TEST_F(IconColorsTest, EachPathSendsExactlyItsMessages) {
  for (const auto& c : kColorCases) {
    SCOPED_TRACE(c.name);
    // A new world for each row keeps one row's list view from being found by the row that must
    // have none.
    support::ScopedSim world;
    Hwnd list = 0;
    if (c.icons >= 0) list = world.windows.AddClassicShell(c.icons).listView;
    TNewDesktop md(nullptr);
    ASSERT_EQ(md.WindowHandles().iconList, list);
    world.journal.Clear();

    md.ApplyIconColors(c.text, c.back, c.transparent, c.activeDesktop);

    // The order counts: back colour first, then text colour.
    std::vector<std::string> expected = {
        Msg(list, 0x1026, 0, c.sentBack),
        Msg(list, 0x1024, 0, static_cast<DWord>(c.text)),
    };
    if (c.activeDesktop) {
      expected.push_back(kBroadcast);
    } else {
      expected.push_back(Msg(list, 0x1004, 0, 0));
      // The signed value is widened, so -1 becomes sixteen F digits, while the colours stay 32
      // bits wide.
      expected.push_back(Msg(list, 0x1015, 0, static_cast<std::uint64_t>(c.redrawLast)));
    }
    EXPECT_EQ(world.journal.Texts(), expected);

    if (list) {
      const auto& view = world.windows.WindowOf(list);
      EXPECT_EQ(view.textColor, static_cast<DWord>(c.text));
      EXPECT_EQ(view.textBkColor, c.sentBack);
      if (c.activeDesktop) {
        EXPECT_TRUE(view.redrawRanges.empty());
      } else {
        // Must stop here on a wrong size, because the next line indexes the first element.
        ASSERT_EQ(view.redrawRanges.size(), 1u);
        EXPECT_EQ(view.redrawRanges[0], std::make_pair(std::int64_t{0}, c.redrawLast));
      }
    }
  }
}

TEST_F(IconColorsTest, ColourMessagesGoOutEvenWhenNothingChanged) {
  auto shell = sim.windows.AddClassicShell(2);
  TNewDesktop md(nullptr);
  md.ApplyIconColors(0x00404040, 0, true, false);
  // Drops the first call's messages; the identical second call must send all four again.
  sim.journal.Clear();
  md.ApplyIconColors(0x00404040, 0, true, false);
  EXPECT_EQ(
      sim.journal.Calls("SendMessageA"),
      (std::vector<std::string>{
          Msg(shell.listView, 0x1026, 0, 0xFFFFFFFF), Msg(shell.listView, 0x1024, 0, 0x404040),
          Msg(shell.listView, 0x1004, 0, 0), Msg(shell.listView, 0x1015, 0, 1)}));
}

TEST_F(IconColorsTest, TheFourPlainPropertiesOnlyStore) {
  auto shell = sim.windows.AddClassicShell();
  TNewDesktop md(nullptr);
  sim.journal.Clear();
  md.SetTextColor(0x000000FF);
  md.SetBackColor(vcl::clBtnFace);
  md.SetTransparent(false);
  md.SetRefreshAD(true);
  // Setting by name must reach the same store as SetTextColor: 0x0000FF00 replaces 0x000000FF.
  md.FindProperty("TextColor")->setOrdinal(0x0000FF00);
  EXPECT_TRUE(sim.journal.Lines().empty()) << "no property may reach the shell";
  EXPECT_EQ(md.TextColor(), 0x0000FF00);
  EXPECT_EQ(md.BackColor(), vcl::clBtnFace);
  EXPECT_FALSE(md.Transparent());
  EXPECT_TRUE(md.RefreshAD());
  EXPECT_EQ(sim.windows.WindowOf(shell.listView).textColor, kClrDefault);

  // The operation uses its arguments, never the stored values.
  md.ApplyIconColors(0x00111111, 0x00222222, true, false);
  // The stored text colour is 0x0000FF00 and the stored Transparent is false, so these results can
  // come only from the arguments.
  EXPECT_EQ(sim.windows.WindowOf(shell.listView).textColor, 0x00111111u);
  EXPECT_EQ(sim.windows.WindowOf(shell.listView).textBkColor, kClrNone);
  // RefreshAD is stored as true but false was passed, so a broadcast here would mean the stored
  // value was used.
  EXPECT_TRUE(sim.journal.Calls("SendMessageTimeoutA").empty()) << "RefreshAD must not be read";
}

}  // namespace
