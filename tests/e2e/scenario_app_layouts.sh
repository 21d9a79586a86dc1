#!/bin/bash
# The real program on one shell layout (E2E_LAYOUT: 2000, xp, 7, 10 or 11):
# the label colours reach the desktop's list view at the first start; each
# option of "Desktop options" that the shell can honour hides and shows its
# element (on 10 also the second taskbar's); the others are greyed in the
# menu, choosing them does nothing and their check marks are stored as they
# were; "Close" shows everything again. E2E_ORB_TITLE titles 7's start orb
# as a translated Windows does (e.g. "Starten").
source "$(dirname "$0")/lib.sh"
LAYOUT=${E2E_LAYOUT:-2000}
ORB_TITLE=${E2E_ORB_TITLE:-Start}
[[ $ORB_TITLE == Start ]] || E2E_SHELL_ARGS+=" --orb-title $ORB_TITLE"
e2e_begin "app_layout_$LAYOUT${E2E_ORB_TITLE:+_$E2E_ORB_TITLE}"
source "$E2E_DIR/app_lib.sh"
SECTION='HKCU\Software\Quillaro\Nimbrel! 2000'

OPTIONS=(desktop start tasks quick clock)
declare -A keys=([desktop]="down down right" [start]="down down right down"
  [tasks]="down down right down down" [quick]="down down right down down down"
  [clock]="down down right down down down down")
declare -A stored=([desktop]=Showdesktop1 [start]=Startbuttonvisible1
  [tasks]=ApplicationSwitchbarvisible1 [quick]=Quicklaunchvisible1 [clock]=TrayClockVisible1)
# Each option's element on this layout ("" where the shell has none), the
# second taskbar's, and whether the menu must grey the option.
declare -A chain=([desktop]=Progman/SHELLDLL_DefView
  [start]=Shell_TrayWnd/Button [quick]=Shell_TrayWnd/ReBarWindow32/ToolbarWindow32
  [tasks]=Shell_TrayWnd/ReBarWindow32/MSTaskSwWClass/MSTaskListWClass
  [clock]=Shell_TrayWnd/TrayNotifyWnd/TrayClockWClass)
declare -A second=() greyed=()
list_chain=Progman/SHELLDLL_DefView/SysListView32=FolderView
case $LAYOUT in
  2000)
    list_chain="Progman/SHELLDLL_DefView/SysListView32="
    chain[tasks]=Shell_TrayWnd/ReBarWindow32/MSTaskSwWClass/SysTabControl32 ;;
  xp) chain[tasks]=Shell_TrayWnd/ReBarWindow32/MSTaskSwWClass/ToolbarWindow32 ;;
  7) chain[start]=Button=$ORB_TITLE ;;
  10)
    chain[start]=Shell_TrayWnd/Start=Start chain[quick]=""
    second=([start]=Shell_SecondaryTrayWnd/Start=Start
      [tasks]=Shell_SecondaryTrayWnd/WorkerW/MSTaskListWClass
      [clock]=Shell_SecondaryTrayWnd/ClockButton)
    greyed=([quick]=1) ;;
  11)
    # The old children are there, under the XAML content that is drawn.
    chain[start]=Shell_TrayWnd/Start=Start chain[quick]="" chain[clock]=""
    greyed=([start]=1 [tasks]=1 [quick]=1 [clock]=1) ;;
  *) fail "unknown layout $LAYOUT" ;;
esac

declare -A window=() window2=()
for o in "${OPTIONS[@]}"; do
  if [[ -n ${chain[$o]} ]]; then
    window[$o]=$(probe find "${chain[$o]}") || fail "$LAYOUT: the shell has no ${chain[$o]}"
    check "$LAYOUT: ${chain[$o]} starts visible" probe visible "${window[$o]}"
  fi
  if [[ -n ${second[$o]:-} ]]; then
    window2[$o]=$(probe find "${second[$o]}") || fail "$LAYOUT: the shell has no ${second[$o]}"
  fi
done
list=$(probe find "$list_chain") || fail "$LAYOUT: no desktop list view $list_chain"

nimbrel_start
poll_until 5 "$LAYOUT: the labels are transparent from the first start" \
  contains "textbkcolor=0xFFFFFFFF" "$(probe listview "$list")"
check "$LAYOUT: the label text has the form's colour" \
  contains "textcolor=0x80000008" "$(probe listview "$list")"

# ---- the menu greys what this shell cannot do ----
desktop_options_offered "$LAYOUT" "${!greyed[@]}"

# ---- each option ----
for o in "${OPTIONS[@]}"; do
  if [[ -n ${greyed[$o]:-} ]]; then
    open_menu
    probe keys ${keys[$o]} return >/dev/null
    sleep 0.3
    probe keys escape escape >/dev/null
    poll_until 5 "$LAYOUT: the menu closes after the greyed \"$o\"" menu_closed
    if [[ -n ${window[$o]:-} ]]; then
      check "$LAYOUT: choosing the greyed \"$o\" leaves its old window visible" probe visible "${window[$o]}"
    fi
    continue
  fi
  choose ${keys[$o]}
  poll_until 5 "$LAYOUT: \"$o\" hides ${chain[$o]}" not probe visible "${window[$o]}"
  if [[ -n ${window2[$o]:-} ]]; then
    check "$LAYOUT: \"$o\" hides the second taskbar's ${second[$o]#*/} too" \
      not probe visible "${window2[$o]}"
  fi
  choose ${keys[$o]}
  poll_until 5 "$LAYOUT: \"$o\" again shows ${chain[$o]}" probe visible "${window[$o]}"
  if [[ -n ${window2[$o]:-} ]]; then
    check "$LAYOUT: \"$o\" shows the second taskbar's ${second[$o]#*/} too" \
      probe visible "${window2[$o]}"
  fi
done

# ---- hidden at the end; "Close" shows them all again ----
for o in "${OPTIONS[@]}"; do
  [[ -z ${greyed[$o]:-} ]] || continue
  choose ${keys[$o]}
  poll_until 5 "$LAYOUT: \"$o\" hidden before Close" not probe visible "${window[$o]}"
done
choose up up
poll_until 10 "$LAYOUT: \"Close\" ends the program" not nimbrel_running
for o in "${OPTIONS[@]}"; do
  for h in ${window[$o]:-} ${window2[$o]:-}; do
    check "$LAYOUT: \"$o\" element $h is visible after Close" probe visible "$h"
  done
  want=False
  [[ -z ${greyed[$o]:-} ]] || want=True
  check_eq "$LAYOUT: the stored check mark of \"$o\"" "$want" "$(reg_query "$SECTION" "${stored[$o]}_Checked")"
done

e2e_pass
