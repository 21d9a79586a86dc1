# Sourced by the settings scenarios after lib.sh: starting and closing the
# real program as a person does, and reading its stored settings with Wine's
# own reg.

SETTINGS_KEY='HKCU\Software\Quillaro'
SETTINGS_SECTION='HKCU\Software\Quillaro\Nimbrel! 2000'
TRAY_X=1013 TRAY_Y=757   # the icon at the right end of Wine's taskbar
NIMBREL_TITLE="Nimbrel! 2000"

START_BUTTON=$(probe find "Shell_TrayWnd/Button")
CLOCK=$(probe find "Shell_TrayWnd/TrayNotifyWnd/TrayClockWClass")
QUICK_LAUNCH=$(probe find "Shell_TrayWnd/ReBarWindow32/ToolbarWindow32")

# The tray area as it looks without the program.
tray_crop() {
  convert "$(screenshot "$1")" -crop 16x16+1006+750 +repage -depth 8 txt:- |
    tail -n +2 | awk '{print $3}' | md5sum
}
TRAY_EMPTY=$(tray_crop tray_empty)
icon_shown() { [[ $(tray_crop tray_now) != "$TRAY_EMPTY" ]]; }

# Starts the program in the background; the scenario waits for what it expects.
nimbrel_start() {
  wine "$NIMBREL_EXE" >>"$E2E_RUN/nimbrel.log" 2>&1 </dev/null &
  NIMBREL_PID=$!
}
nimbrel_running() { kill -0 "$NIMBREL_PID" 2>/dev/null; }
# A later start in the foreground: its exit code and what it printed.
nimbrel_cmd() { CMD_TIMEOUT=30 cmd_run "$NIMBREL_EXE" "$@"; }
nimbrel_ended() { ! nimbrel_running; }

menus_open() { probe tree | grep 'class=#32768' | grep -c 'visible=1' || true; }

# Opens the menu with the right mouse button, then moves the mouse out of the
# way so the keyboard alone chooses.
open_menu() {
  xdotool mousemove "$TRAY_X" "$TRAY_Y" click 3
  probe wait "#32768" - 5000 >/dev/null || fail "the menu did not open"
  xdotool mousemove 300 200
  # The menu takes the keyboard once its owner is in the foreground, which
  # the window list does not show.
  sleep 0.3
}
# The keys that reach an item from a freshly opened menu, then Return.
choose() {
  open_menu
  probe keys "$@" return >/dev/null
  poll_until 5 "the menu closes" prints 0 menus_open
}
choose_start_button() { choose down down right down; }
choose_tray_clock() { choose down down right down down down down; }
choose_close() { choose up up; }

# "name<TAB>type<TAB>data" for each value of a key; fails when it is missing.
reg_values() {
  local out
  out=$(wine_tool reg query "$1" 2>/dev/null </dev/null) || return 1
  out=${out//$'\r'/}
  printf '%s\n' "$out" | sed -nE 's/^    (.+)    (REG_[A-Z_]+)    ?(.*)$/\1\t\2\t\3/p'
}

# The settings key, with a value in it, made to refuse writes (its values kept
# in before.tsv, to compare once the program has ended); then the program
# started and its start button hidden, so that the close has a change to store.
start_with_settings_refused() {
  wine_tool reg add "$SETTINGS_SECTION" /v Visible /d 7 /f >/dev/null 2>&1
  check "the section refuses writes" wine "$DRIVERS_DIR/deny_writes.exe" 'Software\Quillaro\Nimbrel! 2000'
  reg_values "$SETTINGS_SECTION" >"$E2E_RUN/before.tsv" || fail "the section cannot be read"
  nimbrel_start
  poll_until 20 "the icon appears in the tray" icon_shown
  choose_start_button
  poll_until 5 "the start button is hidden" not probe visible "$START_BUTTON"
}
