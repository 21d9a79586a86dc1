// The tray icon used as a user uses it: a right click as the shell reports
// it, and the menu that follows answered by an item's caption. For the tests
// that run the whole program on the simulated Windows.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "components/trayicon.h"
#include "platform/sim/sim_windows.h"

namespace support {

// The button going down and up, posted to the icon's window as the shell
// posts it; it is handled when the messages are next pumped.
inline void PostRightClick(sim::SimWindows& sim, const vcl::TCoolTrayIcon& icon) {
  for (win::DWord m : {win::kWmRButtonDown, win::kWmRButtonUp})
    sim.windows.PostMessageA(icon.WindowHandle(), vcl::TCoolTrayIcon::kCallbackMessage,
                             vcl::TCoolTrayIcon::kIconId, m);
}

// Every menu opened from now on picks the item with this caption; a menu
// without it fails the test and picks nothing.
inline void AnswerMenusWith(sim::SimWindows& sim, const std::string& caption) {
  sim.menus.onTrackPopupMenu = [&sim, caption](win::Handle menu, win::Hwnd) {
    const auto id = sim.menus.MenuCommand(menu, caption);
    EXPECT_TRUE(id) << "no menu item \"" << caption << "\"";
    return id ? static_cast<int>(*id) : 0;
  };
}

// The item chosen from the tray menu, and everything it set off handled.
inline void ChooseFromTrayMenu(sim::SimWindows& sim, const vcl::TCoolTrayIcon& icon,
                               const std::string& caption) {
  AnswerMenusWith(sim, caption);
  PostRightClick(sim, icon);
  sim.windows.PumpMessages();
}

}  // namespace support
