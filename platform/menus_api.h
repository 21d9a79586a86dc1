// Pop-up menus, the tray icon and the colour dialog.
// Part of the platform interface; see platform/win_api.h for the conventions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/win_types.h"

namespace win {

class MenusApi {
 public:
  virtual ~MenusApi() = default;

  virtual Handle CreatePopupMenu() = 0;
  // `idOrSubmenu` is the command id, or the sub-menu's handle with MF_POPUP.
  // `itemData` reaches WM_MEASUREITEM / WM_DRAWITEM of owner-drawn items.
  virtual bool AppendMenuA(Handle menu, DWord flags, std::uint64_t idOrSubmenu,
                           std::uint64_t itemData, const std::string& text) = 0;
  virtual bool DestroyMenu(Handle menu) = 0;
  // The item's MF_ state bits (MF_HILITE while it is selected);
  // kMenuStateNone when the menu has no such item.
  virtual DWord GetMenuState(Handle menu, DWord idOrPosition, DWord flags) = 0;
  // Always TPM_RETURNCMD: the chosen command id, 0 when none.
  virtual int TrackPopupMenu(Handle menu, DWord flags, int x, int y, Hwnd owner) = 0;
  virtual bool Shell_NotifyIconA(DWord message, const NotifyIconData& data) = 0;
  // ChooseColorA: true and the colour when the user accepts.
  virtual bool ChooseColorA(Hwnd owner, DWord flags, DWord* color, DWord customColors[16]) = 0;
};

}  // namespace win
