#!/bin/bash
# The Windows backend's user-interface calls on a real desktop: a window of
# the program painted through them, an owner-drawn popup menu, the tray icon,
# window state, and the message loop to WM_QUIT.
source "$(dirname "$0")/lib.sh"
e2e_begin ui_backend

driver_start ui "$DRIVERS_DIR/ui_driver.exe"

# Replies go through a file: driver_cmd must run in this shell to keep count.
declare -A f
ask() {
  driver_cmd ui "$1" >"$E2E_RUN/reply.txt" || fail "the driver failed at '$1'"
  while IFS='=' read -r k v; do f[$k]=$v; done <"$E2E_RUN/reply.txt"
}

ask paint
win=${f[window]}
check_eq "the window's client area is what Windows reports for its frame" \
  "0,0" "$(cut -d, -f1,2 <<<"${f[client]}")"
check_eq "a subclassing closure answers first" 42 "${f[subclassed_answer]}"
check_eq "a posted message is dispatched to the closure" 1 "${f[posted_dispatched]}"
check "the menu font has a face" test -n "$(cut -d, -f1 <<<"${f[menu_font]}")"
check_eq "the shorter record of Windows 2000 and XP gives the same menu font" \
  "${f[menu_font]}" "${f[menu_font_before_vista]}"
check "text has an extent" test "${f[text_extent]%%x*}" -gt 40

IFS=, read -r cx cy <<<"${f[client_origin]}"
shot=$(screenshot window)
# Band columns: gradient from blue at the top to grey at the bottom, column 21
# left to the class background, shadow then highlight.
check_eq "band top is RGB(128,128,255)" "#8080FF" "$(pixel $((cx + 5)) $((cy + 0)) "$shot")"
ch=$(cut -d, -f4 <<<"${f[client]}")
check_eq "band bottom is RGB(128,128,128)" "#808080" "$(pixel $((cx + 5)) $((cy + ch - 1)) "$shot")"
check_eq "column 22 is the button shadow" "#808080" "$(pixel $((cx + 22)) $((cy + 40)) "$shot")"
check_eq "column 23 is the button highlight" "#FFFFFF" "$(pixel $((cx + 23)) $((cy + 40)) "$shot")"
bg=$(pixel $((cx + 30)) $((cy + ch - 1)) "$shot")
check_eq "column 21 keeps the background" "$bg" "$(pixel $((cx + 21)) $((cy + 40)) "$shot")"
# The title in silver, upwards: its silver pixels stand taller than wide.
geom=$(convert "$shot" -crop "21x$((ch))+$cx+$cy" +repage -fill black +opaque "#C0C0C0" \
  -trim -format '%w %h' info: 2>/dev/null)
read -r tw th <<<"$geom"
check "the rotated title is drawn in the band (${tw}x${th} silver)" test "$th" -gt $((tw * 3))
check_eq "a transparent picture keeps what was under its see-through pixels" "#00C000" \
  "$(pixel $((cx + 41)) $((cy + 11)) "$shot")"
check_eq "a transparent picture paints its other pixels" "#FF0000" \
  "$(pixel $((cx + 47)) $((cy + 17)) "$shot")"
check_eq "an opaque picture paints every pixel" "#FFFF00" "$(pixel $((cx + 71)) $((cy + 11)) "$shot")"
check_eq "a fill inside the saved clip shows" "#000000" "$(pixel $((cx + 101)) $((cy + 12)) "$shot")"
check_eq "RestoreDC gives back the clip: outside it nothing was painted" "$bg" \
  "$(pixel $((cx + 110)) $((cy + 12)) "$shot")"

# The menu answers from inside its last WM_DRAWITEM and stays open 3 s.
ask menu
check_eq "every owner-drawn item was measured with its item data" "11,12,13,14" "${f[measured]}"
check_eq "and drawn with it" "11,12,13,14" "${f[drawn]:0:11}"
check_eq "items are stacked at their measured heights" "52,72" "$(cut -d, -f2,4 <<<"${f[last_item]}")"
check_eq "the clip box is the items' area" "3,72" "$(cut -d, -f2,4 <<<"${f[clip]}")"
IFS=, read -r mx my <<<"${f[menu_client_origin]}"
IFS=, read -r _ _ mw mh <<<"${f[menu_client]}"
check "WindowFromDC gives the menu window, as tall as the items" test "$mh" -ge 69
shot=$(screenshot menu)
check_eq "the menu's band starts at the clip box's top" "#8080FF" "$(pixel $((mx + 5)) $((my + 3)) "$shot")"
check_eq "and ends at its bottom" "#808080" "$(pixel $((mx + 5)) $((my + 71)) "$shot")"
check_eq "the first item is painted where its rcItem says" "#ABA000" \
  "$(pixel $((mx + 40)) $((my + 10)) "$shot")"
check_eq "the separator item too" "#808080" "$(pixel $((mx + 40)) $((my + 27)) "$shot")"
ask menu-result
check_eq "a menu closed without a choice returns 0" 0 "${f[returned]}"

ask tray
check_eq "Shell_NotifyIcon adds the icon" 1 "${f[nim_add]}"
poll_until 5 "the icon shows in the tray" bash -c \
  "convert '$(screenshot tray)' -crop 120x30+904+738 +repage -fill black +opaque '#FFFF00' -trim info: | grep -qv ' 1x1 '"
ask tray-delete
check_eq "and deletes it" 1 "${f[nim_delete]}"
check_eq "the icon is destroyed" 1 "${f[destroy_icon]}"

ask state
check_eq "SC_MINIMIZE through DefWindowProc minimises" 1 "${f[iconic]}"
check_eq "the placement says minimised" 2 "${f[minimised_showcmd]}"
check_eq "the closure saw WM_SIZE SIZE_MINIMIZED" 1 "${f[size_minimized_seen]}"
check_eq "SW_RESTORE restores" 0 "${f[restored_iconic]}"
check_eq "SetWindowPlacement moves the window" "120,110,440,350" "${f[placed_rect]}"
check_eq "another process sees the new place" "120 110 440 350" "$(probe rect "$win")"
check_eq "SetWindowTextA retitles it, UTF-8 to the wide title" "Placé" "${f[title]}"

# An empty title is not a missing one; a key tree goes with its subkeys; a
# REG_SZ is stored with exactly one terminating NUL. Wine's reg export shows
# the text but not the NUL (a value of 3 characters exports alike with 0, 1
# or 2 NULs), so the NUL is checked by the byte count the registry gives back.
ask titles
check_eq "an empty title finds only the untitled window" untitled "${f[empty_title_finds]}"
check_eq "no title finds the first window of the class" titled "${f[no_title_finds]}"
ask registry
check_eq "a key with subkeys is deleted" 0 "${f[delete_tree]}"
check_eq "and is gone" 2 "${f[open_after_delete]}"
check_eq "the REG_SZ holds six UTF-16 characters, its NUL included" 12 "${f[text_bytes]}"
wine_tool reg export 'HKCU\Software\NimbrelBackend' "$(wine_tool winepath -w "$E2E_RUN/backend.reg")" /y \
  >"$E2E_RUN/reg-export.log" 2>&1 </dev/null || fail "reg export failed: $(tr -d '\r' <"$E2E_RUN/reg-export.log" | head -n3)"
check "reg export reads the value back whole" \
  grep -qx '"Text"="Placé"' <(iconv -f UTF-16 -t UTF-8 "$E2E_RUN/backend.reg" | tr -d '\r')

# The colour dialog is modal: send the command, answer the dialog, then read.
for button in OK Cancel; do
  driver_send ui color
  dlg=$(probe wait "#32770" - 10000) || fail "the colour dialog did not open"
  check "the colour dialog's $button button is pressed" probe button "$dlg" "$button"
  _driver_reply ui 20 >"$E2E_RUN/reply.txt" || fail "no answer from the colour dialog"
  while IFS='=' read -r k v; do f[$k]=$v; done <"$E2E_RUN/reply.txt"
  if [[ $button == OK ]]; then
    check_eq "OK accepts" 1 "${f[accepted]}"
    check_eq "with the colour it was opened on (CC_RGBINIT)" 0x123456 "${f[color]}"
  else
    check_eq "Cancel does not accept" 0 "${f[accepted]}"
    check_eq "and leaves the colour" 0x123456 "${f[color]}"
  fi
done

ask quit
check_eq "WM_DESTROY's PostQuitMessage ends the loop" 0x12 "${f[quit_message]}"
check_eq "with its exit code" 5 "${f[quit_code]}"

e2e_pass
