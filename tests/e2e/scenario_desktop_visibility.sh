#!/bin/bash
# The real TNewDesktop finds the classic shell's seven windows, and each of its
# visibility switches hides and shows its window as another process sees it.
source "$(dirname "$0")/lib.sh"
e2e_begin desktop_visibility

driver_start desktop "$DRIVERS_DIR/desktop_driver.exe"

# What TNewDesktop found must be what the shell really has.
declare -A found
while IFS='=' read -r name hwnd; do found[$name]=$hwnd; done < <(driver_cmd desktop handles)
declare -A chain=(
  [IconListWindow]="Progman/SHELLDLL_DefView/SysListView32="
  [DesktopViewWindow]="Progman/SHELLDLL_DefView"
  [TaskBarWindow]="Shell_TrayWnd"
  [TrayClockWindow]="Shell_TrayWnd/TrayNotifyWnd/TrayClockWClass"
  [AppSwitchBarWindow]="Shell_TrayWnd/ReBarWindow32/MSTaskSwWClass/SysTabControl32"
  [QuickLaunchWindow]="Shell_TrayWnd/ReBarWindow32/ToolbarWindow32"
  [StartButtonWindow]="Shell_TrayWnd/Button"
)
for name in IconListWindow DesktopViewWindow TaskBarWindow TrayClockWindow AppSwitchBarWindow \
  QuickLaunchWindow StartButtonWindow; do
  want=$(probe find "${chain[$name]}")
  [[ $want != 0x0 ]] || fail "the shell has no ${chain[$name]}"
  check_eq "$name is the shell's ${chain[$name]} ($want)" "$want" "${found[$name]:-none}"
done
check "the taskbar found is the fixture's, not Wine's" \
  probe find "Shell_TrayWnd/TrayNotifyWnd"

# Each switch: off hides its window, on shows it again.
declare -A window=(
  [ShowDesktop]=DesktopViewWindow [ShowTaskBar]=TaskBarWindow
  [ShowTrayClock]=TrayClockWindow [ShowAppSwitchBar]=AppSwitchBarWindow
  [ShowQuickLaunch]=QuickLaunchWindow [ShowStartButton]=StartButtonWindow
)
for prop in ShowDesktop ShowTaskBar ShowTrayClock ShowAppSwitchBar ShowQuickLaunch ShowStartButton; do
  hwnd=${found[${window[$prop]}]}
  check "$prop starts visible" probe visible "$hwnd"
  read -r left top right bottom < <(probe rect "$hwnd")
  ((bottom <= 748)) || bottom=748  # below lies Wine's own taskbar
  driver_cmd desktop set "$prop" false >/dev/null
  poll_until 5 "$prop false hides ${window[$prop]}" not probe visible "$hwnd"
  # The parent repaints the place: no stale pixels of the hidden window.
  poll_until 5 "nothing of ${window[$prop]} is left on screen" \
    test "$(colors_in "$left" "$top" "$right" "$bottom")" = 1
  if [[ $prop == ShowDesktop ]]; then
    check "the icon list is hidden with the desktop view" not probe visible "${found[IconListWindow]}"
    check_eq "the icon list keeps its own visible flag" 1 "$(window_field "${found[IconListWindow]}" own)"
  fi
  if [[ $prop == ShowTaskBar ]]; then
    check "the start button is hidden with the taskbar" not probe visible "${found[StartButtonWindow]}"
  fi
  driver_cmd desktop set "$prop" true >/dev/null
  poll_until 5 "$prop true shows ${window[$prop]} again" probe visible "$hwnd"
done
check "the icon list is visible again with the desktop view" probe visible "${found[IconListWindow]}"
screenshot desktop_restored >/dev/null

e2e_pass
