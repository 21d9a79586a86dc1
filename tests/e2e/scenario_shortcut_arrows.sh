#!/bin/bash
# The real TNewDesktop.ShowArrows switches "IsShortcut" under HKCR\lnkfile, as
# Wine's own reg tool sees it, and touches it only when the flag changes.
source "$(dirname "$0")/lib.sh"
e2e_begin shortcut_arrows

lnk='HKCR\lnkfile'
arrow() { reg_query "$lnk" IsShortcut; }
has_arrow() { arrow >/dev/null; }
plant() { wine_tool reg add "$lnk" /v IsShortcut /t REG_SZ /d "$1" /f >/dev/null 2>&1 </dev/null; }

check "Wine's lnkfile holds IsShortcut to begin with" has_arrow

driver_start comp "$DRIVERS_DIR/components_driver.exe"
driver_cmd comp set MD.ShowArrows false >/dev/null
check "False right after construction leaves the value in place" has_arrow

plant marker
driver_cmd comp set MD.ShowArrows true >/dev/null
check_eq "True after construction writes the value although it was there" "" "$(arrow)"
check "it is an empty REG_SZ" \
  bash -c "wine_tool reg query '$lnk' /v IsShortcut </dev/null | grep -q 'IsShortcut *REG_SZ'"

plant marker
driver_cmd comp set MD.ShowArrows true >/dev/null
check_eq "the same value again touches nothing" marker "$(arrow)"

driver_cmd comp set MD.ShowArrows false >/dev/null
check "False removes IsShortcut" not has_arrow
driver_cmd comp set MD.ShowArrows true >/dev/null
check "True brings it back" has_arrow
driver_cmd comp set MD.ShowArrows false >/dev/null
check "False removes it again" not has_arrow

plant ""
driver_cmd comp set MD.ShowArrows false >/dev/null
check "False twice: the second one touches nothing" has_arrow
check_eq "the flag reads back" "ShowArrows=false" "$(driver_cmd comp get MD.ShowArrows)"
driver_cmd comp rebuild >/dev/null

e2e_pass
