#!/bin/bash
# The real TNewDesktop.ApplyIconColors on the fixture's desktop list view:
# another process reads back the text colour applied, CLR_NONE as the back
# colour when transparent, and the given back colour when not.
source "$(dirname "$0")/lib.sh"
e2e_begin icon_colors

list=$(probe find "Progman/SHELLDLL_DefView/SysListView32=")
[[ $list != 0x0 ]] || fail "the fixture has no desktop list view"
lv() { probe listview "$list" | sed -n "s/^$1=//p"; }
items=$(lv count)
((items > 0)) || fail "the fixture's list view has no icons"

driver_start comp "$DRIVERS_DIR/components_driver.exe"

driver_cmd comp colors 0x0000FF00 0x00123456 true false >/dev/null
check_eq "transparent: the text colour arrives" 0x0000FF00 "$(lv textcolor)"
check_eq "transparent: the back colour is CLR_NONE, the given one ignored" 0xFFFFFFFF "$(lv textbkcolor)"
screenshot transparent_green >/dev/null

driver_cmd comp colors 0x000000FF 0x00C0C0C0 false false >/dev/null
check_eq "opaque: the text colour arrives" 0x000000FF "$(lv textcolor)"
check_eq "opaque: the given back colour arrives" 0x00C0C0C0 "$(lv textbkcolor)"
screenshot opaque_red_on_silver >/dev/null

driver_cmd comp colors 0x80000008 0x8000000F false false >/dev/null
check_eq "a system text colour travels unchanged" 0x80000008 "$(lv textcolor)"
check_eq "a system back colour travels unchanged" 0x8000000F "$(lv textbkcolor)"

# Active Desktop: the colours, then the settings broadcast instead of a redraw.
driver_cmd comp colors 0x00FFFFFF 0x00000000 true true >/dev/null
check_eq "active desktop: the text colour arrives" 0x00FFFFFF "$(lv textcolor)"
check_eq "active desktop: CLR_NONE back colour" 0xFFFFFFFF "$(lv textbkcolor)"
check_eq "the icons are all still there" "$items" "$(lv count)"
check "the desktop list view is still visible" probe visible "$list"

e2e_pass
