// The owner-drawn popup menu on the simulated Windows: the menu it builds,
// what its events see, how it paints, and which answers run a command.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/sim/sim_windows.h"
#include "tests/support/sim_test.h"
#include "components/application.h"
#include "components/menus.h"

using namespace vcl;

namespace {

// Colours here hold red in the low byte, green in the next and blue in the third, so 0x0000FF is
// pure red. Blue() below relies on the same order when it shifts its argument by 16.
constexpr win::DWord kRed = 0x0000FF;

// A 16 x 16 picture: a red square in a white frame 4 pixels wide.
std::shared_ptr<TGraphic> Picture() {
  win::Pixels p;
  p.width = p.height = 16;
  // The pixels are pushed row by row, 256 in all. The test for x and y from 4 to 11 leaves an 8 x
  // 8 red square, and the painting test probes both sides of the edge between column 3 and column
  // 4.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      p.data.push_back(x >= 4 && x < 12 && y >= 4 && y < 12 ? kRed : 0xFFFFFF);
  auto g = std::make_shared<TGraphic>(p);
  // With white as the transparent colour the frame must let the item's background through, so a
  // test can tell a see-through blit from an opaque one by looking at a frame pixel.
  g->Transparent = true;
  g->TransparentColor = clWhite;
  return g;
}

// Builds one menu tree on the simulated system and gives the tests ways to look at it while it is
// open. Popup measures and draws the top-level items first, then the simulator calls
// onTrackPopupMenu in place of the modal menu loop, and the handler's return value is the loop's
// answer. Menu handles and item data exist only during that call, so the helpers run their work
// inside it. Tests that count events clear their records there, because the opening has already
// raised some.
class MenuTest : public support::SimTest {
 protected:
  MenuTest() {
    menu = new TRxPopupMenu(&owner);
    menu->LeftMargin = 24;
    icons = Add(menu->Items(), "Icon Manager", 1);
    text = Add(icons, "Text color");
    subLine = Add(icons, "-");
    arrows = Add(icons, "Show arrows");
    arrows->SetChecked(true);
    line = Add(menu->Items(), "-");
    display = Add(menu->Items(), "Display properties", 5);
    close = Add(menu->Items(), "Close", 3);
  }

  TMenuItem* Add(TMenuItem* parent, const std::string& caption, int tag = 0) {
    // The item gets the fixture's owner whatever its parent is; parent->Add only places it in the
    // tree. The caption "-" is what makes it a separator.
    auto* item = new TMenuItem(&owner);
    item->Caption = caption;
    item->Tag = tag;
    parent->Add(item);
    return item;
  }

  // Opens the menu and, while it is open, its first sub-menu.
  void PopupWithSubMenu() {
    // The handler gets the top-level menu, and position 0 there is icons, the one item with a
    // sub-menu. Returning 0 means nothing was chosen, so no command runs. The handler stays
    // installed after Popup returns.
    sim.menus.onTrackPopupMenu = [this](win::Handle m, win::Hwnd ownerWindow) {
      sim.menus.ShowSubMenu(ownerWindow, m, 0);
      return 0;
    };
    menu->Popup(100, 200);
  }

  // Expected colours are asked from the simulated system at the moment of the check, so the tests
  // hold no system colour values of their own.
  win::DWord Sys(int index) { return sim.windows.GetSysColor(index); }

  // Runs `f` while the menu is shown: the items' data lives only then.
  void WhileShown(const std::function<void()>& f) {
    sim.menus.onTrackPopupMenu = [&](win::Handle m, win::Hwnd) {
      // The handle is stored before f runs because DataOf starts its search from it.
      shownMenu = m;
      f();
      return 0;
    };
    menu->Popup(0, 0);
    // The handler holds references to this call's locals, so it must be removed before they go; a
    // later Popup would otherwise call into a dead frame.
    sim.menus.onTrackPopupMenu = nullptr;
  }
  // The item data the shown menu gave `item`, searching its sub-menus; 0 for none.
  std::uint64_t DataOf(TMenuItem* item, win::Handle m = 0) {
    // A zero `m` stands for the top of the shown menu, and the recursion passes each sub-menu's
    // handle instead. ItemOfData translates every entry back to its item, so the search depends
    // neither on positions nor on what the data value looks like.
    for (const auto& e : sim.menus.MenuOf(m ? m : shownMenu).items) {
      if (menu->ItemOfData(e.itemData) == item) return e.itemData;
      if (e.submenu)
        if (const std::uint64_t d = DataOf(item, e.submenu)) return d;
    }
    return 0;
  }

  // Windows' redraw of a selection change: `item` drawn selected on `dc`.
  // Only while the menu is shown (its data lives only then).
  void DrawSelected(TMenuItem* item, win::Hdc dc, const win::Rect& rect) {
    // The action is a selection change rather than a full draw, and that difference is what the
    // margin test depends on. The 0 is the window field, left empty here. The record can live on
    // the stack because SendMessageA returns only after the message has been handled.
    win::DrawItem di{win::kOdtMenu,
                     static_cast<win::DWord>(item->Command()),
                     win::kOdaSelect,
                     win::kOdsSelected,
                     0,
                     dc,
                     rect,
                     DataOf(item)};
    sim.windows.SendMessageA(menu->WindowHandle(), win::kWmDrawItem, 0,
                             reinterpret_cast<win::LParam>(&di));
  }

  // Pictures are blitted, opaque or see-through.
  size_t PicturesDrawn() const {
    // The sum covers everything in the journal so far, so a test must clear the journal first or
    // count from its own start.
    return sim.journal.Calls("BitBlt").size() + sim.journal.Calls("GdiTransparentBlt").size();
  }

  TComponent owner{nullptr};
  TRxPopupMenu* menu;
  TMenuItem *icons, *text, *subLine, *arrows, *line, *display, *close;
  // Keeps its value after the menu has closed, when the handle no longer names a menu. DataOf is
  // therefore meaningful only inside WhileShown.
  win::Handle shownMenu = 0;
};

TEST_F(MenuTest, BuildsOwnerDrawnMenusWithSubMenusAndCheckMarksAndDestroysThem) {
  // Copies of the entries, because the menus they come from are destroyed by the time Popup
  // returns and the checks run.
  std::vector<sim::MenuEntry> top, sub;
  std::vector<TMenuItem*> dataOf;  // what each top-level item's data stands for
  sim.menus.onTrackPopupMenu = [&](win::Handle m, win::Hwnd ownerWindow) {
    EXPECT_EQ(ownerWindow, menu->WindowHandle());
    top = sim.menus.MenuOf(m).items;
    // The data must be translated back inside the handler, since it stands for an item only while
    // the menu is shown.
    for (const auto& e : top) dataOf.push_back(menu->ItemOfData(e.itemData));
    if (!top.empty() && top[0].submenu) sub = sim.menus.MenuOf(top[0].submenu).items;
    return 0;
  };
  menu->Popup(100, 200);
  ASSERT_EQ(top.size(), 4u);
  ASSERT_EQ(sub.size(), 3u);

  // Whole flag words are compared, so an unexpected extra flag fails the test just as a missing
  // one does.
  EXPECT_EQ(top[0].flags, win::kMfOwnerDraw | win::kMfPopup);
  EXPECT_EQ(top[1].flags, win::kMfOwnerDraw | win::kMfSeparator);
  EXPECT_EQ(top[2].flags, win::kMfOwnerDraw);
  EXPECT_EQ(top[2].id, static_cast<std::uint64_t>(display->Command()));
  EXPECT_EQ(sub[1].flags, win::kMfOwnerDraw | win::kMfSeparator);
  EXPECT_EQ(sub[2].flags, win::kMfOwnerDraw | win::kMfChecked);
  EXPECT_EQ(sub[2].id, static_cast<std::uint64_t>(arrows->Command()));
  EXPECT_EQ(dataOf, (std::vector<TMenuItem*>{icons, line, display, close}));

  const auto tracks = sim.journal.Calls("TrackPopupMenu");
  ASSERT_EQ(tracks.size(), 1u);
  // The position follows the handle and the flags in the argument list, so the search for the two
  // numbers with their commas ignores the values around them.
  EXPECT_NE(tracks[0].find(", 100, 200, "), std::string::npos) << tracks[0];
  EXPECT_EQ(sim.menus.OpenMenuCount(), 0)
      << "the menu and its sub-menu are destroyed after tracking";
}

TEST_F(MenuTest, CommandIdsAreUniqueAndFoundInTheTree) {
  std::set<int> ids;
  // The root is included: it has a command id of its own, which makes eight ids with the seven
  // items the fixture adds.
  for (TMenuItem* i : {menu->Items(), icons, text, subLine, arrows, line, display, close})
    ids.insert(i->Command());
  EXPECT_EQ(ids.size(), 8u);
  EXPECT_EQ(menu->Items()->FindByCommand(arrows->Command()), arrows);
  // The search covers only the tree below the item it is called on. Close stands beside icons, not
  // under it, so the answer is null even though the id exists.
  EXPECT_EQ(icons->FindByCommand(close->Command()), nullptr);
  EXPECT_EQ(arrows->Parent(), icons);
}

TEST_F(MenuTest, ItemParamsAreAskedOnEveryMeasureAndDrawWithFreshValues) {
  struct Seen {
    TMenuItem* item;
    TMenuOwnerDrawState state;
    std::string font;
    int fontHeight;
    TColor color;
    bool graphicEmpty;
    int numGlyphs;
  };
  std::vector<Seen> seen;
  menu->OnGetItemParams = [&](TMenu* sender, TMenuItem* item, TMenuOwnerDrawState state,
                              TFont* font, TColor& color, std::shared_ptr<TGraphic>& graphic,
                              int& numGlyphs) {
    EXPECT_EQ(sender, menu);
    // The values are recorded on entry, before the handler overwrites them, so `seen` holds what
    // the menu passed in and not what the previous call left.
    seen.push_back(
        {item, state, font->Name(), font->Height(), color, graphic == nullptr, numGlyphs});
    // Whatever one call leaves behind must not reach the next.
    graphic = Picture();
    numGlyphs = 3;
    color = clWhite;
    font->SetName("Courier New");
  };
  PopupWithSubMenu();

  // Top level: 4 measures then 4 draws; the sub-menu: 3 measures, 3 draws.
  ASSERT_EQ(seen.size(), 14u);
  // Within each menu all the measures come before the first draw, and the sub-menu starts only
  // after the top level is finished. That gives 2 x 4 + 2 x 3 = 14 calls.
  const std::vector<TMenuItem*> order = {icons, line, display, close,  icons, line,    display,
                                         close, text, subLine, arrows, text,  subLine, arrows};
  for (size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].item, order[i]);
    EXPECT_EQ(seen[i].font, "Tahoma") << "the system's menu font";
    // A negative height gives the size of the characters themselves rather than of the whole text
    // cell.
    EXPECT_EQ(seen[i].fontHeight, -11);
    EXPECT_EQ(seen[i].color, clMenu);
    EXPECT_TRUE(seen[i].graphicEmpty);
    EXPECT_EQ(seen[i].numGlyphs, 1);
  }
  // Index 13 is the last call, the draw of arrows, and 11 is the draw of text in the same menu, so
  // the pair shows that the state belongs to each item.
  EXPECT_TRUE(seen[13].state & odChecked) << "a checked item is drawn checked";
  EXPECT_FALSE(seen[11].state & odChecked);

  // A selected item is about to get the highlight colour.
  const win::Hdc dc = sim.gdi.CreateTestDC(200, 30);
  WhileShown([&] {
    // Opening the menu has already measured and drawn the items through the handler. Clearing here
    // leaves only the one selected draw to be counted.
    seen.clear();
    DrawSelected(display, dc, win::Rect{0, 0, 200, 20});
  });
  ASSERT_EQ(seen.size(), 1u);
  // Recorded before the handler sets white, so the highlight colour is already in place when the
  // event is asked and the handler can still replace it.
  EXPECT_EQ(seen[0].color, clHighlight);
  EXPECT_TRUE(seen[0].state & odSelected);
}

TEST_F(MenuTest, SeparatorsNeverShowAPictureAHandlerGivesThem) {
  int handlerCalls = 0;
  auto measureAll = [&] {
    std::vector<int> heights;
    // The result is height then width for the separator at 0 and 1, followed by the same pair for
    // the normal item at 2 and 3. The indexes in the checks below follow this order.
    for (TMenuItem* i : {line, display}) {
      // Width and height go in as zero and are filled in by the menu's answer to the message, so
      // the values pushed below are entirely its own.
      win::MeasureItem mi{win::kOdtMenu, static_cast<win::DWord>(i->Command()), 0, 0, DataOf(i)};
      sim.windows.SendMessageA(menu->WindowHandle(), win::kWmMeasureItem, 0,
                               reinterpret_cast<win::LParam>(&mi));
      heights.push_back(mi.itemHeight);
      heights.push_back(mi.itemWidth);
    }
    return heights;
  };
  std::vector<int> plain, withPictures;
  WhileShown([&] { plain = measureAll(); });
  menu->OnGetItemParams = [&](TMenu*, TMenuItem*, TMenuOwnerDrawState, TFont*, TColor&,
                              std::shared_ptr<TGraphic>& graphic, int&) {
    ++handlerCalls;
    // A picture taller than any item: where it counts, the item grows.
    win::Pixels tall;
    tall.width = 16;
    tall.height = 40;
    tall.data.assign(16 * 40, kRed);
    graphic = std::make_shared<TGraphic>(tall);
  };
  WhileShown([&] {
    // Popup has already asked the event for its own measures and draws, so the count restarts at
    // zero. The expected 2 then means one question per measured item, the separator included: it
    // is asked about, and only its picture is dropped.
    handlerCalls = 0;
    withPictures = measureAll();
  });
  EXPECT_EQ(handlerCalls, 2);
  EXPECT_EQ(withPictures[0], plain[0]) << "separator height";
  EXPECT_EQ(withPictures[1], plain[1]) << "separator width";
  EXPECT_GT(withPictures[2], plain[2]) << "the picture counts for a normal item";

  // The earlier openings have drawn too, so the journal is emptied first. No handler is installed
  // now, so the sub-menu stays closed, and the handler gives every item a picture: four top-level
  // items less the separator make 3.
  sim.journal.Clear();
  menu->Popup(0, 0);
  EXPECT_EQ(PicturesDrawn(), 3u) << "every top-level item but the separator";
}

// The menu font comes from the non-client metrics. Windows before Vista
// refuse the record with the padded border width and take the shorter one;
// when the system answers neither, the font stays as it was.
TEST_F(MenuTest, TheMenuFontComesFromTheNonClientMetricsOfOldWindowsToo) {
  std::vector<std::string> fonts;
  menu->OnGetItemParams = [&](TMenu*, TMenuItem*, TMenuOwnerDrawState, TFont* font, TColor&,
                              std::shared_ptr<TGraphic>&, int&) {
    fonts.push_back(font->Name());
    font->SetName("Courier New");  // what the next item finds unless the system says
  };
  sim.windows.menuFont.lfFaceName = "Verdana";
  // Makes the simulated system refuse the longer record, which forces the second, shorter request.
  sim.windows.paddedBorderMetrics = false;
  menu->Popup(0, 0);
  ASSERT_EQ(fonts.size(), 8u) << "four items measured and drawn";
  for (const std::string& f : fonts) EXPECT_EQ(f, "Verdana");
  const auto asked = sim.journal.Lines();
  std::vector<std::string> sizes;
  // Keeps the action number and the record size, then the result. The sizes 344 and 340 differ by
  // the four bytes of the padded border width.
  for (const auto& c : asked)
    if (c.name == "SystemParametersInfoA") sizes.push_back(c.args.substr(0, 7) + " " + c.result);
  ASSERT_GE(sizes.size(), 2u);
  EXPECT_EQ(sizes[0], "41, 344 FALSE");
  // Only the first 12 characters are compared, which is exactly "41, 340 TRUE"; whatever else the
  // journal adds to the result is left out.
  EXPECT_EQ(sizes[1].substr(0, 12), "41, 340 TRUE");

  fonts.clear();
  // With every request failing, nothing resets the font. It lives on from the previous Popup,
  // whose last handler call named it "Courier New", so even the first item measured here finds
  // that name.
  sim.journal.Fail("SystemParametersInfoA", "");
  menu->Popup(0, 0);
  ASSERT_EQ(fonts.size(), 8u);
  for (const std::string& f : fonts) EXPECT_EQ(f, "Courier New") << "left as the last item left it";
}

TEST_F(MenuTest, TopLevelItemsAreWiderByTheMarginAndOne) {
  // The same caption at both levels cancels out the text width, so what is left of the difference
  // comes from the level alone. Both items must be added before the menu opens to be given data.
  TMenuItem* twin = Add(icons, "Display properties");  // same caption, in the sub-menu
  TMenuItem* longer = Add(icons, "Display properties and more");
  auto measure = [&](TMenuItem* i) {
    win::MeasureItem mi{win::kOdtMenu, static_cast<win::DWord>(i->Command()), 0, 0, DataOf(i)};
    // The answer 1 tells Windows that the message was handled and the sizes are valid.
    EXPECT_EQ(sim.windows.SendMessageA(menu->WindowHandle(), win::kWmMeasureItem, 0,
                                       reinterpret_cast<win::LParam>(&mi)),
              1);
    return mi;
  };
  WhileShown([&] {
    // The margin changes while the menu is open, so it has to be read at every measure. With 24
    // the top-level item is 25 wider than its twin, and with 0 it is still 1 wider.
    for (int margin : {24, 0, 7}) {
      menu->LeftMargin = margin;
      const auto top = measure(display);
      const auto sub = measure(twin);
      EXPECT_EQ(top.itemWidth, sub.itemWidth + margin + 1) << "LeftMargin " << margin;
      EXPECT_EQ(top.itemHeight, sub.itemHeight);
    }
    // Longer captions are wider; the width comes from the text.
    EXPECT_GT(measure(longer).itemWidth, measure(twin).itemWidth);
  });
  // Measuring text needs a device context, and each one taken for it must have been given back.
  EXPECT_EQ(sim.gdi.OpenDcCount(), 0);
}

TEST_F(MenuTest, TheMarginIsDrawnOnlyForFullDrawsOfTopLevelItems) {
  struct Margin {
    TRect rect;
    win::Rect clip;
    win::Hdc dc;
  };
  std::vector<Margin> margins;
  menu->OnDrawMargin = [&](TMenu* sender, const TRect& rect) {
    EXPECT_EQ(sender, menu);
    // The canvas handle and the clip box are read during the event, because the canvas is bound to
    // the item's DC only for the length of the draw.
    Margin m{rect, {}, menu->Canvas()->Handle()};
    sim.gdi.GetClipBox(m.dc, &m.clip);
    margins.push_back(m);
  };
  PopupWithSubMenu();
  ASSERT_EQ(margins.size(), 4u) << "one per top-level item, none for the sub-menu";
  // The first paint belongs to the top level, since the sub-menu is shown only after it.
  const win::Hdc menuDc = sim.menus.MenuPaints()[0].dc;
  for (const auto& m : margins) {
    EXPECT_EQ(m.dc, menuDc) << "the canvas is bound to the item's DC";
    EXPECT_EQ(m.rect.Left, 0);
    EXPECT_EQ(m.rect.Right, 24);
    // The band runs over the full height of the clip box at that moment, so the margin has to be
    // drawn before drawing is clipped to the single item.
    EXPECT_EQ(m.rect.Top, m.clip.top);
    EXPECT_EQ(m.rect.Bottom, m.clip.bottom);
    EXPECT_GT(m.rect.Height(), 60) << "the whole menu's height";
  }

  // A selection change redraws an item, not the band.
  const win::Hdc dc = sim.gdi.CreateTestDC(200, 30);
  WhileShown([&] {
    // Opening the menu has drawn the band once for each top-level item, and those entries must go
    // before the check. Close is itself a top-level item, so only the kind of draw can explain why
    // no band follows.
    margins.clear();
    DrawSelected(close, dc, win::Rect{3, 3, 150, 23});
    EXPECT_TRUE(margins.empty());
  });
  EXPECT_EQ(menu->Canvas()->Handle(), 0u) << "unbound after the draw";

  // No band at all without a margin.
  menu->LeftMargin = 0;
  // The handler is still installed and `margins` is empty from the step above, so a single call to
  // the event would show up here.
  menu->Popup(0, 0);
  EXPECT_TRUE(margins.empty());
}

TEST_F(MenuTest, PaintsItemsTheStandardWay) {
  menu->OnDrawMargin = [&](TMenu*, const TRect& rect) {
    menu->DefaultDrawMargin(rect, 0xFF8080, 0x808080);
  };
  std::vector<win::Rect> displayClips;  // while "Display properties" is measured or drawn
  menu->OnGetItemParams = [&](TMenu*, TMenuItem* item, TMenuOwnerDrawState, TFont*, TColor&,
                              std::shared_ptr<TGraphic>& graphic, int&) {
    // Only tagged items get a picture, which leaves the separator and the whole sub-menu without
    // one.
    if (item->Tag) graphic = Picture();
    if (item == display) {
      win::Rect clip;
      // Read inside the event to catch the clipping in force at that moment. The first entry comes
      // from the measure and the second from the draw, and only the second is compared with the
      // item.
      sim.gdi.GetClipBox(menu->Canvas()->Handle(), &clip);
      displayClips.push_back(clip);
    }
  };
  PopupWithSubMenu();
  ASSERT_EQ(sim.menus.MenuPaints().size(), 2u);
  const sim::MenuPaint top = sim.menus.MenuPaints()[0];
  const sim::MenuPaint sub = sim.menus.MenuPaints()[1];

  // The band, then the item moved right by LeftMargin + 1.
  const win::Rect rc = top.itemRects[2];  // "Display properties"
  const int y = (rc.top + rc.bottom) / 2;
  const win::Pixels shot = sim.gdi.Picture(top.dc);
  EXPECT_EQ(sim.gdi.Pixel(top.dc, 0, 0), 0xFF8080u) << "the band over the whole menu";
  EXPECT_EQ(sim.gdi.Pixel(top.dc, 20, shot.height - 1), 0x808080u);
  // The last two columns of the 24-wide margin, 22 and 23, are the shadow and highlight lines.
  // Column 24 is the gap, and the item's own background starts at 25.
  EXPECT_EQ(sim.gdi.Pixel(top.dc, 22, y), Sys(win::kColorBtnShadow));
  EXPECT_EQ(sim.gdi.Pixel(top.dc, 23, y), Sys(win::kColorBtnHighlight));
  EXPECT_EQ(sim.gdi.Pixel(top.dc, rc.left + 24, y), sim::kUnpainted) << "the gap before the item";
  EXPECT_EQ(sim.gdi.Pixel(top.dc, rc.left + 25, rc.top), Sys(win::kColorMenu));
  EXPECT_EQ(sim.gdi.Pixel(top.dc, rc.right - 1, rc.top), Sys(win::kColorMenu));

  ASSERT_EQ(displayClips.size(), 2u);
  EXPECT_EQ(displayClips[1].left, rc.left + 25) << "drawing is clipped to the moved item";
  EXPECT_EQ(displayClips[1].top, rc.top);
  EXPECT_EQ(displayClips[1].right, rc.right);
  EXPECT_EQ(displayClips[1].bottom, rc.bottom);

  // The picture: centred in the column at the item's left, white left out.
  const int col = rc.left + 25;
  // The picture is 16 high, so in an item 20 high, for example, it would start 2 rows down.
  // Across, it starts 3 pixels into the column, because (22 - 16) / 2 = 3, and the caption may not
  // start before column 22.
  const int py = rc.top + (rc.bottom - rc.top - 16) / 2;
  EXPECT_EQ(sim.gdi.Pixel(top.dc, col + 3 + 8, py + 8), kRed);
  // This point lies in the picture's white frame, so the menu colour here proves that the frame
  // was left out and not painted white.
  EXPECT_EQ(sim.gdi.Pixel(top.dc, col + 3 + 1, py + 1), Sys(win::kColorMenu));
  EXPECT_EQ(sim.gdi.Pixel(top.dc, col + 3 + 3, py + 8), Sys(win::kColorMenu));
  EXPECT_EQ(sim.gdi.Pixel(top.dc, col + 3 + 4, py + 8), kRed);

  // The caption: one line, tabs expanded, menu text colour, right of the column.
  const sim::TextCall* caption = nullptr;
  // The loop does not stop at a match, so `caption` ends up as the last call that wrote this text.
  for (const auto& t : sim.gdi.TextCalls())
    if (t.text == "Display properties") caption = &t;
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->fn, "DrawTextA");
  EXPECT_EQ(caption->flags & (win::kDtSingleLine | win::kDtExpandTabs),
            win::kDtSingleLine | win::kDtExpandTabs);
  EXPECT_EQ(caption->textColor, Sys(win::kColorMenuText));
  EXPECT_EQ(caption->logFont.lfFaceName, "Tahoma");
  ASSERT_TRUE(caption->rect.has_value());
  EXPECT_GE(caption->rect->left, col + 22);

  // The separator: shadow over highlight across the middle.
  const win::Rect sr = top.itemRects[1];
  // In a separator 9 high, for example, the middle is row 4: the shadow falls on row 3 and the
  // highlight on row 4, with the menu colour above them.
  const int mid = sr.top + (sr.bottom - sr.top) / 2;
  const int x = (sr.left + sr.right) / 2;
  EXPECT_EQ(sim.gdi.Pixel(top.dc, x, mid - 1), Sys(win::kColorBtnShadow));
  EXPECT_EQ(sim.gdi.Pixel(top.dc, x, mid), Sys(win::kColorBtnHighlight));
  EXPECT_EQ(sim.gdi.Pixel(top.dc, x, sr.top), Sys(win::kColorMenu));

  // The sub-menu: no band, no pictures; a check mark only on the checked item.
  const win::Rect tr = sub.itemRects[0], ar = sub.itemRects[2];
  EXPECT_EQ(sim.gdi.Pixel(sub.dc, tr.left, tr.top), Sys(win::kColorMenu))
      << "content from the left";
  EXPECT_EQ(sim.gdi.Pixel(sub.dc, 0, tr.top), sim::kUnpainted) << "no band";
  // Counts pixels of the text colour in the 22 columns before the caption. The caption uses the
  // same colour but starts to the right of them, so any ink found here belongs to a check mark.
  auto inkInColumn = [&](const win::Rect& r) {
    int ink = 0;
    for (int yy = r.top; yy < r.bottom; ++yy)
      for (int xx = r.left; xx < r.left + 22; ++xx)
        ink += sim.gdi.Pixel(sub.dc, xx, yy) == Sys(win::kColorMenuText);
    return ink;
  };
  EXPECT_EQ(inkInColumn(tr), 0);
  EXPECT_GE(inkInColumn(ar), 10) << "a check mark";
  // Counted before the selected item is drawn below, so it covers one full draw each of icons,
  // display and close.
  EXPECT_EQ(PicturesDrawn(), 3u) << "pictures only for the tagged top-level items";

  // A selected item: highlight behind highlight text.
  const win::Hdc dc = sim.gdi.CreateTestDC(200, 30);
  // The DC is wider than the item: column 149 is the last one inside the rectangle and 150 the
  // first outside it, which shows both the fill and the clipping.
  WhileShown([&] { DrawSelected(text, dc, win::Rect{0, 0, 150, 20}); });
  EXPECT_EQ(sim.gdi.Pixel(dc, 149, 0), Sys(win::kColorHighlight));
  EXPECT_EQ(sim.gdi.Pixel(dc, 150, 0), sim::kUnpainted) << "clipped to the item";
  EXPECT_EQ(sim.gdi.TextCalls().back().textColor, Sys(win::kColorHighlightText));

  EXPECT_EQ(sim.gdi.OpenGdiObjectCount(sim::GdiKind::Brush), 0);
  EXPECT_EQ(sim.gdi.OpenGdiObjectCount(sim::GdiKind::Pen), 0);
  delete menu;
  // While the menu is alive only brushes and pens must be gone; after its deletion no GDI object
  // of any kind may remain.
  EXPECT_EQ(sim.gdi.OpenGdiObjectCount(), 0);
  EXPECT_EQ(sim.gdi.OpenDcCount(), 0);
}

// ---- the margin fill ----

class MarginTest : public MenuTest {
 protected:
  // Fills a band LeftMargin wide and `height` high from row 2 of a test DC.
  win::Hdc Fill(int height) {
    // The DC has two spare rows above the band, two below it and six columns to its right, so
    // painting outside the rectangle becomes visible.
    const win::Hdc dc = sim.gdi.CreateTestDC(30, height + 4);
    // No draw message is being handled here, so the canvas has to be bound to a DC by hand, and it
    // is unbound again before the DC is handed to the test.
    menu->Canvas()->SetHandle(dc);
    menu->DefaultDrawMargin(TRect{0, 2, 24, 2 + height}, 0xFF8080, 0x808080);
    menu->Canvas()->SetHandle(0);
    return dc;
  }
  // Builds a colour with red and green fixed at 0x80. Blue(255) is 0xFF8080 and Blue(128) is
  // 0x808080, the two ends of the gradient that Fill asks for.
  static win::DWord Blue(int b) { return 0x8080u | (static_cast<win::DWord>(b) << 16); }
};

TEST_F(MarginTest, ColumnsGradientGapShadowAndHighlight) {
  const win::Hdc dc = Fill(100);
  for (int y = 2; y < 102; ++y) {
    SCOPED_TRACE(y);
    const win::DWord row = sim.gdi.Pixel(dc, 0, y);
    // The gradient fills columns 0 to 20 and changes only from row to row, so each of them must
    // match column 0.
    for (int x = 1; x <= 20; ++x) ASSERT_EQ(sim.gdi.Pixel(dc, x, y), row) << "column " << x;
    EXPECT_EQ(row & 0xFFFF, 0x8080u) << "only blue changes";
    EXPECT_EQ(sim.gdi.Pixel(dc, 21, y), sim::kUnpainted);
    EXPECT_EQ(sim.gdi.Pixel(dc, 22, y), Sys(win::kColorBtnShadow));
    EXPECT_EQ(sim.gdi.Pixel(dc, 23, y), Sys(win::kColorBtnHighlight));
    EXPECT_EQ(sim.gdi.Pixel(dc, 24, y), sim::kUnpainted);
  }
  for (int x = 0; x < 24; ++x) {
    EXPECT_EQ(sim.gdi.Pixel(dc, x, 1), sim::kUnpainted);
    EXPECT_EQ(sim.gdi.Pixel(dc, x, 102), sim::kUnpainted);
  }
  EXPECT_EQ(sim.gdi.Pixel(dc, 0, 2), Blue(255));
  // 100 rows: 32 steps of 3 rows, the last 4 rows in the end colour.
  for (int i = 0; i < 32; ++i) {
    // Blue falls by 127 over 31 intervals: step 0 is 255, step 1 is 250.9 and rounds to 251, and
    // step 31 is exactly 128. Step i covers the three rows from 2 + 3 * i, so the last step ends
    // at row 97.
    const int b = static_cast<int>(std::lround(255.0 - 127.0 * i / 31.0));
    for (int r = 0; r < 3; ++r)
      EXPECT_EQ(sim.gdi.Pixel(dc, 5, 2 + 3 * i + r), Blue(b)) << "step " << i;
  }
  for (int y = 98; y < 102; ++y) EXPECT_EQ(sim.gdi.Pixel(dc, 5, y), Blue(128));
  EXPECT_EQ(sim.gdi.OpenGdiObjectCount(), 0) << "every brush and pen deleted";
  // One brush for each of the 32 steps and one for the remaining rows. The shadow and highlight
  // lines must therefore be drawn without a solid brush of their own.
  EXPECT_EQ(sim.journal.Calls("CreateSolidBrush").size(), 33u);
}

TEST_F(MarginTest, ShortBandsStepEveryRow) {
  for (int height : {20, 2, 1}) {
    SCOPED_TRACE(height);
    const win::Hdc dc = Fill(height);
    // A band of 20 rows has 20 steps of one row, so row 1 is 255 - 127 / 19, which rounds to 248.
    // A band of one row still counts as two steps, each of them zero rows high, so the whole row
    // is remainder and takes the end colour.
    const int n = std::max(2, height);
    for (int i = 0; i < height && height >= 2; ++i) {
      const int b = static_cast<int>(std::lround(255.0 - 127.0 * i / (n - 1)));
      EXPECT_EQ(sim.gdi.Pixel(dc, 10, 2 + i), Blue(b)) << "row " << i;
    }
    if (height == 1) {
      EXPECT_EQ(sim.gdi.Pixel(dc, 10, 2), Blue(128)) << "all remainder";
    }
    EXPECT_EQ(sim.gdi.Pixel(dc, 22, 2), Sys(win::kColorBtnShadow));
  }
  EXPECT_EQ(sim.gdi.OpenGdiObjectCount(), 0);
}

TEST_F(MarginTest, SystemColoursAreTurnedIntoRgb) {
  const win::Hdc dc = sim.gdi.CreateTestDC(30, 40);
  menu->Canvas()->SetHandle(dc);
  // These constants name system colours and are not RGB values, so they must be looked up before
  // their channels can be blended. The first row then shows the start colour and the last row the
  // end colour.
  menu->DefaultDrawMargin(TRect{0, 0, 24, 40}, clHighlight, clBtnShadow);
  menu->Canvas()->SetHandle(0);
  EXPECT_EQ(sim.gdi.Pixel(dc, 0, 0), Sys(win::kColorHighlight));
  EXPECT_EQ(sim.gdi.Pixel(dc, 0, 39), Sys(win::kColorBtnShadow));
}

// ---- the keyboard, screen readers and high contrast ----

// The menu answers WM_MENUCHAR as Windows does for captions without marks.
TEST_F(MenuTest, ALetterSelectsTheNextItemStartingWithItAndChoosesTheOnlyOne) {
  // Top level: 0 "Icon Manager", 1 "-", 2 "Display properties", 3 "Close",
  // 4 "Control panel", 5 "Display off" (greyed), 6 "Ärger".
  Add(menu->Items(), "Control panel");
  Add(menu->Items(), "Display off")->Enabled = false;
  // The caption is UTF-8, two bytes for the first letter, while the key arrives as one UTF-16
  // unit. The match therefore has to decode the caption before it folds case.
  Add(menu->Items(), "\xC3\x84rger");
  // Packs a reply to WM_MENUCHAR: the action goes in the high word and the item's position, not
  // its command id, in the low word.
  auto answer = [](win::DWord what, int position) {
    return static_cast<win::LResult>((what << 16) | static_cast<win::DWord>(position));
  };
  struct Case {
    int selected;  // -1: none
    char16_t key;
    win::LResult expected;
  };
  const Case cases[] = {
      {-1, u'i', answer(win::kMncExecute, 0)},  // the only one: chosen (opens its sub-menu)
      {-1, u'I', answer(win::kMncExecute, 0)},  // either case
      {-1, u'd', answer(win::kMncExecute, 2)},  // the greyed "Display off" does not count
      {-1, u'c', answer(win::kMncSelect, 3)},   // two start with C: the first is selected
      {3, u'C', answer(win::kMncSelect, 4)},    // then the next one
      {4, u'c', answer(win::kMncSelect, 3)},    // and round again
      {2, u'c', answer(win::kMncSelect, 3)},    // the next after the selection, not the first
      {2, u'd', answer(win::kMncExecute, 2)},   // the selected item itself when it is the only one
      {-1, u'\u00E4', answer(win::kMncExecute, 6)},  // Latin-1 letters fold too
      {-1, u'\u00C4', answer(win::kMncExecute, 6)},
      {-1, u'x', answer(win::kMncIgnore, 0)},  // none: Windows beeps
      {-1, u'-', answer(win::kMncIgnore, 0)},  // separators have no caption to match
  };
  WhileShown([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.selected) + " " + std::to_string(c.key));
      // The search starts after the highlighted item, so the selection has to be set before each
      // key; -1 clears what the previous case left.
      sim.menus.HighlightMenuItem(shownMenu, c.selected);
      EXPECT_EQ(sim.menus.PressMenuChar(menu->WindowHandle(), shownMenu, c.key), c.expected);
    }
    // Pressed again and again, C walks the two items as Windows moves the selection.
    sim.menus.HighlightMenuItem(shownMenu, -1);
    std::vector<int> walk;
    // Nothing here moves the highlight between the keys, so each press starts from where the one
    // before it left the selection. The position is then read back from the item states.
    for (int i = 0; i < 3; ++i) {
      sim.menus.PressMenuChar(menu->WindowHandle(), shownMenu, u'c');
      for (int pos = 0; pos < 7; ++pos)
        if (sim.menus.GetMenuState(shownMenu, static_cast<win::DWord>(pos), win::kMfByPosition) &
            win::kMfHilite)
          walk.push_back(pos);
    }
    EXPECT_EQ(walk, (std::vector<int>{3, 4, 3}));
    // A sub-menu answers for its own items.
    const win::Handle sub = sim.menus.MenuOf(shownMenu).items[0].submenu;
    // Position 2 in the sub-menu is "Show arrows". The same key would find nothing at the top
    // level, so the answer shows that the search used the menu named in the message.
    sim.menus.ShowSubMenu(menu->WindowHandle(), shownMenu, 0);
    EXPECT_EQ(sim.menus.PressMenuChar(menu->WindowHandle(), sub, u's'),
              answer(win::kMncExecute, 2));
    // A menu that is none of this menu's goes to the default processing.
    EXPECT_EQ(sim.menus.PressMenuChar(menu->WindowHandle(), 0x1234, u'c'), 0);
  });
}

TEST_F(MenuTest, TheLetterOfTheOnlyItemRunsItsCommand) {
  TMenuItem* ran = nullptr;
  for (TMenuItem* i : {display, close, text}) i->OnClick = [&ran, i](TObject*) { ran = i; };
  sim.menus.onTrackPopupMenu = [&](win::Handle m, win::Hwnd ownerWindow) {
    const win::LResult a = sim.menus.PressMenuChar(ownerWindow, m, u'D');
    // What Windows does with MNC_EXECUTE: the item at the position is chosen.
    EXPECT_EQ((a >> 16) & 0xFFFF, static_cast<win::LResult>(win::kMncExecute));
    // The low word is an index into the shown entries. Returning that entry's command id makes it
    // the answer of TrackPopupMenu, and Popup then runs the item it names.
    return static_cast<int>(sim.menus.MenuOf(m).items[static_cast<size_t>(a & 0xFFFF)].id);
  };
  menu->Popup(0, 0);
  EXPECT_EQ(ran, display);
}

// Each item's data starts with the record screen readers read its text
// from, so they have a name for an owner-drawn item.
TEST_F(MenuTest, EveryItemButTheSeparatorsCarriesItsCaptionForScreenReaders) {
  struct Case {
    std::string caption;
    std::u16string read;
  };
  // The literals are split after a hex escape because the next letter is itself a hex digit and
  // would be read as part of the escape. The last character of the second caption takes two UTF-16
  // units, so that text counts 10 units and not 9.
  const Case cases[] = {
      {"Display properties", u"Display properties"},
      {"Gr\xC3\xB6\xC3\x9F"
       "e \xE2\x82\xAC \xF0\x9F\x98\x80",
       u"Gr\u00F6\u00DFe \u20AC \U0001F600"},
      {"A\xFF"
       "B",
       u"A\uFFFDB"},  // a byte that starts no character
      {"", u""},
  };
  std::vector<TMenuItem*> items;
  for (const Case& c : cases) items.push_back(Add(menu->Items(), c.caption));
  std::vector<std::uint64_t> data;
  WhileShown([&] {
    for (size_t i = 0; i < items.size(); ++i) {
      SCOPED_TRACE(cases[i].caption);
      data.push_back(DataOf(items[i]));
      ASSERT_NE(data.back(), 0u);
      // The item data is the address of the record itself, so it may be read only while the menu
      // is shown.
      const auto* info = reinterpret_cast<const win::MsaaMenuInfo*>(data.back());
      EXPECT_EQ(info->dwMSAASignature, win::kMsaaMenuSignature);
      EXPECT_EQ(info->cchWText, cases[i].read.size());
      ASSERT_NE(info->pszWText, nullptr);
      EXPECT_EQ(std::u16string(info->pszWText, info->cchWText), cases[i].read);
      EXPECT_EQ(info->pszWText[info->cchWText], u'\0') << "ends in a zero";
    }
    for (TMenuItem* separator : {line, subLine}) {
      const auto* info = reinterpret_cast<const win::MsaaMenuInfo*>(DataOf(separator));
      ASSERT_NE(info, nullptr);
      // A separator still has data that can be read, and only the signature tells a reader that no
      // text record is there.
      EXPECT_NE(info->dwMSAASignature, win::kMsaaMenuSignature) << "no record for a separator";
    }
    const auto* sub = reinterpret_cast<const win::MsaaMenuInfo*>(DataOf(arrows));
    EXPECT_EQ(std::u16string(sub->pszWText, sub->cchWText), u"Show arrows") << "sub-menus too";
  });
  // The values outlive the records they pointed to, and ItemOfData has to answer null for such
  // leftovers.
  for (std::uint64_t d : data) EXPECT_EQ(menu->ItemOfData(d), nullptr) << "gone with the menu";
}

// High contrast is read when the menu opens; while it is on, only system
// colours are painted, whatever the events ask for.
TEST_F(MenuTest, HighContrastPaintsTheSystemColoursOnly) {
  // A disabled item brings the grey text colour into the comparison at the end of each case.
  display->Enabled = false;
  menu->OnGetItemParams = [](TMenu*, TMenuItem*, TMenuOwnerDrawState, TFont*, TColor& color,
                             std::shared_ptr<TGraphic>&, int&) { color = 0x00FF00; };
  struct Case {
    const char* name;
    win::DWord flags;
    bool refused;
    bool on;
  };
  // The second case shows that one bit decides and not just any nonzero value. In the refused case
  // the flags say on but cannot be read, which counts as off. The last case follows a reading of
  // off, so it passes only if the setting is read again at each opening.
  const Case cases[] = {
      {"on", win::kHcfHighContrastOn, false, true},
      {"available but off", 0x2, false, false},
      {"off", 0, false, false},
      {"the system does not say", win::kHcfHighContrastOn, true, false},
      {"on again, read anew", win::kHcfHighContrastOn | 0x2, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim.windows.highContrastFlags = c.flags;
    if (c.refused) sim.journal.Fail("GetHighContrast", "", 0, 1);
    // The simulator's lists of text calls and paints grow over all the cases, so their lengths are
    // noted to pick out this case's share.
    const size_t before = sim.gdi.TextCalls().size();
    const size_t paints = sim.menus.MenuPaints().size();
    const win::Hdc selectedDc = sim.gdi.CreateTestDC(200, 30);
    WhileShown([&] { DrawSelected(close, selectedDc, win::Rect{0, 0, 150, 20}); });
    EXPECT_EQ(menu->HighContrast(), c.on);
    ASSERT_EQ(sim.menus.MenuPaints().size(), paints + 1);
    const sim::MenuPaint mp = sim.menus.MenuPaints().back();
    const win::Rect rc = mp.itemRects[3];  // "Close"
    const int y = (rc.top + rc.bottom) / 2;
    if (c.on) {
      // In high contrast the band is one flat colour: no gradient, no gap at 21 and no shadow or
      // highlight line at 22 and 23.
      for (int x : {0, 10, 21, 22, 23})
        EXPECT_EQ(sim.gdi.Pixel(mp.dc, x, y), Sys(win::kColorHighlight)) << "band column " << x;
      EXPECT_EQ(sim.gdi.Pixel(mp.dc, rc.right - 1, y), Sys(win::kColorMenu)) << "not the event's";
      EXPECT_EQ(sim.gdi.Pixel(selectedDc, 149, 0), Sys(win::kColorHighlight));
    } else {
      EXPECT_EQ(sim.gdi.Pixel(mp.dc, 0, 0), ColorToRGB(clHighlight)) << "the gradient's start";
      EXPECT_EQ(sim.gdi.Pixel(mp.dc, 22, y), Sys(win::kColorBtnShadow));
      EXPECT_EQ(sim.gdi.Pixel(mp.dc, rc.right - 1, y), 0x00FF00u) << "the event's colour";
      // The event is offered the highlight colour for a selected item but replaces it with green,
      // and outside high contrast that choice is kept.
      EXPECT_EQ(sim.gdi.Pixel(selectedDc, 149, 0), 0x00FF00u);
    }
    // Text colours are the system's either way: greyed, plain and selected.
    std::map<std::string, win::DWord> ink;
    // Close is drawn twice in each case, once with the menu and once selected on a DC of its own.
    // The suffix keeps the second draw from overwriting the first in the map.
    for (size_t i = before; i < sim.gdi.TextCalls().size(); ++i)
      ink[sim.gdi.TextCalls()[i].text +
          (sim.gdi.TextCalls()[i].dc == selectedDc ? " selected" : "")] =
          sim.gdi.TextCalls()[i].textColor;
    EXPECT_EQ(ink["Display properties"], Sys(win::kColorGrayText));
    EXPECT_EQ(ink["Close"], Sys(win::kColorMenuText));
    EXPECT_EQ(ink["Close selected"], Sys(win::kColorHighlightText));
  }
}

// ---- the answer of the menu loop ----

TEST_F(MenuTest, OnlyAnAnswerNamingACommandItemRunsIt) {
  int clicks = 0;
  // Every item gets a handler, even the root, the separators and the parent of the sub-menu, so a
  // command run for any of them would be counted.
  for (TMenuItem* i : {menu->Items(), icons, text, subLine, arrows, line, display, close})
    i->OnClick = [&, i](TObject* sender) {
      EXPECT_EQ(sender, i);
      EXPECT_EQ(sim.menus.OpenMenuCount(), 0) << "the menu is gone before the command runs";
      ++clicks;
    };
  // No choice, negative answers, an item that opens a sub-menu, a separator, the root, and an id
  // that belongs to no item.
  const int nothing[] = {
      0,    -2 /* 0xFFFFFFFE */, -1, icons->Command(), line->Command(), menu->Items()->Command(),
      40000};
  for (int answer : nothing) {
    sim.menus.trackPopupMenuAnswer = answer;
    menu->Popup(0, 0);
    EXPECT_EQ(clicks, 0) << "answer " << answer;
  }
  TMenuItem* ran = nullptr;
  // One item from the top level and one from the sub-menu. `ran` is not reset between them, but
  // the items differ, so the second round passes only if its own handler ran.
  for (TMenuItem* chosen : {display, arrows}) {
    chosen->OnClick = [&, chosen](TObject*) { ran = chosen; };
    sim.menus.trackPopupMenuAnswer = chosen->Command();
    menu->Popup(0, 0);
    EXPECT_EQ(ran, chosen);
  }
}

TEST_F(MenuTest, AnErrorInACommandIsReportedAndTheMenuGoesOn) {
  TApplication application;
  application.SetTitle("Nimbrel! 2000");
  // Thrown from inside Popup, after the loop has answered. It has to be caught there and shown in
  // a message box under the application's title.
  display->OnClick = [](TObject*) { throw std::runtime_error("Failed to set data for 'x'"); };
  sim.menus.trackPopupMenuAnswer = display->Command();
  EXPECT_NO_THROW(menu->Popup(0, 0));
  ASSERT_EQ(sim.windows.MessageBoxes().size(), 1u);
  EXPECT_EQ(sim.windows.MessageBoxes()[0].caption, "Nimbrel! 2000");
  EXPECT_EQ(sim.windows.MessageBoxes()[0].type & win::kMbIconError, win::kMbIconError);
  EXPECT_EQ(sim.menus.OpenMenuCount(), 0);
}

TEST_F(MenuTest, AnErrorInAnItemEventIsReportedAndLeavesNothingBehind) {
  TApplication application;
  application.SetTitle("Nimbrel! 2000");
  menu->OnGetItemParams = [](TMenu*, TMenuItem* item, TMenuOwnerDrawState, TFont*, TColor&,
                             std::shared_ptr<TGraphic>&, int&) {
    // Tag 5 belongs to display alone, so the other items are measured and drawn as usual around
    // the failures.
    if (item->Tag == 5) throw std::out_of_range("no such cell");
  };
  EXPECT_NO_THROW(menu->Popup(0, 0));
  ASSERT_EQ(sim.windows.MessageBoxes().size(), 2u) << "its measure and its draw";
  EXPECT_EQ(sim.windows.MessageBoxes()[0].text, "no such cell.");
  EXPECT_EQ(menu->Canvas()->Handle(), 0u);
  EXPECT_EQ(sim.gdi.OpenDcCount(), 0);
  // The draw that fails has already changed the DC, so each saved state must be restored even when
  // the event throws.
  EXPECT_EQ(sim.journal.Calls("SaveDC").size(), sim.journal.Calls("RestoreDC").size());
  EXPECT_EQ(sim.gdi.OpenGdiObjectCount(sim::GdiKind::Brush), 0);
  EXPECT_EQ(sim.gdi.OpenGdiObjectCount(sim::GdiKind::Pen), 0);
}

TEST_F(MenuTest, TheOwnerWindowGoesWithTheMenu) {
  // The handle is taken first, because it can no longer be asked for once the menu is deleted.
  const win::Hwnd w = menu->WindowHandle();
  ASSERT_TRUE(sim.windows.HasWindow(w));
  delete menu;
  EXPECT_FALSE(sim.windows.HasWindow(w));
}

}  // namespace
