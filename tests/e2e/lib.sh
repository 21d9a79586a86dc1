# Sourced by the end-to-end scenarios and by ./run.sh.
#
# A scenario gets its own X display (Xvfb unless told to use $DISPLAY), its
# own copy of a prepared Wine prefix, one Wine session on the "shell" virtual
# desktop with the classic-shell fixture in it, and helpers to look and act:
#
#   e2e_begin <name>             everything above; the session always ends on exit
#   probe <args>                 a probe.exe command (`wine probe.exe` lists them)
#   probe_once <args>            the same in a probe.exe of its own
#   probe_bg <name> <args>       one left running, output in $E2E_RUN/<name>.out
#   check <what> <cmd...>        prints "ok - what" or fails the scenario
#   check_eq <what> <want> <got>
#   poll_until <secs> <what> <cmd...>   retries cmd every 0.1 s
#   not <cmd...>, contains <needle> <text>, prints <want> <cmd...>
#                                small predicates for the two above
#   fail <message>
#   wine_tool <name> [args]      one of Wine's own tools (reg, cmd, winepath) by its path
#   driver_start <name> <exe> [args]    a command-loop program under Wine
#   driver_cmd <name> <line>     sends one command, prints its reply lines
#   window_field <hwnd> <key>    one field of `probe info` (own, visible, rect, pid...)
#   reg_query <key> <value>      data of a registry value via Wine's reg
#   reg_text <key> <value>       the exact text of a string value (reg export)
#   reg_export <key> <file>, reg_text_in <file> <value>   the same, one export for many values
#   screenshot <name>            $E2E_RUN/<name>.png
#   pixel <x> <y> [png]          "#RRGGBB" of one pixel (new screenshot if no png)
#   colors_in <l> <t> <r> <b> [png]  number of distinct colours in a rectangle
#   box_hwnd <file>, other_box <hwnd>   a `probe msgbox` file's hwnd; another box is open
#   e2e_pass                     ends the scenario successfully
#
# The classic shell (tools/classic-shell) imitates one Windows shell's window
# tree: E2E_LAYOUT=2000 (default), xp, 7, 10 or 11, set before e2e_begin;
# E2E_SHELL_ARGS adds switches (e.g. "--desktop workerw" on 7 or 10).
#   shell_restart                its windows destroyed and made again (new handles),
#                                the tray icons it passed on to Wine's tray removed,
#                                "TaskbarCreated" broadcast; returns when done
#   shell_relayout               every child of its taskbars shown again, then a
#                                WM_SETTINGCHANGE broadcast; returns when done
#   shell_nim_adds               how many NIM_ADD it received in this scenario
#   e2e_fixture_stop, e2e_fixture_start [layout]  another shell process, e.g. another layout
# E2E_DPI=120|144|192 gives the session that many pixels per inch (LogPixels,
# which Wine reads as each process starts; set before e2e_begin).
# E2E_LAYOUT=none starts no classic shell: the scenario runs on Wine's own desktop,
# whose explorer has the only "Shell_TrayWnd" (with a start "Button") and no "Progman".
# Its log, $SHELL_LOG, has one line per event: "ready layout=NAME", "tray NIM_ADD
# owner=0x.. id=N result=R" (every Shell_NotifyIcon message it passed on, by its
# NIM_ name), "removed owner=0x.. id=N result=R" (on a restart), "restart",
# "broadcast TaskbarCreated" (after every "ready", the first one too),
# "relayout shown=N", "broadcast WM_SETTINGCHANGE", "quit", "appbar ABM_GETSTATE|ABM_SETSTATE
# state=N" (the taskbar's appbar state it keeps, as it stands after the message).
#
# Outputs of every long-lived process go to files in $E2E_RUN: a process that
# keeps the runner's pipe open would stall CTest.

E2E_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
REPO_DIR=$(cd "$E2E_DIR/../.." && pwd)
NIMBREL_BUILD=${NIMBREL_BUILD:-$REPO_DIR/build/win64}
PROBE_EXE=$NIMBREL_BUILD/tools/probe/probe.exe
SHELL_EXE=$NIMBREL_BUILD/tools/classic-shell/classic-shell.exe
DRIVERS_DIR=$NIMBREL_BUILD/tests/e2e/drivers
E2E_SCREEN=1024x768
E2E_LAYOUT=${E2E_LAYOUT:-2000}
E2E_SHELL_ARGS=${E2E_SHELL_ARGS:-}

export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

E2E_NAME=""
E2E_RUN=""
E2E_PREFIX=""
E2E_XVFB_PID=""
E2E_PASSED=0
E2E_LAST=""          # the check in progress, for the failure report
E2E_SESSION_UP=0
E2E_PREFIX_DIR=${E2E_PREFIX_DIR:-}   # a prefix kept between runs (run.sh); else a temp copy
# Per driver: the fd of its stdin and its pid. How many output lines were
# read is kept in a file, since replies are often read in a $(...) subshell.
declare -A E2E_DRIVER_FD=() E2E_DRIVER_PID=()

e2e_say() { printf '%s\n' "$*"; }

# Wine's own tools (reg, cmd, winepath, wineboot) by their path. `wine reg`
# starts start.exe, whose ShellExecuteEx now and then fails under load
# ("Internal error", exit 1) before reg.exe runs at all; an exe named by its
# path is loaded directly. Exported for the checks that run `bash -c`.
wine_tool() {
  local name=$1
  shift
  wine "C:\\windows\\system32\\$name.exe" "$@"
}
export -f wine_tool

# cmd_run <exe> [args...]: a start in the foreground, as a script runs it:
# its exit code (CMD_RC) and what it printed (CMD_OUT, CMD_ERR, also in files).
# CMD_TIMEOUT (seconds), if set, bounds it.
cmd_run() {
  local began=${EPOCHREALTIME//[.,]/}
  CMD_RC=0
  ${CMD_TIMEOUT:+timeout "$CMD_TIMEOUT"} wine "$@" >"$E2E_RUN/cmd.out" 2>"$E2E_RUN/cmd.err" \
    </dev/null || CMD_RC=$?
  local ms=$(((${EPOCHREALTIME//[.,]/} - began) / 1000))
  CMD_OUT=$(tr -d '\r' <"$E2E_RUN/cmd.out")
  CMD_ERR=$(tr -d '\r' <"$E2E_RUN/cmd.err")
  # Kept in a file, as checks run it in a subshell: a failure then says
  # what the last command answered, and how long it ran (a Wine start that
  # fails before the program runs ends within milliseconds, silently under
  # WINEDEBUG=-all).
  printf '%s: exit %s after %s ms, stdout [%.300s], stderr [%.300s]\n' \
    "${1##*/}${2:+ ${*:2}}" "$CMD_RC" "$ms" "$CMD_OUT" "$CMD_ERR" >"$E2E_RUN/last_command"
}

fail() {
  e2e_say "FAIL - $*"
  [[ -z $E2E_RUN || ! -f $E2E_RUN/last_command ]] ||
    e2e_say "   the last command: $(cat "$E2E_RUN/last_command")"
  E2E_LAST="$*"
  exit 1
}

# ---------------------------------------------------------------- tools

e2e_need() {
  local tool missing=()
  for tool in wine wineserver Xvfb import convert; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
  done
  if ((${#missing[@]})); then
    e2e_say "missing tools: ${missing[*]} (run ./scripts/deps.sh, or ./test.sh which calls it)"
    exit 2
  fi
  for f in "$PROBE_EXE" "$SHELL_EXE"; do
    [[ -f $f ]] || { e2e_say "not built: $f (build the win64 build: ./scripts/build.sh win64)"; exit 2; }
  done
}

# ---------------------------------------------------------------- display

# Starts a private Xvfb unless a display is there and E2E_XVFB is not 1.
e2e_display_start() {
  if [[ -n ${DISPLAY:-} && ${E2E_XVFB:-0} != 1 ]]; then
    return 0
  fi
  local dfile="$E2E_RUN/xvfb.display"
  : >"$dfile"
  # -displayfd lets the server pick a free display number, so parallel
  # scenarios and other users of the machine never collide.
  Xvfb -displayfd 3 -screen 0 "${E2E_SCREEN}x24" -nolisten tcp 3>"$dfile" \
    >"$E2E_RUN/xvfb.log" 2>&1 </dev/null &
  E2E_XVFB_PID=$!
  local i
  for ((i = 0; i < 100; i++)); do
    if grep -q '^[0-9]' "$dfile" 2>/dev/null; then
      export DISPLAY=":$(head -n1 "$dfile")"
      return 0
    fi
    kill -0 "$E2E_XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  fail "Xvfb did not start (see $E2E_RUN/xvfb.log)"
}

# ---------------------------------------------------------------- prefix

# The template is made once per build dir (about 15 s) and copied per run
# (about 1 s). It is rebuilt when Wine or prefix.reg change.
e2e_prefix_template() {
  local base="$NIMBREL_BUILD/e2e" tmpl="$NIMBREL_BUILD/e2e/prefix-template"
  mkdir -p "$base"
  local stamp
  stamp="$(wine --version 2>/dev/null) $(cksum <"$E2E_DIR/prefix.reg")"
  (
    flock 9
    if [[ -f $tmpl/.stamp && $(cat "$tmpl/.stamp") == "$stamp" ]]; then
      exit 0
    fi
    e2e_say "preparing the Wine prefix template (once per build dir)..."
    local new="$tmpl.new.$$"
    rm -rf "$new"
    mkdir -p "$new"
    # No display: wineboot needs none and shows nothing.
    (
      export WINEPREFIX="$new"
      unset DISPLAY
      wine_tool wineboot -i >"$base/wineboot.log" 2>&1 </dev/null
      wine_tool reg import "$E2E_DIR/prefix.reg" >>"$base/wineboot.log" 2>&1 </dev/null
      wineserver -w
    ) || { rm -rf "$new"; exit 1; }
    [[ -f $new/user.reg ]] || { rm -rf "$new"; exit 1; }
    printf '%s' "$stamp" >"$new/.stamp"
    rm -rf "$tmpl"
    mv "$new" "$tmpl"
  ) 9>"$base/prefix.lock" || fail "could not prepare the Wine prefix (see $base/wineboot.log)"
  E2E_TEMPLATE=$tmpl
}

# ---------------------------------------------------------------- session

e2e_session_start() {
  export WINEPREFIX="$E2E_PREFIX"
  # Detached from our output: wineserver, services and explorer live on.
  wineserver -p >/dev/null 2>&1 </dev/null
  wine_tool cmd /c exit >/dev/null 2>&1 </dev/null
  E2E_SESSION_UP=1
}

e2e_session_stop() {
  ((E2E_SESSION_UP)) || return 0
  E2E_SESSION_UP=0
  local name
  for name in "${!E2E_DRIVER_FD[@]}"; do
    exec {E2E_DRIVER_FD[$name]}>&- 2>/dev/null || true
  done
  wineserver -k >/dev/null 2>&1 || true
  timeout 30 wineserver -w >/dev/null 2>&1 || true
}

# Starts the classic shell (layout: $1, else $E2E_LAYOUT) and waits until
# its windows are there. Its log is appended to, so it covers the scenario.
e2e_fixture_start() {
  local layout=${1:-$E2E_LAYOUT} args
  read -ra args <<<"$E2E_SHELL_ARGS"
  [[ -n ${E2E_DRIVER_FD[probe]:-} ]] || driver_start probe "$PROBE_EXE" serve
  SHELL_LOG="$E2E_RUN/classic-shell.log"
  : >>"$SHELL_LOG"
  local readies
  readies=$(grep -c '^ready' "$SHELL_LOG" || true)
  wine "$SHELL_EXE" --layout "$layout" "${args[@]}" >>"$SHELL_LOG" 2>&1 </dev/null &
  E2E_FIXTURE_PID=$!
  local i
  for ((i = 0; i < 300; i++)); do
    # Every layout has a tray notification area: the taskbar found is ours.
    if (($(grep -c '^ready' "$SHELL_LOG" || true) > readies)) &&
      probe find "Shell_TrayWnd/TrayNotifyWnd" >/dev/null; then
      return 0
    fi
    kill -0 "$E2E_FIXTURE_PID" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$E2E_FIXTURE_PID" 2>/dev/null; then
    fail "the classic shell did not come up within 30s; it still runs (see $SHELL_LOG)"
  fi
  local rc=0
  wait "$E2E_FIXTURE_PID" || rc=$?
  fail "the classic shell did not come up: it ended with exit code $rc (see $SHELL_LOG)"
}

# Ends the classic shell: its windows and the tray icons it passed on go.
e2e_fixture_stop() {
  probe shell quit || fail "the classic shell did not take the quit command"
  local i
  for ((i = 0; i < 100; i++)); do
    kill -0 "$E2E_FIXTURE_PID" 2>/dev/null || return 0
    sleep 0.1
  done
  fail "the classic shell did not end"
}

# Wine's own desktop, with no classic shell. Its explorer closes the desktop
# once no other program has a window on it, and a process that asked before
# stays with a desktop that is gone: a hidden window of a probe keeps it up
# for the scenario, and the serving probe starts once the taskbar is there.
e2e_wine_desktop_wait() {
  probe_bg wine-desktop listen TaskbarCreated 3600000
  local i
  for ((i = 0; i < 100; i++)); do
    if grep -q listening "$E2E_RUN/wine-desktop.out" 2>/dev/null &&
      probe_once find Shell_TrayWnd >/dev/null; then
      [[ -n ${E2E_DRIVER_FD[probe]:-} ]] || driver_start probe "$PROBE_EXE" serve
      return 0
    fi
    sleep 0.1
  done
  fail "Wine's own taskbar did not come up"
}

shell_restart() { probe shell restart; }
shell_relayout() { probe shell relayout; }
shell_nim_adds() { grep -c '^tray NIM_ADD ' "$SHELL_LOG" || true; }

# ---------------------------------------------------------------- begin / end

e2e_begin() {
  E2E_NAME=$1
  E2E_SCRIPT=$(realpath "$0")
  set -Eeuo pipefail
  trap 'E2E_LAST="line $LINENO: $BASH_COMMAND"' ERR
  trap e2e_finish EXIT
  trap 'E2E_LAST="${E2E_LAST:+$E2E_LAST; }interrupted or timed out"; exit 130' INT TERM
  e2e_need
  # Ends a stuck scenario through its own cleanup, before CTest's timeout
  # (180 s) would kill it and leave Xvfb and Wine behind.
  if [[ ${E2E_TIMEOUT:-150} != 0 ]]; then
    (
      trap 'kill "$nap" 2>/dev/null; exit 0' TERM
      sleep "${E2E_TIMEOUT:-150}" &
      nap=$!
      wait "$nap" && kill -TERM $$
    ) >/dev/null 2>&1 </dev/null &
    E2E_WATCHDOG_PID=$!
  fi
  E2E_RUN="$NIMBREL_BUILD/e2e/runs/$E2E_NAME"
  rm -rf "$E2E_RUN"
  mkdir -p "$E2E_RUN"
  e2e_say "== scenario $E2E_NAME (logs: $E2E_RUN)"
  e2e_prefix_template
  if [[ -n $E2E_PREFIX_DIR ]]; then
    if [[ ! -f $E2E_PREFIX_DIR/user.reg ]]; then
      mkdir -p "$E2E_PREFIX_DIR"
      cp -a "$E2E_TEMPLATE/." "$E2E_PREFIX_DIR/"
    fi
    E2E_PREFIX=$E2E_PREFIX_DIR
  else
    E2E_PREFIX=$(mktemp -d "${TMPDIR:-/tmp}/nimbrel-e2e-$E2E_NAME.XXXXXX")
    cp -a "$E2E_TEMPLATE/." "$E2E_PREFIX/"
  fi
  e2e_set_dpi
  e2e_display_start
  e2e_session_start
  if [[ $E2E_LAYOUT == none ]]; then
    e2e_wine_desktop_wait
  else
    e2e_fixture_start
  fi
  e2e_say "   desktop up on display $DISPLAY"
}

# Written into the prefix's user.reg while no wineserver has it loaded, so
# that every process of the session, the desktop's explorer too, starts with it.
e2e_set_dpi() {
  [[ -n ${E2E_DPI:-} ]] || return 0
  [[ $E2E_DPI =~ ^[0-9]+$ ]] || fail "E2E_DPI=$E2E_DPI is not a number"
  printf '\n[Control Panel\\\\Desktop] 0\n"LogPixels"=dword:%08x\n' "$E2E_DPI" \
    >>"$E2E_PREFIX/user.reg"
}

e2e_pass() {
  E2E_PASSED=1
  e2e_say "PASS - scenario $E2E_NAME"
}

# The Linux processes of this scenario's Wine session (its prefix), with how
# long each has run: which Windows programs were still there at a failure.
e2e_processes() {
  local pid
  [[ -n $E2E_PREFIX ]] || return 0
  for pid in $(pgrep -u "$(id -u)" .); do
    tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qxF "WINEPREFIX=$E2E_PREFIX" || continue
    ps -o pid=,etimes=,stat=,args= -p "$pid"
  done
}

e2e_finish() {
  local rc=$?
  trap - ERR EXIT INT TERM
  set +e
  [[ -z ${E2E_WATCHDOG_PID:-} ]] || kill "$E2E_WATCHDOG_PID" 2>/dev/null
  if ((!E2E_PASSED)); then
    ((rc)) || rc=1
    if ((E2E_SESSION_UP)) && [[ -n ${DISPLAY:-} ]]; then
      e2e_capture "$E2E_RUN/failure.png" >/dev/null 2>&1
      timeout 20 wine "$PROBE_EXE" tree >"$E2E_RUN/failure-tree.txt" 2>&1 </dev/null
    fi
    e2e_processes >"$E2E_RUN/failure-processes.txt" 2>&1
    e2e_say "FAILED - scenario $E2E_NAME: ${E2E_LAST:-exit code $rc}"
    e2e_say "   logs and screenshots: $E2E_RUN"
    e2e_say "   rerun by hand:  ${E2E_RERUN_HINT:-NIMBREL_BUILD=$NIMBREL_BUILD bash $E2E_SCRIPT}"
  fi
  e2e_session_stop
  if [[ -n $E2E_XVFB_PID ]]; then
    kill "$E2E_XVFB_PID" 2>/dev/null
    wait "$E2E_XVFB_PID" 2>/dev/null
  fi
  if [[ -n $E2E_PREFIX && $E2E_PREFIX != "$E2E_PREFIX_DIR" ]]; then
    rm -rf "$E2E_PREFIX"
  fi
  exit "$rc"
}

# ---------------------------------------------------------------- helpers

# Runs a probe command; its output without the CRs of the Windows console.
# Inside a scenario one probe.exe serves every call (see `probe serve`).
probe() {
  if [[ -z ${E2E_DRIVER_FD[probe]:-} ]]; then
    probe_once "$@"
    return
  fi
  local line="" a
  for a in "$@"; do
    a=${a//\\/\\\\}
    a=${a//\"/\\\"}
    line+=" \"$a\""
  done
  printf '%s\n' "$line" >&"${E2E_DRIVER_FD[probe]}"
  _driver_reply probe 120 exit
}

# A probe.exe of its own, e.g. for a command that runs long (trayicon).
probe_once() {
  local out rc=0
  out=$(wine "$PROBE_EXE" "$@" 2>>"$E2E_RUN/probe.err" </dev/null) || rc=$?
  out=${out//$'\r'/}
  [[ -z $out ]] || printf '%s\n' "$out"
  return "$rc"
}

check() {
  local what=$1
  shift
  E2E_LAST=$what
  # A subshell takes the redirection: the watchdog's trap may fire while the
  # command runs, and its report must not go to /dev/null with the output.
  if ("$@") >/dev/null; then
    e2e_say "ok - $what"
  else
    fail "$what"
  fi
}

check_eq() {
  E2E_LAST=$1
  if [[ "$2" == "$3" ]]; then
    e2e_say "ok - $1"
  else
    fail "$1 (expected '$2', got '$3')"
  fi
}

# poll_until <seconds> <what> <cmd...>: no fixed waits, only short polls.
poll_until() {
  local secs=$1 what=$2
  shift 2
  E2E_LAST=$what
  local end=$((SECONDS + secs))
  while true; do
    if ("$@") >/dev/null 2>&1; then  # a subshell, as in check
      e2e_say "ok - $what"
      return 0
    fi
    ((SECONDS < end)) || fail "$what (not within ${secs}s)"
    sleep 0.1
  done
}

# Negation for check/poll_until, e.g. check "hidden" not probe visible "$h".
not() { ! "$@"; }

# prints <want> <cmd...>: the command prints exactly <want>. For polling a
# value: `poll_until 5 "closed" test "$(menus_open)" = 0` would read it once,
# before the first try, and then wait on that one answer.
prints() { [[ $("${@:2}") == "$1" ]]; }

# contains <needle> <text>, e.g. check "labelled" contains 'text="Recycle Bin"' "$(probe lvitems $h)"
contains() { [[ $2 == *"$1"* ]]; }

# window_field <hwnd> <key>: one field of `probe info`, e.g. own, visible, rect.
window_field() {
  probe info "$1" | tr ' ' '\n' | awk -F= -v k="$2" '$1 == k { print $2; found = 1 } END { exit !found }'
}

reg_query() {
  local out rc=0
  out=$(wine_tool reg query "$1" /v "$2" 2>&1 </dev/null) || rc=$?
  if ((rc)); then
    # Not found is an answer; anything else is a fault of the read itself.
    [[ $out == *"Unable to find"* ]] && return 1
    e2e_say "reg query $1 /v $2 failed (exit $rc): $(tr -d '\r' <<<"$out" | head -n 3)" >&2
    return 1
  fi
  out=${out//$'\r'/}
  # "    <name>    <type>    <data>"
  printf '%s\n' "$out" | awk -v name="$2" '
    { line = $0; sub(/^ +/, "", line) }
    index(line, name " ") == 1 {
      rest = substr(line, length(name) + 1); sub(/^ +/, "", rest)
      sub(/^[A-Z_]+ */, "", rest); print rest; found = 1; exit }
    END { exit !found }'
}

# The exact text of a string value. `reg query` prints through the console's
# code page and loses Cyrillic; `reg export` writes UTF-16.
reg_text() {
  reg_export "$1" "$E2E_RUN/export.reg" && reg_text_in "$E2E_RUN/export.reg" "$2"
}
# reg_export <key> <file>, then reg_text_in <file> <value> for each value.
# Each says on stderr why it found nothing: a failed export and a missing
# value are different faults.
reg_export() {
  local rc=0
  rm -f "$2"
  wine_tool reg export "$1" "$2" /y >"$E2E_RUN/reg-export.log" 2>&1 </dev/null || rc=$?
  ((rc == 0)) && [[ -s $2 ]] && return 0
  e2e_say "reg export $1 failed (exit $rc): $(tr -d '\r' <"$E2E_RUN/reg-export.log" | head -n 3)" >&2
  return 1
}
reg_text_in() {
  local line text
  text=$(iconv -f UTF-16LE -t UTF-8 "$1" | tr -d '\r')
  if ! line=$(grep -F -- "\"$2\"=\"" <<<"$text"); then
    e2e_say "no string value \"$2\" in $(basename "$1"); it holds: $(tail -n +2 <<<"$text" | tr '\n' ' ')" >&2
    return 1
  fi
  line=${line#"\"$2\"=\""}
  line=${line%\"}
  printf '%s\n' "$line" | sed -e 's/\\\\/\x01/g' -e 's/\\"/"/g' -e 's/\x01/\\/g'
}

# The Wine desktop's pixels: the whole private Xvfb screen, or on a shared
# display only the desktop's own window, so positions match the desktop's.
e2e_capture() {
  local window=root
  if [[ -z $E2E_XVFB_PID ]]; then
    window=$(xdotool search --name '^shell - Wine desktop$' 2>/dev/null | head -n1)
    [[ -n $window ]] || window=root
  fi
  import -window "$window" "$1"
}

screenshot() {
  local file="$E2E_RUN/$1.png"
  e2e_capture "$file"
  printf '%s\n' "$file"
}

pixel() {
  local file=${3:-}
  if [[ -z $file ]]; then
    file="$E2E_RUN/pixel.png"
    e2e_capture "$file"
  fi
  convert "$file" -crop "1x1+$1+$2" -depth 8 txt:- | awk 'NR == 2 { print $3 }'
}

# count_colour <png> <x> <y> <w> <h> <regex>: pixels of a colour (#RRGGBB, an
# extended regex) in a box of a screenshot.
count_colour() {
  convert "$1" -crop "$4x$5+$2+$3" +repage -depth 8 txt:- | grep -Ec "$6" || true
}

# The program's exe in this build, when it has been built.
nimbrel_exe() {
  local f
  for f in "$NIMBREL_BUILD/app/Nimbrel.exe" "$NIMBREL_BUILD/Nimbrel.exe"; do
    [[ -f $f ]] && { printf '%s\n' "$f"; return 0; }
  done
  return 1
}

# probe_bg <name> <args...>: a probe command left running (e.g. trayicon);
# its output goes to $E2E_RUN/<name>.out, to be polled with grep.
probe_bg() {
  local name=$1
  shift
  wine "$PROBE_EXE" "$@" >"$E2E_RUN/$name.out" 2>"$E2E_RUN/$name.err" </dev/null &
}

# colors_in <left> <top> <right> <bottom> [png]: how many distinct colours
# the screen has in that rectangle (1: nothing drawn there but a background).
colors_in() {
  local file=${5:-}
  if [[ -z $file ]]; then
    file="$E2E_RUN/colors.png"
    e2e_capture "$file"
  fi
  convert "$file" -crop "$(($3 - $1))x$(($4 - $2))+$1+$2" -format '%k' info:
}

# ---------------------------------------------------------------- drivers
#
# A driver is a console program that reads one command per line from stdin
# and answers each with any number of data lines, then "ok" or "error <why>".
# It prints "ready" once when it can take commands.

driver_start() {
  local name=$1 exe=$2
  shift 2
  local fifo="$E2E_RUN/$name.in"
  rm -f "$fifo"
  mkfifo "$fifo"
  exec {E2E_DRIVER_FD[$name]}<>"$fifo"
  wine "$exe" "$@" <"$fifo" >"$E2E_RUN/$name.out" 2>"$E2E_RUN/$name.err" &
  E2E_DRIVER_PID[$name]=$!
  echo 0 >"$E2E_RUN/$name.seen"
  _driver_reply "$name" 30 ready >/dev/null || fail "driver $name did not start (see $E2E_RUN/$name.err)"
}

# Waits for the next reply of a driver and prints its data lines. The reply
# ends with "ok"/"error ..." (mode reply), "ready" (mode ready) or
# "exit <code>" (mode exit, the probe; returns that code).
_driver_reply() {
  local name=$1 secs=$2 mode=${3:-reply}
  local out="$E2E_RUN/$name.out" end=$((SECONDS + secs))
  while true; do
    local lines n=0 line data=() rc=-1 alive=1
    local seen
    # Looked at before the output is read: a driver that answers and exits
    # at once (ui_driver's quit) has then written its whole answer.
    kill -0 "${E2E_DRIVER_PID[$name]}" 2>/dev/null || alive=0
    seen=$(cat "$E2E_RUN/$name.seen")
    lines=$(tail -n +$((seen + 1)) "$out" 2>/dev/null | tr -d '\r')
    while IFS= read -r line; do
      n=$((n + 1))
      case $mode:$line in
        ready:ready | reply:ok) rc=0 ;;
        reply:error*) rc=1 ;;
        exit:exit\ [0-9]*) rc=${line#exit } ;;
        *) data+=("$line"); continue ;;
      esac
      break
    done <<<"$lines"
    if ((rc >= 0)); then
      echo $((seen + n)) >"$E2E_RUN/$name.seen"
      ((${#data[@]} == 0)) || printf '%s\n' "${data[@]}"
      [[ $mode == reply && $rc != 0 ]] && e2e_say "$name: $line" >&2
      return "$rc"
    fi
    ((alive)) || { e2e_say "$name exited" >&2; return 2; }
    ((SECONDS < end)) || { e2e_say "$name: no reply within ${secs}s" >&2; return 2; }
    sleep 0.02
  done
}

# A command whose reply is read later (_driver_reply), e.g. one that
# answers only once a menu it opened has closed.
driver_send() {
  local name=$1
  shift
  printf '%s\n' "$*" >&"${E2E_DRIVER_FD[$name]}"
}

driver_cmd() {
  driver_send "$@"
  _driver_reply "$1" 20
}

# menu_driver's menu, opened at x y without waiting for it to close.
menu_popup() { driver_send menu popup "$1" "$2"; }

# Message boxes: the hwnd in a file of `probe msgbox` output, and whether a
# box other than $1 is open (its probe output then in $E2E_RUN/box2.txt).
box_hwnd() { sed -n 's/^hwnd=//p' "$1"; }
other_box() {
  probe msgbox 100 >"$E2E_RUN/box2.txt" || return 1
  local h
  h=$(box_hwnd "$E2E_RUN/box2.txt")
  [[ -n $h && $h != "$1" ]]
}
