#!/bin/bash
# The real TNewDesktop.ShowArrows switches "IsShortcut" under HKCR\lnkfile, as
# Wine's own reg tool sees it: it reads what the registry holds and writes
# only where that differs from what is asked.
source "$(dirname "$0")/lib.sh"
e2e_begin shortcut_arrows

lnk='HKCR\lnkfile'
arrow() { reg_query "$lnk" IsShortcut; }
has_arrow() { arrow >/dev/null; }
plant() { wine_tool reg add "$lnk" /v IsShortcut /t REG_SZ /d "$1" /f >/dev/null 2>&1 </dev/null; }
unplant() { wine_tool reg delete "$lnk" /v IsShortcut /f >/dev/null 2>&1 </dev/null; }
get() { driver_cmd comp get MD.ShowArrows; }

check "Wine's lnkfile holds IsShortcut to begin with" has_arrow

driver_start comp "$DRIVERS_DIR/components_driver.exe"
check_eq "right after construction the flag reads the registry" "ShowArrows=true" "$(get)"
check "construction left the value in place" has_arrow

plant marker
driver_cmd comp set MD.ShowArrows true >/dev/null
check_eq "True where the value is there touches nothing" marker "$(arrow)"

driver_cmd comp set MD.ShowArrows false >/dev/null
check "False removes IsShortcut" not has_arrow
check_eq "and the flag says so" "ShowArrows=false" "$(get)"
driver_cmd comp set MD.ShowArrows true >/dev/null
check_eq "True writes an empty value" "" "$(arrow)"
check "as REG_SZ" \
  bash -c "wine_tool reg query '$lnk' /v IsShortcut </dev/null | grep -q 'IsShortcut *REG_SZ'"

# Another program changes the value behind the component's back.
unplant
check_eq "the flag follows the registry" "ShowArrows=false" "$(get)"
driver_cmd comp set MD.ShowArrows true >/dev/null
check "True after the value was removed elsewhere writes it again" has_arrow
plant ""
driver_cmd comp set MD.ShowArrows false >/dev/null
check "False after the value was written elsewhere removes it" not has_arrow
driver_cmd comp set MD.ShowArrows false >/dev/null
check "False twice leaves it absent" not has_arrow
driver_cmd comp rebuild >/dev/null

e2e_pass
