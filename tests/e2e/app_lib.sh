# Sourced by the scenarios of the program itself: the real Nimbrel.exe on
# the classic-shell desktop, used as a person would (the right mouse button on
# its tray icon, the keyboard in its menu, the mouse on its windows). They
# never choose Shutdown, Reboot or Log off.
EXE=$(nimbrel_exe) || fail "Nimbrel.exe is not built"
TRAY_X=1013 TRAY_Y=757          # the icon at the right end of Wine's taskbar
TITLE="Nimbrel! 2000"
RUN_KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'

# The classic layout's windows; a shell of another layout may lack some ("").
START_BUTTON=$(probe find "Shell_TrayWnd/Button" || true)
DESKTOP_VIEW=$(probe find "Progman/SHELLDLL_DefView" || true)
CLOCK=$(probe find "Shell_TrayWnd/TrayNotifyWnd/TrayClockWClass" || true)
ICON_LIST=$(probe find "Progman/SHELLDLL_DefView/SysListView32=" || true)

# The tray area as it looks without the program.
tray_crop() { convert "$(screenshot "$1")" -crop 16x16+1006+750 +repage -depth 8 txt:- | tail -n +2 | awk '{print $3}' | md5sum; }
TRAY_EMPTY=$(tray_crop tray_empty)
icon_shown() { [[ $(tray_crop tray_now) != "$TRAY_EMPTY" ]]; }
icon_gone() { [[ $(tray_crop tray_now) == "$TRAY_EMPTY" ]]; }

# A start that is not waited for: what it shows first is the point.
nimbrel_launch() {
  wine "$EXE" >>"$E2E_RUN/nimbrel.log" 2>&1 </dev/null &
  NIMBREL_PID=$!
}
# A program that ends before its icon shows is said at once, with its exit
# code; one that still runs after the wait is said to run.
nimbrel_start() {
  local what="the icon appears in the tray" end=$((SECONDS + 20)) rc=0
  nimbrel_launch
  E2E_LAST=$what
  until icon_shown; do
    if ! nimbrel_running; then
      wait "$NIMBREL_PID" || rc=$?
      fail "$what (the program ended first, exit code $rc)"
    fi
    ((SECONDS < end)) || fail "$what (not within 20s; the program still runs)"
    sleep 0.1
  done
  e2e_say "ok - $what"
}
nimbrel_running() { kill -0 "$NIMBREL_PID" 2>/dev/null; }
# The keys of the records of what is hidden, as `reg` names them (HKCU\...),
# a line each: this session's, and any other left there; nothing while none.
hidden_records() {
  wine_tool reg query 'HKCU\Software\Quillaro' </dev/null 2>/dev/null | tr -d '\r' |
    grep -F 'hidden now' | sed 's/^HKEY_CURRENT_USER/HKCU/' || true
}
# The Linux pid of the program a command start started (no child of the
# scenario's shell, so `wait` cannot have it): the one of this session.
program_unix_pid() {
  local pid
  for pid in $(pgrep -u "$(id -u)" -f 'Nimbrel\.exe --started-for-commands'); do
    tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qxF "WINEPREFIX=$E2E_PREFIX" &&
      { echo "$pid"; return 0; }
  done
  return 1
}
# A later start in the foreground, as a script runs it: its exit code
# (CMD_RC) and what it printed (CMD_OUT, CMD_ERR, also in files).
nimbrel_cmd() { cmd_run "$EXE" "$@"; }

# Top-level windows titled like the program that are visible (the about
# window or the application window: either would give it a taskbar button).
visible_windows() { probe tree | grep -F "title=\"$TITLE\"" | grep -c 'visible=1' || true; }

menus_open() { probe tree | grep 'class=#32768' | grep -c 'visible=1' || true; }
menu_closed() { [[ $(menus_open) == 0 ]]; }

# Opens the menu with the right mouse button, then moves the mouse out of the
# way so the keyboard alone chooses.
open_menu() {
  xdotool mousemove "$TRAY_X" "$TRAY_Y" click 3
  MENU=$(probe wait "#32768" - 5000) || fail "the menu did not open"
  xdotool mousemove 300 200
  # The menu takes the keyboard once its owner is in the foreground.
  sleep 0.3
}
# keys to reach an item from a freshly opened menu, then Return.
choose() {
  open_menu
  probe keys "$@" return >/dev/null
  poll_until 5 "the menu closes after $*" menu_closed
}


# desktop_options_offered <label> [greyed option...]: opens "Desktop options"
# and checks on a screenshot which of its five options (desktop start tasks
# quick clock) the menu offers: an offered caption is inked black (white on
# the selected first row), a greyed one grey and never black.
desktop_options_offered() {
  local label=$1 o
  shift
  local -A grey=()
  for o in "$@"; do grey[$o]=1; done
  open_menu
  probe keys down down right >/dev/null
  sleep 0.3
  local sub
  sub=$(probe tree | awk -v top="$MENU" '/class=#32768 / && /visible=1/ {
    h = $1; sub(/hwnd=/, "", h); if (h != top) print h }' | head -n1)
  [[ -n $sub ]] || fail "$label: the Desktop options sub-menu did not open"
  local l t r b
  read -r l t r b < <(probe rect "$sub")
  local shot
  shot=$(screenshot "desktop_options_${label// /_}")
  # The frame (3), "Show desktop", a separator (9), then four items of one height.
  local h=$(((b - t - 6 - 9) / 5)) i=0
  for o in desktop start tasks quick clock; do
    local top=$((t + 3 + i * h))
    ((i == 0)) || top=$((top + 9))
    i=$((i + 1))
    local ink='#000000'
    [[ $o != desktop ]] || ink='#FFFFFF'
    local crop="$((r - l - 8))x$((h - 2))+$((l + 4))+$((top + 1))"
    local offered greyed
    offered=$(convert "$shot" -crop "$crop" +repage -depth 8 txt:- | grep -c "$ink" || true)
    greyed=$(convert "$shot" -crop "$crop" +repage -depth 8 txt:- | grep -c '#808080' || true)
    if [[ -n ${grey[$o]:-} ]]; then
      check "$label: \"$o\" is greyed (grey caption, no $ink)" test "$offered" = 0 -a "$greyed" -gt 0
    else
      check "$label: \"$o\" is offered ($ink caption)" test "$offered" -gt 0
    fi
  done
  probe keys escape escape >/dev/null
  poll_until 5 "$label: the menu closes" menu_closed
}

# The shell's appbar state, as another program reads it (ABM_GETSTATE): 2 on
# top, 3 with auto-hide.
appbar_state() { probe appbar state | sed -n 's/^state=\([0-9]*\) .*/\1/p'; }
# Ended from outside, as "End task" ends it.
nimbrel_kill() {
  wine_tool taskkill /f /im Nimbrel.exe >"$E2E_RUN/taskkill.log" 2>&1 </dev/null ||
    fail "taskkill /f /im Nimbrel.exe failed: $(tr -d '\r' <"$E2E_RUN/taskkill.log")"
  poll_until 10 "taskkill ends the program" not nimbrel_running
}
