/*
 * Simulates pop-up menus, notification area icons and the colour dialog, all held in memory. An
 * API call is journaled first and gives up at once if a failure rule hits it. Showing a menu,
 * whether tracked or as a sub-menu, goes through one painting routine that sends the owner its
 * messages, lays the items out on a temporary window and keeps a record of the result; the window
 * is then closed. The owner's code runs in the middle of this and may change the menus, so menus
 * are looked up again or copied around those messages.
 */
#include "platform/sim/sim_menus.h"

#include <algorithm>
#include <stdexcept>

#include "platform/sim/sim_geometry.h"

namespace sim {

namespace {

std::string NotifyText(const NotifyIconData& d) {
  return "{hwnd " + Hex(d.hwnd) + ", uID " + Dec(d.uID) + ", uFlags " + Hex(d.uFlags) +
         ", uCallbackMessage " + Hex(d.uCallbackMessage) + ", hIcon " + Hex(d.hIcon) +
         ", szTip \"" + d.szTip + "\"}";
}

std::string NimName(DWord message) {
  switch (message) {
    case kNimAdd:
      return "NIM_ADD";
    case kNimModify:
      return "NIM_MODIFY";
    case kNimDelete:
      return "NIM_DELETE";
    default:
      return Hex(message);
  }
}

}  // namespace

Menus::Menus(Journal& journal, HandleCounter& handles, WindowManager& windows, Gdi& gdi)
    : journal_(journal), handles_(handles), windowManager_(windows), gdi_(gdi) {}

// ----------------------------------------------------------- menus

Handle Menus::CreatePopupMenu() {
  if (journal_.Record("CreatePopupMenu", "")) return 0;
  // The shared counter starts at 0x100, so if this is its first use the handle is 0x3E000000 +
  // 0x400 = 0x3E000400.
  const Handle h = 0x3E000000 + (handles_.Next()) * 4;
  // Indexing alone adds an empty menu, which is what makes the handle known to HasMenu.
  menus_[h];
  journal_.SetResult(Hex(h));
  return h;
}

bool Menus::AppendMenuA(Handle menu, DWord flags, std::uint64_t idOrSubmenu, std::uint64_t itemData,
                        Text text) {
  if (journal_.Record("AppendMenuA", Hex(menu) + ", " + Hex(flags) + ", " + Hex(idOrSubmenu) +
                                         ", " + Hex(itemData) + ", " + Quote(text)))
    return false;
  const bool popup = (flags & kMfPopup) != 0;
  // A sub-menu must exist before it is attached, so menus are built from the inside out.
  if (!HasMenu(menu) || (popup && !HasMenu(idOrSubmenu))) {
    journal_.SetResult("FALSE");
    return false;
  }
  MenuEntry e;
  e.flags = flags;
  // An entry has either an id or a sub-menu, and the other is 0. Later code tells the two kinds
  // apart by whether submenu is set.
  e.id = popup ? 0 : idOrSubmenu;
  e.submenu = popup ? idOrSubmenu : 0;
  e.itemData = itemData;
  e.text = text;
  menus_[menu].items.push_back(e);
  return true;
}

bool Menus::DestroyMenu(Handle menu) {
  if (journal_.Record("DestroyMenu", Hex(menu))) return false;
  if (!HasMenu(menu)) {
    journal_.SetResult("FALSE");
    return false;
  }
  // Works through a list of handles instead of recursing. Sub-menus go with their parent, and a
  // handle that is already gone, for instance one attached in two places, is skipped.
  std::vector<Handle> todo{menu};
  while (!todo.empty()) {
    const Handle m = todo.back();
    todo.pop_back();
    auto it = menus_.find(m);
    if (it == menus_.end()) continue;
    for (const auto& e : it->second.items)
      if (e.submenu) todo.push_back(e.submenu);
    menus_.erase(it);
  }
  return true;
}

DWord Menus::GetMenuState(Handle menu, DWord idOrPosition, DWord flags) {
  if (journal_.Record("GetMenuState", Hex(menu) + ", " + Dec(idOrPosition) + ", " + Hex(flags)))
    return kMenuStateNone;
  const MenuEntry* found = nullptr;
  auto it = menus_.find(menu);
  if (it != menus_.end()) {
    const auto& items = it->second.items;
    // The same number is an index or a command id depending on the flag. The search by id passes
    // over sub-menu entries, whose id of 0 would otherwise match a query for 0.
    if (flags & kMfByPosition) {
      if (idOrPosition < items.size()) found = &items[idOrPosition];
    } else {
      for (const auto& e : items)
        if (!e.submenu && e.id == idOrPosition) found = &e;
    }
  }
  if (!found) {
    journal_.SetResult(Hex(kMenuStateNone));
    return kMenuStateNone;
  }
  // Like Windows: the state bits of the item, the flags it was made with.
  const DWord state = (found->flags & (kMfChecked | kMfGrayed | kMfDisabled | kMfSeparator |
                                       kMfOwnerDraw | kMfPopup)) |
                      (found->hilite ? kMfHilite : 0);
  journal_.SetResult(Hex(state));
  return state;
}

void Menus::HighlightMenuItem(Handle menu, int position) {
  // at() throws std::out_of_range for an unknown menu. A position that matches no index, such as
  // -1, clears the highlight from every item.
  auto& items = menus_.at(menu).items;
  for (size_t i = 0; i < items.size(); ++i) items[i].hilite = static_cast<int>(i) == position;
}

LResult Menus::PressMenuChar(Hwnd owner, Handle menu, char16_t key) {
  const LResult answer =
      windowManager_.Deliver(owner, kWmMenuChar, static_cast<WParam>(MakeLParam(key, kMfPopup)),
                             static_cast<LParam>(menu));
  // The owner's answer packs an action in the high word and an item position in the low word:
  // 0x00020003 splits into action 2 and position 3. The menu is looked up again afterwards because
  // the owner may have destroyed it while answering.
  const DWord what = (static_cast<DWord>(answer) >> 16) & 0xFFFF;
  const int position = static_cast<int>(answer & 0xFFFF);
  if (what == kMncSelect && HasMenu(menu) && position < static_cast<int>(menus_[menu].items.size()))
    HighlightMenuItem(menu, position);
  return answer;
}

const Menu& Menus::MenuOf(Handle menu) const {
  auto it = menus_.find(menu);
  if (it == menus_.end()) throw std::out_of_range("no simulated menu " + Hex(menu));
  return it->second;
}

std::optional<std::uint64_t> Menus::MenuCommand(Handle menu, const std::string& text) const {
  auto it = menus_.find(menu);
  if (it == menus_.end()) return std::nullopt;
  // Searches depth first in item order, so a match inside an earlier sub-menu wins over a later
  // item at this level. The text of a sub-menu entry itself is not compared.
  for (const auto& e : it->second.items) {
    if (!e.submenu && e.text == text) return e.id;
    if (e.submenu)
      if (auto id = MenuCommand(e.submenu, text)) return id;
  }
  return std::nullopt;
}

MenuPaint Menus::PaintMenu(Handle menu, Hwnd owner, int x, int y, int position) {
  MenuPaint mp;
  mp.menu = menu;
  // Sent before the items are read, so an owner that fills or changes its menu at this moment has
  // the new items measured and drawn.
  windowManager_.Deliver(owner, kWmInitMenuPopup, menu, MakeLParam(position, 0));
  // The owner may have destroyed the menu in its handler. The result then has no window, no DC and
  // no rectangles, and is not added to the recorded paints.
  if (!HasMenu(menu)) return mp;
  // A copy, because the measure and draw messages run owner code that could change the menu during
  // the loops.
  const std::vector<MenuEntry> items = menus_[menu].items;
  // For a sub-menu the owner is given its handle as the item id, cut to 32 bits.
  auto itemId = [](const MenuEntry& e) { return static_cast<DWord>(e.submenu ? e.submenu : e.id); };
  std::vector<int> heights;
  int width = 0;
  for (const auto& e : items) {
    int w = 0, h = 0;
    if (e.flags & kMfOwnerDraw) {
      MeasureItem mi{kOdtMenu, itemId(e), 0, 0, e.itemData};
      // The owner writes its size into mi through this pointer, so mi is read only after the call
      // returns. An owner that ignores the message leaves 0 by 0.
      windowManager_.Deliver(owner, kWmMeasureItem, 0, reinterpret_cast<LParam>(&mi));
      w = mi.itemWidth;
      h = mi.itemHeight;
    } else if (e.flags & kMfSeparator) {
      h = 9;
    } else {
      // An item with 4 characters asks for 7 * 4 + 20 = 48 pixels.
      w = 7 * CharCount(e.text) + 20;
      h = 19;
    }
    heights.push_back(h);
    width = std::max(width, w);
  }
  int total = 0;
  for (int h : heights) total += h;
  // Added once, after the widest item is known: 48 becomes 62 with the default extra of 14.
  width += menuItemExtraWidth;
  mp.window = windowManager_.AddWindow("#32768", "", 0, true);
  Window& mw = windowManager_.WindowOf(mp.window);
  mw.style = kWsPopup;
  // The 6 is the 3-pixel border on both sides. A width of 62 and two items of 19 give a window of
  // 68 by 44.
  mw.normalRect = mw.rect = Rect{x, y, x + width + 6, y + total + 6};
  mp.dc = gdi_.WindowDc(mp.window);
  int top = 3;
  for (size_t i = 0; i < items.size(); ++i) {
    const MenuEntry& e = items[i];
    // Rectangles are relative to the menu window, starting inside the border. Items that are not
    // owner-drawn get one too, which keeps itemRects in step with the item positions.
    const Rect rc{3, top, 3 + width, top + heights[i]};
    mp.itemRects.push_back(rc);
    top += heights[i];
    if (!(e.flags & kMfOwnerDraw)) continue;
    DWord state = 0;
    if (e.flags & kMfChecked) state |= kOdsChecked;
    if (e.flags & kMfGrayed) state |= kOdsGrayed;
    if (e.flags & kMfDisabled) state |= kOdsDisabled;
    DrawItem di{kOdtMenu, itemId(e), kOdaDrawEntire, state, menu, mp.dc, rc, e.itemData};
    windowManager_.Deliver(owner, kWmDrawItem, 0, reinterpret_cast<LParam>(&di));
  }
  menuPaints_.push_back(mp);
  return mp;
}

void Menus::CloseMenuWindow(const MenuPaint& paint) {
  gdi_.Release(paint.dc);
  // A paint that stopped early has window 0 and nothing to remove.
  if (paint.window) windowManager_.RemoveWindow(paint.window);
}

MenuPaint Menus::ShowSubMenu(Hwnd owner, Handle menu, int position) {
  const Menu& m = MenuOf(menu);
  // Rejects a wrong position or a plain item with an exception, so a mistake in a test shows
  // instead of painting nothing.
  if (position < 0 || position >= static_cast<int>(m.items.size()) ||
      !m.items[static_cast<size_t>(position)].submenu)
    throw std::invalid_argument("item " + Dec(position) + " of " + Hex(menu) + " is no sub-menu");
  const MenuPaint mp =
      PaintMenu(m.items[static_cast<size_t>(position)].submenu, owner, 0, 0, position);
  CloseMenuWindow(mp);
  return mp;
}

int Menus::TrackPopupMenu(Handle menu, DWord flags, int x, int y, Hwnd owner) {
  if (journal_.Record("TrackPopupMenu", Hex(menu) + ", " + Hex(flags) + ", " + Dec(x) + ", " +
                                            Dec(y) + ", " + Hex(owner)))
    return 0;
  // Taken now because painting and the callback can journal further calls, after which the latest
  // line is no longer this one.
  const size_t line = journal_.LastLine();
  if (!HasMenu(menu) || !windowManager_.HasWindow(owner)) {
    journal_.SetResult(line, "0");
    return 0;
  }
  const MenuPaint mp = PaintMenu(menu, owner, x, y, 0);
  // Asked while the menu window still exists, so the callback can open sub-menus or inspect the
  // drawing before the close below.
  const int answer = onTrackPopupMenu ? onTrackPopupMenu(menu, owner) : trackPopupMenuAnswer;
  CloseMenuWindow(mp);
  journal_.SetResult(line, Dec(answer));
  return answer;
}

// --------------------------------------------- tray, colour dialog

bool Menus::Shell_NotifyIconA(DWord message, const NotifyIconData& data) {
  if (journal_.Record("Shell_NotifyIconA", NimName(message) + ", " + NotifyText(data)))
    return false;
  // An icon is identified by window and id together, so two windows can use the same id. Adding an
  // existing pair fails, as does modifying a missing one.
  const auto key = std::make_pair(data.hwnd, data.uID);
  auto it = trayIcons_.find(key);
  bool ok = false;
  switch (message) {
    case kNimAdd:
      if (it == trayIcons_.end()) {
        trayIcons_[key] = data;
        ok = true;
      }
      break;
    case kNimModify:
      if (it != trayIcons_.end()) {
        NotifyIconData& d = it->second;
        // Only the fields named by the caller's flags are taken over; the others keep their
        // earlier values. The flags themselves add up, so an icon added with just a picture and
        // later given a tip ends with both flags.
        if (data.uFlags & kNifMessage) d.uCallbackMessage = data.uCallbackMessage;
        if (data.uFlags & kNifIcon) d.hIcon = data.hIcon;
        if (data.uFlags & kNifTip) d.szTip = data.szTip;
        d.uFlags |= data.uFlags;
        ok = true;
      }
      break;
    case kNimDelete:
      ok = trayIcons_.erase(key) != 0;
      break;
    default:
      break;
  }
  journal_.SetResult(Bool(ok));
  return ok;
}

std::vector<NotifyIconData> Menus::TrayIcons() const {
  std::vector<NotifyIconData> out;
  for (const auto& [k, d] : trayIcons_) out.push_back(d);
  return out;
}

bool Menus::ChooseColorA(Hwnd owner, DWord flags, DWord* color, DWord customColors[16]) {
  (void)customColors;
  if (journal_.Record("ChooseColorA", Hex(owner) + ", " + Hex(flags) + ", " + Hex(*color)))
    return false;
  // No answer stands for Cancel, and the caller's colour stays as it was.
  if (!chooseColorAnswer) {
    journal_.SetResult("FALSE");
    return false;
  }
  *color = *chooseColorAnswer;
  journal_.SetResult("TRUE " + Hex(*color));
  return true;
}

}  // namespace sim
