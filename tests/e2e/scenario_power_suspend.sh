#!/bin/bash
# The real TXWinReboot with roSuspend: the shutdown privilege and the power
# call go through Wine, which reports success and changes nothing, so the
# session carries on. (Log off, reboot and shut down are never run here.)
source "$(dirname "$0")/lib.sh"
e2e_begin power_suspend

driver_start comp "$DRIVERS_DIR/components_driver.exe"
check_eq "a fresh component reboots by default" "Operation=roReboot" \
  "$(driver_cmd comp get WinReboot1.Operation)"
driver_cmd comp set WinReboot1.Operation roSuspend >/dev/null
driver_cmd comp set WinReboot1.ForceTerminateProcesses true >/dev/null
check_eq "roSuspend reports the power call's success" "result=true" "$(driver_cmd comp execute)"
check_eq "the properties keep their values" "Operation=roSuspend" \
  "$(driver_cmd comp get WinReboot1.Operation)"
driver_cmd comp set WinReboot1.Operation roHibernate >/dev/null
check_eq "roHibernate too" "result=true" "$(driver_cmd comp execute)"
check "the shell is still there" probe find "Shell_TrayWnd/TrayNotifyWnd/TrayClockWClass"
check "the desktop is still there" probe find "Progman/SHELLDLL_DefView/SysListView32="

e2e_pass
