#!/bin/bash
# The classic shell on each of its layouts: the window tree another process
# finds is the one that shell had, Wine's tray corner stays usable, and a
# restart makes every window again with new handles and the same layout.
source "$(dirname "$0")/lib.sh"
E2E_TIMEOUT=${E2E_TIMEOUT:-270}  # six shells one after the other, as CTest allows
e2e_begin shell_layouts

# layout  chain that must name a visible window ("!" first: must name none).
# "7w" is layout 7 with the desktop view moved under a top-level WorkerW.
TREE=$(cat <<'EOF'
2000 Progman/SHELLDLL_DefView/SysListView32=
2000 Shell_TrayWnd/Button=Start
2000 Shell_TrayWnd/ReBarWindow32/ToolbarWindow32=Quick Launch
2000 Shell_TrayWnd/ReBarWindow32/MSTaskSwWClass/SysTabControl32
2000 Shell_TrayWnd/TrayNotifyWnd/TrayClockWClass
2000 Shell_TrayWnd/TrayNotifyWnd/ToolbarWindow32=Notification Area
2000 !Shell_TrayWnd/TrayNotifyWnd/SysPager
2000 !Progman/SHELLDLL_DefView/SysListView32=FolderView
2000 !Shell_SecondaryTrayWnd
2000 !WorkerW
xp Progman/SHELLDLL_DefView/SysListView32=FolderView
xp Shell_TrayWnd/Button=Start
xp Shell_TrayWnd/ReBarWindow32/ToolbarWindow32=Quick Launch
xp Shell_TrayWnd/ReBarWindow32/MSTaskSwWClass/ToolbarWindow32
xp Shell_TrayWnd/TrayNotifyWnd/TrayClockWClass
xp Shell_TrayWnd/TrayNotifyWnd/SysPager/ToolbarWindow32=Notification Area
xp !Shell_TrayWnd/ReBarWindow32/MSTaskSwWClass/SysTabControl32
xp !Shell_SecondaryTrayWnd
7 Progman/SHELLDLL_DefView/SysListView32=FolderView
7 Button=Start
7 Shell_TrayWnd/ReBarWindow32/ToolbarWindow32=Quick Launch
7 Shell_TrayWnd/ReBarWindow32/MSTaskSwWClass/MSTaskListWClass
7 Shell_TrayWnd/TrayNotifyWnd/TrayClockWClass
7 Shell_TrayWnd/TrayNotifyWnd/SysPager/ToolbarWindow32=Notification Area
7 !Shell_TrayWnd/Button
7 !Shell_TrayWnd/Start
7 !WorkerW
7w WorkerW/SHELLDLL_DefView/SysListView32=FolderView
7w Button=Start
7w Shell_TrayWnd/ReBarWindow32/MSTaskSwWClass/MSTaskListWClass
7w !Progman/SHELLDLL_DefView
10 Progman/SHELLDLL_DefView/SysListView32=FolderView
10 Shell_TrayWnd/Start=Start
10 Shell_TrayWnd/ReBarWindow32/MSTaskSwWClass/MSTaskListWClass
10 Shell_TrayWnd/TrayNotifyWnd/TrayClockWClass
10 Shell_TrayWnd/TrayNotifyWnd/SysPager/ToolbarWindow32=Notification Area
10 Shell_SecondaryTrayWnd/Start=Start
10 Shell_SecondaryTrayWnd/WorkerW/MSTaskListWClass
10 Shell_SecondaryTrayWnd/ClockButton
10 !Shell_TrayWnd/Button
10 !Shell_TrayWnd/ReBarWindow32/ToolbarWindow32
10 !Button=Start
11 Progman/SHELLDLL_DefView/SysListView32=FolderView
11 Progman/WorkerW
11 Shell_TrayWnd/Start=Start
11 Shell_TrayWnd/ReBarWindow32/MSTaskSwWClass/MSTaskListWClass
11 Shell_TrayWnd/TrayNotifyWnd
11 Shell_TrayWnd/TrayNotifyWnd/SysPager/ToolbarWindow32=Notification Area
11 Shell_TrayWnd/Windows.UI.Composition.DesktopWindowContentBridge
11 !Shell_TrayWnd/TrayNotifyWnd/TrayClockWClass
11 !Shell_TrayWnd/ReBarWindow32/ToolbarWindow32
11 !Shell_SecondaryTrayWnd
EOF
)

rows() { awk -v l="$1" '$1 == l { sub(/^[^ ]+ /, ""); print }' <<<"$TREE"; }
hwnd_of() { probe find "$1"; }
field() { window_field "$1" "$2"; }
# The taskbar as drawn, left of its clock (which may tick meanwhile).
taskbar_look() { convert "$(screenshot "$1")" -crop 860x28+0+740 +repage -depth 8 rgb:- | md5sum; }

# Every row of the layout holds; prints "chain<TAB>hwnd" for the windows found.
check_tree() {
  local layout=$1 row
  while IFS= read -r row; do
    if [[ $row == !* ]]; then
      check "$layout: no ${row#!}" not hwnd_of "${row#!}"
    else
      local h
      h=$(hwnd_of "$row") || fail "$layout: no $row"
      check "$layout: $row is there and visible ($h)" probe visible "$h"
      printf '%s\t%s\n' "$row" "$h" >>"$E2E_RUN/found-$layout.txt"
    fi
  done < <(rows "$layout")
}

# One tray program for the whole scenario: it adds its icon again whenever a
# shell says "TaskbarCreated" (each new shell, each restart).
TRAY_OUT=$E2E_RUN/tray.out
lines_are() { test "$(grep -c "$2" "$3")" = "$1"; }  # <count> <pattern> <file>
probe_bg tray trayicon 600000 "probe icon" readd
poll_until 10 "a tray icon is accepted through the fixture's taskbar" grep -q "added=1" "$TRAY_OUT"
icons=1 clicks=0

first=1
for layout in 2000 xp 7 10 11 7w; do
  if ((!first)); then
    e2e_fixture_stop
    E2E_SHELL_ARGS=""
    [[ $layout != 7w ]] || E2E_SHELL_ARGS="--desktop workerw"
    e2e_fixture_start "${layout%w}"
    icons=$((icons + 1))
    poll_until 10 "$layout: told by the new shell, the tray program adds its icon again" \
      lines_are $((icons - 1)) readded=1 "$TRAY_OUT"
  fi
  first=0
  check_eq "$layout: the fixtures saw every NIM_ADD" "$icons" "$(shell_nim_adds)"
  clicks=$((clicks + 1))
  probe click 1013 757 right
  poll_until 5 "$layout: a right click on Wine's tray corner reaches the icon's owner" \
    lines_are "$clicks" callback=WM_RBUTTONUP "$TRAY_OUT"
  rm -f "$E2E_RUN/found-$layout.txt"
  check_tree "$layout"
  check_eq "$layout: the fixture says its layout" "ready layout=${layout%w}" \
    "$(grep '^ready' "$SHELL_LOG" | tail -n1 | tr -d '\r')"

  tray=$(hwnd_of Shell_TrayWnd)
  case $layout in
    7 | 7w)
      orb=$(hwnd_of Button=Start)
      check_eq "7: the start button is of the taskbar's thread" "$(field "$tray" tid)" "$(field "$orb" tid)"
      check_eq "7: the start button is owned by the taskbar" "$tray" "$(field "$orb" owner)"
      IFS=, read -r _ top _ bottom <<<"$(field "$orb" rect)"
      check_eq "7: the start button lies on the taskbar's row" "740 768" "$top $bottom"
      if [[ $layout == 7w ]]; then
        check "7w: Progman is still there" hwnd_of Progman
      fi
      ;;
    10)
      second=$(hwnd_of Shell_SecondaryTrayWnd)
      check_eq "10: the second taskbar is a strip along the top" "0,0,1024,28" "$(field "$second" rect)"
      check_eq "10: the second taskbar is of the shell's process" "$(field "$tray" pid)" "$(field "$second" pid)"
      ;;
    11)
      bridge=$(hwnd_of Shell_TrayWnd/Windows.UI.Composition.DesktopWindowContentBridge)
      check_eq "11: the XAML content covers the taskbar" "$(field "$tray" rect)" "$(field "$bridge" rect)"
      before=$(taskbar_look taskbar11_before)
      for old in Shell_TrayWnd/Start Shell_TrayWnd/ReBarWindow32 Shell_TrayWnd/TrayNotifyWnd; do
        h=$(hwnd_of "$old")
        probe show "$h" hide
        check "11: $old is hidden" not probe visible "$h"
      done
      check_eq "11: hiding the old children changes nothing on screen" "$before" "$(taskbar_look taskbar11_after)"
      ;;
  esac

  screenshot "layout-$layout" >/dev/null

  # A restart: every window new, none of the old left, the same layout; the
  # icon it passed on is taken from Wine's tray and comes back when asked.
  shell_restart || fail "$layout: the restart command failed"
  icons=$((icons + 1))
  poll_until 10 "$layout: after the restart the tray program adds its icon again" \
    lines_are $((icons - 1)) readded=1 "$TRAY_OUT"
  mv "$E2E_RUN/found-$layout.txt" "$E2E_RUN/found-$layout-before.txt"
  check_tree "$layout"
  while IFS=$'\t' read -r chain old new; do
    check "$layout: after the restart $chain is a new window ($old -> $new)" test "$new" != "$old"
    check "$layout: the old $chain is gone" not probe info "$old"
  done < <(paste "$E2E_RUN/found-$layout-before.txt" <(cut -f2 "$E2E_RUN/found-$layout.txt"))
  pid=$(field "$(hwnd_of Shell_TrayWnd)" pid)
  tree=$(probe tree)
  check_eq "$layout: one taskbar of the fixture after the restart" 1 \
    "$(grep -c "class=Shell_TrayWnd .*pid=$pid " <<<"$tree")"
done

e2e_pass
