#!/bin/bash
source "$(dirname "$0")/lib.sh"
E2E_DPI=${E2E_DPI:-144}
e2e_begin "dpi_$E2E_DPI"
source "$E2E_DIR/app_lib.sh"
nimbrel_start
probe tree | grep -i nimbrel || true
wine "$EXE" >>"$E2E_RUN/second.log" 2>&1 </dev/null || true
about=$(probe wait TForm "$TITLE" 5000) || true
echo "about=$about"
probe info "$about"
probe rect "$about"
screenshot about >/dev/null
open_menu
probe info "$MENU"
probe rect "$MENU"
screenshot menu >/dev/null
probe keys escape
e2e_pass
