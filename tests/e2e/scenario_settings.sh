#!/bin/bash
# The settings across runs of the real program: the first close writes the
# 30 values with their texts; a run that hid the start button and the clock
# shows them again at close, and the next start hides them again before
# anyone touches the menu.
source "$(dirname "$0")/lib.sh"
e2e_begin settings
NIMBREL_EXE=$(nimbrel_exe) || fail "Nimbrel.exe is not built"
source "$E2E_DIR/settings_lib.sh"

# ---- first start: the key is made, the section is not ----
check "nothing stored before the first start" not wine_tool reg query "$SETTINGS_KEY"
nimbrel_start
poll_until 20 "the icon appears in the tray" icon_shown
poll_until 10 "the first start makes the store's key" wine_tool reg query "$SETTINGS_KEY"
check "the section waits for the first close" not wine_tool reg query "$SETTINGS_SECTION"
check "the start button is there" probe visible "$START_BUTTON"

# ---- a run that hides the start button and the clock ----
choose_start_button
poll_until 5 "\"Start button visible\" hides the start button" not probe visible "$START_BUTTON"
choose_tray_clock
poll_until 5 "\"Tray Clock Visible\" hides the clock" not probe visible "$CLOCK"
choose_close
poll_until 10 "\"Close\" ends the program" nimbrel_ended
check "the start button is shown again at close" probe visible "$START_BUTTON"
check "the clock is shown again at close" probe visible "$CLOCK"

# ---- the 30 values and their texts ----
reg_values "$SETTINGS_SECTION" >"$E2E_RUN/values.tsv" || fail "no section after the close"
declare -A type data
while IFS=$'\t' read -r n t d; do type[$n]=$t; data[$n]=$d; done <"$E2E_RUN/values.tsv"
check_eq "30 values are stored" 30 "${#type[@]}"
for n in "${!type[@]}"; do
  [[ ${type[$n]} == REG_SZ ]] || fail "$n is ${type[$n]}, not REG_SZ"
done
e2e_say "ok - every value is REG_SZ"
read -r SW SH < <(probe screen)
declare -A want=(
  [FormVersion]=0 [Flags]=0 [PixelsPerInch]=96 [Visible]=0
  # Wine's lnkfile holds IsShortcut, so the arrows' mark says they are shown.
  [OstrelinAutostart1_autostart]=False [ShowArrows1_Checked]=True [Enable_Checked]=False
  [Force1_Checked]=False [Poweroff1_Checked]=False
  [ApplicationSwitchbarvisible1_Checked]=True [Quicklaunchvisible1_Checked]=True
  [Startbuttonvisible1_Checked]=False [TrayClockVisible1_Checked]=False
  [Showdesktop1_Checked]=True [lblIcon_Color]=-2147483633 [lblIcon_FontCharset]=1
  [lblIcon_FontColor]=-2147483640 [lblIcon_FontHeight]=-11 [lblIcon_FontName]="MS Sans Serif"
  [lblIcon_FontPitch]=fpDefault [lblIcon_FontSize]=8 [lblIcon_FontStyle]="[]"
  [lblIcon_Transparent]=True [ApplytoActivedesktop1_Checked]=False [Transparent1_Checked]=True
)
for n in "${!want[@]}"; do
  check_eq "$n is \"${want[$n]}\"" "${want[$n]}" "${data[$n]-missing}"
done
# The about window was never shown: a normal window state.
check_eq "ShowCmd is \"1\"" 1 "${data[ShowCmd]-missing}"
quad='^-?[0-9]+,-?[0-9]+,-?[0-9]+,-?[0-9]+$'
for n in MinMaxPos NormPos; do
  [[ ${data[$n]-} =~ $quad ]] || fail "$n is '${data[$n]-missing}', not four numbers"
  suffixed="$n(${SW}x${SH})"
  check_eq "$suffixed equals $n" "${data[$n]}" "${data[$suffixed]-missing}"
done
read -r L T R B <<<"${data[NormPos]//,/ }"
check_eq "NormPos is the designed window at (254, 155)" "254,155" "$L,$T"
((R > L && B > T)) || fail "NormPos has no area: ${data[NormPos]}"
check "no active control is stored" test -z "${data[ActiveControl]-}"

# ---- the next start hides both again, with no menu touched ----
nimbrel_start
poll_until 20 "the next start hides the start button again" not probe visible "$START_BUTTON"
poll_until 5 "the next start hides the clock again" not probe visible "$CLOCK"
check "the quick launch bar stays visible" probe visible "$QUICK_LAUNCH"
poll_until 20 "the icon appears in the tray" icon_shown
choose_close
poll_until 10 "\"Close\" ends the program again" nimbrel_ended
check "the start button is shown again" probe visible "$START_BUTTON"
check "the clock is shown again" probe visible "$CLOCK"
check_eq "the stored check mark still says hidden" False \
  "$(reg_query "$SETTINGS_SECTION" Startbuttonvisible1_Checked)"

e2e_pass
