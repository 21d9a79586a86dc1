// Menus, the tray and the colour dialog of the simulated Windows. A pop-up
// menu is shown the way Wine shows it: the owner hears WM_INITMENUPOPUP, then
// measures and draws its owner-drawn items on a menu window of its own.
//
// Layout, kept simple and exact so tests can assert it: owner-drawn items get
// their measured height; other items are 19 high (separators 9). Every item
// is as wide as the widest measured width + menuItemExtraWidth (other items
// count 7 pixels per character + 20). The items are stacked from (3, 3)
// inside a 3-pixel border. The DC's clip box is the whole menu window, as on
// Windows, where the border is not part of the client area (Wine clips to
// the items' area instead). Nothing paints the menu's background.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/menus_api.h"
#include "platform/sim/sim_gdi.h"
#include "platform/sim/sim_journal.h"
#include "platform/sim/sim_window_manager.h"

namespace sim {

struct MenuEntry {
  DWord flags = 0;
  std::uint64_t id = 0;  // command id; 0 for a sub-menu
  Handle submenu = 0;    // with MF_POPUP
  std::uint64_t itemData = 0;
  std::string text;
  bool hilite = false;  // the selected item of a shown menu
};

struct Menu {
  std::vector<MenuEntry> items;
};

// One showing of a menu's owner-drawn items: the DC they were drawn on
// (readable with Pixel after the menu has closed) and each item's rcItem.
struct MenuPaint {
  Handle menu = 0;
  Hwnd window = 0;  // the menu window, gone once the menu has closed
  Hdc dc = 0;
  std::vector<Rect> itemRects;  // one per item, owner-drawn or not
};

class Menus : public MenusApi {
 public:
  // `handles` is the one GDI numbers its objects with.
  Menus(Journal& journal, HandleCounter& handles, WindowManager& windows, Gdi& gdi);

  // ---- reading and driving ----
  bool HasMenu(Handle menu) const { return menus_.count(menu) != 0; }
  const Menu& MenuOf(Handle menu) const;
  int OpenMenuCount() const { return static_cast<int>(menus_.size()); }
  // The command id of the first item with this text, searching sub-menus.
  std::optional<std::uint64_t> MenuCommand(Handle menu, const std::string& text) const;
  // What Windows does when sub-menu `position` of `menu` opens while the
  // owner tracks it: WM_INITMENUPOPUP, then measuring and drawing its items.
  MenuPaint ShowSubMenu(Hwnd owner, Handle menu, int position);
  const std::vector<MenuPaint>& MenuPaints() const { return menuPaints_; }
  // Selects item `position` of a shown menu (-1: none), as the arrow keys or
  // the mouse do.
  void HighlightMenuItem(Handle menu, int position);
  // A character key pressed while `menu` is shown and none of its items has
  // it as its mark: Windows asks the owner with WM_MENUCHAR. The answer is
  // returned; MNC_SELECT has moved the selection to its item already.
  LResult PressMenuChar(Hwnd owner, Handle menu, char16_t key);
  std::vector<NotifyIconData> TrayIcons() const;
  // What a shell's restart does to the notification area: no icon is left.
  void TakeTrayIconsAway() { trayIcons_.clear(); }

  // ---- knobs ----
  // ChooseColorA: the colour the user picks, or nullopt for Cancel.
  std::optional<DWord> chooseColorAnswer;
  // TrackPopupMenu's answer, asked after the menu has been painted; when
  // onTrackPopupMenu is set it answers instead (and may call ShowSubMenu).
  int trackPopupMenuAnswer = 0;
  int menuItemExtraWidth = 14;  // what Wine adds to the widest measured width
  std::function<int(Handle menu, Hwnd owner)> onTrackPopupMenu;

  // ---- the calls ----
  Handle CreatePopupMenu() override;
  bool AppendMenuA(Handle menu, DWord flags, std::uint64_t idOrSubmenu, std::uint64_t itemData,
                   const std::string& text) override;
  bool DestroyMenu(Handle menu) override;
  DWord GetMenuState(Handle menu, DWord idOrPosition, DWord flags) override;
  int TrackPopupMenu(Handle menu, DWord flags, int x, int y, Hwnd owner) override;
  bool Shell_NotifyIconA(DWord message, const NotifyIconData& data) override;
  bool ChooseColorA(Hwnd owner, DWord flags, DWord* color, DWord customColors[16]) override;

 private:
  MenuPaint PaintMenu(Handle menu, Hwnd owner, int x, int y, int position);
  void CloseMenuWindow(const MenuPaint& paint);

  Journal& journal_;
  HandleCounter& handles_;
  WindowManager& windowManager_;
  Gdi& gdi_;
  std::map<Handle, Menu> menus_;
  std::vector<MenuPaint> menuPaints_;
  std::map<std::pair<Hwnd, DWord>, NotifyIconData> trayIcons_;
};

}  // namespace sim
