#include "desktop/ShellElements.h"

#include "desktop/ShellLookups.h"

const TShellElementRow kShellElements[kShellElementCount] = {
    {seDesktop, "icons", "ShowDesktop", FindDesktopView, nullptr, false},
    {seStartButton, "start", "ShowStartButton", FindStartButton, FindSecondaryStartButton, true},
    {seAppSwitchBar, "switchbar", "ShowAppSwitchBar", FindAppSwitchBar, FindSecondaryAppSwitchBar,
     true},
    {seQuickLaunch, "quicklaunch", "ShowQuickLaunch", FindQuickLaunch, nullptr, true},
    {seTrayClock, "clock", "ShowTrayClock", FindTrayClock, FindSecondaryTrayClock, true},
    // A whole window of its own, which hides whatever draws on it.
    {seTaskBar, "taskbar", "ShowTaskBar", FindTaskBar, SecondaryTaskbarItself, false},
    // Its two parts, by what stays true across a reboot, a lock and a
    // monitor plugged in or out, rather than by monitor numbers.
    {seMainTaskBar, "maintaskbar", "ShowMainTaskBar", FindTaskBar, nullptr, false},
    {seOtherTaskBars, "othertaskbars", "ShowOtherTaskBars", nullptr, SecondaryTaskbarItself, false},
    {seTrayIcons, "tray", "ShowTrayIcons", FindTrayIcons, nullptr, true},
};

// The rows stand in their ids' order.
const TShellElementRow& RowOf(TShellElement element) { return kShellElements[element]; }

const TShellElementRow* ElementNamed(const std::string& name) {
  for (const TShellElementRow& row : kShellElements)
    if (name == row.name) return &row;
  return nullptr;
}

std::string ElementNameList() {
  std::string list;
  for (const TShellElementRow& row : kShellElements)
    list += std::string(list.empty() ? "" : ", ") + row.name;
  return list;
}
