#!/bin/bash
# Hotkeys built in: a binding from the command line holds its keys for the
# whole desktop (another program cannot have them), the keys pressed there
# (xdotool, through X as a person types) hide the desktop icons and show them
# again; --hotkeys lists the binding; keys bound twice exit 2 and keys
# another program holds exit 1, both storing nothing; after a close and a new
# start the stored binding works again, one whose keys another program took
# meanwhile is kept and marked (in use), stored values that are no binding
# are named, and no box asks anything; a skipped value is removed by
# unbinding its action and replaced by binding it again; one line's bindings
# are taken in order; unbinding lets go of the keys at once.
source "$(dirname "$0")/lib.sh"
e2e_begin hotkeys
source "$E2E_DIR/app_lib.sh"
HOTKEYS='HKCU\Software\Quillaro\Nimbrel! 2000\Hotkeys'
CTRL_ALT=3 VK_H=0x48 VK_S=0x53

icons_shown() { probe visible "$DESKTOP_VIEW" >/dev/null; }
icons_hidden() { ! icons_shown; }
boxes_open() { probe tree | grep 'class=#32770' | grep -c 'visible=1' || true; }
stored_keys() { reg_query "$HOTKEYS" "$1"; }

nimbrel_start
check "the icons are shown" icons_shown
check "no Hotkeys subkey before a binding" not bash -c \
  "wine_tool reg query 'HKCU\\Software\\Quillaro\\Nimbrel! 2000' </dev/null 2>/dev/null | grep -q Hotkeys"

# ---- a binding ----
nimbrel_cmd --hotkey toggle:icons=Ctrl+Alt+H
check_eq "--hotkey toggle:icons=Ctrl+Alt+H exits 0" 0 "$CMD_RC"
check_eq "the binding is stored beside the settings" "Ctrl+Alt+H" "$(stored_keys toggle:icons)"
check "another program can no longer hold Ctrl+Alt+H" not probe hotkey $CTRL_ALT $VK_H

xdotool key ctrl+alt+h
poll_until 5 "Ctrl+Alt+H pressed on the desktop hides the icons" icons_hidden
xdotool key ctrl+alt+h
poll_until 5 "pressed again, the icons are shown" icons_shown

# The menu key opens the tray menu, as a right click on the icon does.
nimbrel_cmd --hotkey menu=Ctrl+Alt+M
check_eq "--hotkey menu=Ctrl+Alt+M exits 0" 0 "$CMD_RC"
xdotool mousemove 300 200
xdotool key ctrl+alt+m
probe wait "#32768" - 5000 >/dev/null || fail "Ctrl+Alt+M opens the tray menu"
e2e_say "ok - Ctrl+Alt+M opens the tray menu"
probe keys escape >/dev/null
poll_until 5 "Escape closes it" menu_closed
nimbrel_cmd --hotkey menu=
check_eq "--hotkey menu= exits 0" 0 "$CMD_RC"

nimbrel_cmd --hotkeys
check_eq "--hotkeys exits 0" 0 "$CMD_RC"
check_eq "--hotkeys lists the binding" "toggle:icons=Ctrl+Alt+H" "$CMD_OUT"

# ---- keys bound twice, keys another program holds ----
nimbrel_cmd --hotkey hide:clock=ctrl+alt+h
check_eq "a second binding on the same keys exits 2" 2 "$CMD_RC"
check "it names the binding" contains '"hide:clock=Ctrl+Alt+H"' "$CMD_ERR"
check "nothing is stored for it" not stored_keys hide:clock

RELEASE=$E2E_RUN/release-ctrl-alt-s
probe_bg holder hotkey $CTRL_ALT $VK_S "Z:${RELEASE//\//\\}"
poll_until 10 "another program holds Ctrl+Alt+S" grep -q 'held=1' "$E2E_RUN/holder.out"
nimbrel_cmd --hotkey show:icons=Ctrl+Alt+S
check_eq "a binding on keys another program holds exits 1" 1 "$CMD_RC"
check "it says which keys are in use" contains "Ctrl+Alt+S are in use" "$CMD_ERR"
check "nothing is stored for it" not stored_keys show:icons
touch "$RELEASE"
poll_until 10 "the other program lets go" grep -q 'released' "$E2E_RUN/holder.out"

nimbrel_cmd --hotkeys
check_eq "--hotkeys still lists the one binding" "toggle:icons=Ctrl+Alt+H" "$CMD_OUT"
check_eq "no box was shown" 0 "$(boxes_open)"

# ---- a close and a new start ----
nimbrel_cmd --close
check_eq "--close exits 0" 0 "$CMD_RC"
poll_until 10 "the program ends" not nimbrel_running
check "the keys are let go with it" probe hotkey $CTRL_ALT $VK_H
# Stored values that are no binding: an unknown action, a number.
wine_tool reg add "$HOTKEYS" /v fly /d Ctrl+F /f >/dev/null 2>&1 </dev/null
wine_tool reg add "$HOTKEYS" /v toggle:clock /t REG_DWORD /d 7 /f >/dev/null 2>&1 </dev/null
# Keys stored for two actions: the later in the order of names is skipped.
wine_tool reg add "$HOTKEYS" /v toggle:start /d Ctrl+Alt+H /f >/dev/null 2>&1 </dev/null
# A binding whose keys another program has taken by the next logon.
wine_tool reg add "$HOTKEYS" /v show:clock /d Ctrl+Alt+S /f >/dev/null 2>&1 </dev/null
rm -f "$RELEASE"
probe_bg holder hotkey $CTRL_ALT $VK_S "Z:${RELEASE//\//\\}"
poll_until 10 "another program holds Ctrl+Alt+S before the start" grep -q 'held=1' "$E2E_RUN/holder.out"

nimbrel_start
nimbrel_cmd --status
check "the new start runs" test "$CMD_RC" = 0
check "--status marks the keys taken by another program" \
  grep -qx 'show:clock=Ctrl+Alt+S (in use)' <<<"$CMD_OUT"
check_eq "no box at the start" 0 "$(boxes_open)"
check_eq "the binding in use stays stored" "Ctrl+Alt+S" "$(stored_keys show:clock)"
touch "$RELEASE"
poll_until 10 "the other program lets go" grep -q 'released' "$E2E_RUN/holder.out"
nimbrel_cmd --hotkey show:clock=Ctrl+Alt+S
check_eq "bound again once free, it exits 0" 0 "$CMD_RC"
nimbrel_cmd --hotkeys
check "--hotkeys no longer marks it" grep -qx 'show:clock=Ctrl+Alt+S' <<<"$CMD_OUT"
xdotool key ctrl+alt+h
poll_until 5 "after a new start Ctrl+Alt+H hides the icons" icons_hidden
xdotool key ctrl+alt+h
poll_until 5 "and shows them again" icons_shown
nimbrel_cmd --hotkeys
check "--hotkeys lists the binding" grep -qx 'toggle:icons=Ctrl+Alt+H' <<<"$CMD_OUT"
check "--hotkeys names the unknown action" grep -q '^fly=Ctrl+F (skipped: unknown action "fly"' <<<"$CMD_OUT"
check "--hotkeys names the number" grep -qx 'toggle:clock (skipped: not a text value)' <<<"$CMD_OUT"
check "--hotkeys names the second action on the same keys" \
  grep -qx 'toggle:start=Ctrl+Alt+H (skipped: the keys of toggle:icons)' <<<"$CMD_OUT"

# ---- what the start skipped ----
# Unbound, a skipped value is removed, or a later start would bind it.
nimbrel_cmd --hotkey toggle:clock=
check_eq "--hotkey toggle:clock= on the skipped number exits 0" 0 "$CMD_RC"
check "the number is no longer stored" not stored_keys toggle:clock
# Bound again, the action's new keys replace it.
nimbrel_cmd --hotkey toggle:start=Ctrl+Alt+K
check_eq "--hotkey toggle:start=Ctrl+Alt+K over the skipped one exits 0" 0 "$CMD_RC"
check_eq "its new keys are stored" "Ctrl+Alt+K" "$(stored_keys toggle:start)"
nimbrel_cmd --hotkeys
check "--hotkeys lists its new keys" grep -qx 'toggle:start=Ctrl+Alt+K' <<<"$CMD_OUT"
check "and no skipped line of either" not grep -q 'toggle:start=Ctrl+Alt+H\|^toggle:clock' <<<"$CMD_OUT"
nimbrel_cmd --hotkey toggle:start=
check_eq "--hotkey toggle:start= exits 0" 0 "$CMD_RC"
# One command line is taken in order: keys freed in it go to another action.
nimbrel_cmd --hotkey show:icons=Ctrl+Alt+J --hotkey show:icons= --hotkey hide:icons=Ctrl+Alt+J
check_eq "keys bound, freed and bound to another action in one line: exit 0" 0 "$CMD_RC"
nimbrel_cmd --hotkeys
check "--hotkeys lists the last action on them" grep -qx 'hide:icons=Ctrl+Alt+J' <<<"$CMD_OUT"
check "and not the freed one" not grep -q '^show:icons=' <<<"$CMD_OUT"
nimbrel_cmd --hotkey hide:icons=
# Element names in any case, as in the actions.
nimbrel_cmd --hide ICONS
check_eq "--hide ICONS exits 0" 0 "$CMD_RC"
poll_until 5 "and hides the icons" icons_hidden
nimbrel_cmd --show Icons
poll_until 5 "--show Icons shows them" icons_shown

# ---- unbinding ----
nimbrel_cmd --hotkey toggle:icons=
check_eq "--hotkey toggle:icons= exits 0" 0 "$CMD_RC"
check "the binding is no longer stored" not stored_keys toggle:icons
check "another program can hold Ctrl+Alt+H at once" probe hotkey $CTRL_ALT $VK_H
nimbrel_cmd --hotkeys
check "--hotkeys lists no binding" not grep -q '^toggle:icons=' <<<"$CMD_OUT"

nimbrel_cmd --close
check_eq "--close exits 0" 0 "$CMD_RC"
e2e_pass
