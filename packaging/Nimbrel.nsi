; The setup program: a per-user install of Nimbrel.exe, its shortcut, an
; optional logon start, the Uninstall entry and an uninstaller that leaves
; nothing behind.
;
; scripts/package.sh runs it as
;   makensis -DVERSION=x.y.z -DEXE=... -DREADME=... -DLICENSE=... -DOUTFILE=... Nimbrel.nsi
;
; Switches of setup.exe:     /S (silent), /AUTOSTART (start at logon), /D=<folder> (last)
; Switches of uninstall.exe: /S (silent: keeps the settings), /PURGE (removes them)
;
; Setup over an installed copy is an upgrade, and over the same version a
; repair: a running program is closed first and started again at the end;
; the settings, the logon start and the shortcut stay.
;
; Exit codes:
;   0  done
;   1  cancelled by the user
;   2  stopped: nothing changed for a folder that cannot be written or the
;      program still running; a file that cannot be written stops the install
;      with the files before it written and nothing registered
;   3  setup only: a newer version is installed, nothing changed (a
;      downgrade is an uninstall, then an install)

!macro Required NAME
  !ifndef ${NAME}
    !error "${NAME} must be given with -D${NAME}=..."
  !endif
!macroend
!insertmacro Required VERSION
!insertmacro Required EXE
!insertmacro Required README
!insertmacro Required LICENSE
!insertmacro Required OUTFILE

Unicode true
; The win64 exe inside a 64-bit setup: 32-bit Windows takes the win32 zip.
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true

!define PRODUCT "Nimbrel! 2000"
!define PUBLISHER "Quillaro"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Nimbrel"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define RUNONCE_KEY "Software\Microsoft\Windows\CurrentVersion\RunOnce"
; The name the program itself gives its Run and RunOnce values.
!define RUN_VALUE "Nimbrel!"
!define SETTINGS_PARENT "Software\Quillaro"
!define SETTINGS_KEY "${SETTINGS_PARENT}\${PRODUCT}"
; The program's hidden application window, there while an instance runs.
!define APP_WINDOW_CLASS "TApplication"
; The program's own address (its About window's).
!define WEB_ADDRESS "https://www.quillaro.example/"
!define EXIT_NEWER_INSTALLED 3

Name "${PRODUCT}"
OutFile "${OUTFILE}"
; No administrator rights: everything goes to the user's own folders and keys.
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\Nimbrel"
; An upgrade goes where the last install went: its logon start and shortcut
; keep pointing at the right exe.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "MIT licence, the ${PRODUCT} developers"

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "Sections.nsh"

!define MUI_ICON "${NSISDIR}\Contrib\Graphics\Icons\modern-install.ico"
!define MUI_UNICON "${NSISDIR}\Contrib\Graphics\Icons\modern-uninstall.ico"
!define MUI_ABORTWARNING

!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Var Purge
Var WasRunning

; Runs a command line and waits for it 10 s at most; a process still running
; then is ended. (nsExec's /TIMEOUT only stops waiting and leaves it running.)
; usage: Push <command line>, Call [un.]RunBounded; leaves nothing on the stack.
!macro RunBoundedFunction UN
Function ${UN}RunBounded
  Exch $0
  Push $1
  Push $2
  Push $3
  Push $4
  Push $5
  System::Alloc 104  ; STARTUPINFOW, zeroed
  Pop $1
  System::Call '*$1(i 104)'
  System::Alloc 24   ; PROCESS_INFORMATION
  Pop $2
  System::Call 'kernel32::CreateProcessW(p 0, w r0, p 0, p 0, i 0, i 0, p 0, p 0, p r1, p r2) i .r3'
  ${If} $3 <> 0
    System::Call '*$2(p .r4, p .r5)'
    System::Call 'kernel32::WaitForSingleObject(p r4, i 10000) i .r3'
    ${If} $3 <> 0
      DetailPrint "Ending $0 after 10 s"
      System::Call 'kernel32::TerminateProcess(p r4, i 1)'
    ${EndIf}
    System::Call 'kernel32::CloseHandle(p r4)'
    System::Call 'kernel32::CloseHandle(p r5)'
  ${EndIf}
  System::Free $1
  System::Free $2
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd
!macroend

; Asks a running instance to close ("<exe> --close"), so its hidden shell
; elements come back and its exe can be replaced or removed. Only when its
; window exists: with none, a start of the exe could only start a new
; instance. Every wait is bounded: the asking process gets 10 s (then it is
; ended: an exe without the switch would be a second instance that never
; exits), the instance's window 10 s more to go, and its process, which
; holds the exe until it has ended, 10 s after that. An instance that does
; not end stops everything here, before anything has changed.
; usage: Push <exe>, Call [un.]CloseRunningInstance, Pop <1: one was closed, 0: none ran>
!macro CloseRunningInstanceFunction UN AGAIN
Function ${UN}CloseRunningInstance
  Exch $0
  Push $1
  Push $2
  Push $3
  FindWindow $1 "${APP_WINDOW_CLASS}" "${PRODUCT}"
  ${If} $1 == 0
    StrCpy $0 0
    Goto done
  ${EndIf}
  System::Call 'user32::GetWindowThreadProcessId(p r1, *i .r3) i'
  System::Call 'kernel32::OpenProcess(i 0x00100000, i 0, i r3) p .r2'  ; SYNCHRONIZE
  DetailPrint "Closing the running ${PRODUCT}"
  Push '"$0" --close'
  Call ${UN}RunBounded
  ; While it is closing, a second --close is refused at once: the window
  ; going is what tells.
  StrCpy $3 0
  ${Do}
    FindWindow $1 "${APP_WINDOW_CLASS}" "${PRODUCT}"
    ${If} $1 == 0
    ${OrIf} $3 >= 50
      ${Break}
    ${EndIf}
    Sleep 200
    IntOp $3 $3 + 1
  ${Loop}
  ${If} $2 <> 0
    ${If} $1 == 0
      System::Call 'kernel32::WaitForSingleObject(p r2, i 10000) i .r3'
      ${If} $3 <> 0
        StrCpy $1 1
      ${EndIf}
    ${EndIf}
    System::Call 'kernel32::CloseHandle(p r2)'
  ${EndIf}
  ${If} $1 != 0
    MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} is still running. Close it from its tray icon's menu, then ${AGAIN}." /SD IDOK
    Abort "${PRODUCT} is still running"
  ${EndIf}
  StrCpy $0 1
  done:
  Pop $3
  Pop $2
  Pop $1
  Exch $0
FunctionEnd
!macroend

!insertmacro RunBoundedFunction ""
!insertmacro RunBoundedFunction "un."
!insertmacro CloseRunningInstanceFunction "" "run the setup again"
!insertmacro CloseRunningInstanceFunction "un." "uninstall again"


Section "${PRODUCT}" SecProgram
  SectionIn RO
  ; A running copy holds its exe: NSIS could write none of it, or only the
  ; rest. It is closed before anything is written.
  ${If} ${FileExists} "$INSTDIR\Nimbrel.exe"
    Push "$INSTDIR\Nimbrel.exe"
  ${Else}
    ; One run from elsewhere (a zip): the new exe can ask it as well.
    InitPluginsDir
    SetOutPath "$PLUGINSDIR"
    File "/oname=Nimbrel.exe" "${EXE}"
    Push "$PLUGINSDIR\Nimbrel.exe"
  ${EndIf}
  Call CloseRunningInstance
  Pop $WasRunning

  ; A folder that cannot be made or written stops here, before anything is
  ; registered: no Uninstall entry points at a half install.
  ClearErrors
  SetOutPath "$INSTDIR"
  File "/oname=Nimbrel.exe" "${EXE}"
  File "/oname=README.txt" "${README}"
  File "/oname=LICENSE.txt" "${LICENSE}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ${If} ${Errors}
    DetailPrint "Could not write the files to $INSTDIR"
    Abort "Could not write the files to $INSTDIR"
  ${EndIf}

  CreateShortcut "${SHORTCUT}" "$INSTDIR\Nimbrel.exe"

  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "URLInfoAbout" "${WEB_ADDRESS}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Nimbrel.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Off unless chosen on the components page or given as /AUTOSTART.
Section /o "Start ${PRODUCT} when I log on" SecAutostart
  ; The same value the program's own "Enabled" writes: the quoted exe path.
  WriteRegStr HKCU "${RUN_KEY}" "${RUN_VALUE}" '"$INSTDIR\Nimbrel.exe"'
  ; And the program's own setting, as its close stores it with "Enabled"
  ; ticked: its next start would otherwise carry out a stored "off" and
  ; remove the entry, or show "Enabled" unticked beside it.
  WriteRegStr HKCU "${SETTINGS_KEY}" "OstrelinAutostart1_autostart" "True"
  WriteRegStr HKCU "${SETTINGS_KEY}" "Enable_Checked" "True"
SectionEnd

; A program that setup closed runs again. Setup runs as the user, never
; elevated (RequestExecutionLevel user), so a plain Exec starts it as that
; same user, as the logon start or the shortcut would.
Function StartAgain
  ${If} $WasRunning == 1
  ${AndIf} ${FileExists} "$INSTDIR\Nimbrel.exe"
    SetOutPath "$INSTDIR"
    Exec '"$INSTDIR\Nimbrel.exe"'
  ${EndIf}
FunctionEnd

; Last, once every file and entry is in place.
Section "-Start again"
  Call StartAgain
SectionEnd

; A file that could not be written stops the install after the close: the
; exe there, the old one or already the new one, runs on.
Function .onInstFailed
  Call StartAgain
FunctionEnd

; Compares two versions "major.minor.patch" part by part as numbers: 1.10
; is newer than 1.9. A missing part counts as 0; a part's digits end at its
; first other character.
; usage: Push <a>, Push <b>, Call CompareVersions, Pop <1: a is newer,
;        -1: b is newer, 0: the same>
Function CompareVersions
  Exch $1
  Exch
  Exch $0
  Push $2
  Push $3
  Push $4
  StrCpy $2 0
  ${DoUntil} $2 != 0
    ${If} $0 == ""
    ${AndIf} $1 == ""
      ${Break}
    ${EndIf}
    Push $0
    Call TakeVersionPart
    Pop $0
    Pop $3
    Push $1
    Call TakeVersionPart
    Pop $1
    Pop $4
    ${If} $3 > $4
      StrCpy $2 1
    ${ElseIf} $3 < $4
      StrCpy $2 -1
    ${EndIf}
  ${Loop}
  Pop $4
  Pop $3
  StrCpy $0 $2
  Pop $2
  Exch $0
  Exch
  Pop $1
FunctionEnd

; usage: Push <version>, Call TakeVersionPart, Pop <the rest after its
;        first ".">, Pop <the number before it>
Function TakeVersionPart
  Exch $0
  Push $1
  Push $2
  Push $3
  Push $4
  StrCpy $1 0
  StrCpy $3 1  ; still in the part's leading digits
  ${Do}
    StrCpy $2 $0 1
    StrCpy $0 $0 "" 1
    ${If} $2 == ""
    ${OrIf} $2 == "."
      ${Break}
    ${EndIf}
    IntOp $4 $2 + 0
    ${If} "$4" != $2
      StrCpy $3 0
    ${ElseIf} $3 == 1
      IntOp $1 $1 * 10
      IntOp $1 $1 + $2
    ${EndIf}
  ${Loop}
  Pop $4
  Pop $3
  Pop $2
  Exch $1
  Exch
  Exch $0
FunctionEnd

; The folder given with /D=, or "" without one. NSIS takes /D= off $CMDLINE,
; so it is read from the process's own command line.
Function GivenInstallDir
  Push $0
  Push $1
  Push $2
  System::Call 'kernel32::GetCommandLine() t .r0'
  StrLen $1 $0
  ${Do}
    IntOp $1 $1 - 1
    ${If} $1 < 0
      StrCpy $0 ""
      ${Break}
    ${EndIf}
    StrCpy $2 $0 4 $1
    ${If} $2 == " /D="
      IntOp $1 $1 + 4
      StrCpy $0 $0 "" $1
      ${Break}
    ${EndIf}
  ${Loop}
  Pop $2
  Pop $1
  Exch $0
FunctionEnd

Function .onInit
  ; Going back to an older version is an uninstall, then an install: over a
  ; newer one nothing is changed.
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "DisplayVersion"
  ${If} $0 != ""
    Push "${VERSION}"
    Push $0
    Call CompareVersions
    Pop $1
    ${If} $1 < 0
      MessageBox MB_OK|MB_ICONEXCLAMATION "${PRODUCT} $0 is installed, a newer version than this setup's ${VERSION}. To go back to ${VERSION}, uninstall $0 first." /SD IDOK
      SetErrorLevel ${EXIT_NEWER_INSTALLED}
      Quit
    ${EndIf}
  ${EndIf}

  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/AUTOSTART" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecAutostart}
  ${EndIf}

  ; NSIS quietly replaces a /D= folder it finds unusable (a missing drive, a
  ; file in the way) with the default one. Asked for silently, an install
  ; there would go where nobody looks: stop instead (exit code 2).
  ${If} ${Silent}
    Call GivenInstallDir
    Pop $0
    ${If} $0 != ""
    ${AndIf} $0 != $INSTDIR
    ${AndIf} $0 != "$INSTDIR\"
      Abort
    ${EndIf}
  ${EndIf}
FunctionEnd

; ---------------------------------------------------------------- uninstall

Function un.onInit
  StrCpy $Purge 0
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/PURGE" $1
  ${IfNot} ${Errors}
    StrCpy $Purge 1
  ${EndIf}
FunctionEnd

; The program writes its value under the user's keys, or the machine's when
; told to; removing the machine's needs the rights and fails quietly without.
!macro RemoveAutostart ROOT
  DeleteRegValue ${ROOT} "${RUN_KEY}" "${RUN_VALUE}"
  DeleteRegValue ${ROOT} "${RUNONCE_KEY}" "${RUN_VALUE}"
!macroend

; The program's window goes a moment before its process does, and the exe
; cannot be removed until the process has ended: wait for that, bounded,
; and stop before anything is gone if it does not end.
Function un.RemoveExe
  StrCpy $2 0
  ${Do}
    ClearErrors
    Delete "$INSTDIR\Nimbrel.exe"
    ${IfNot} ${FileExists} "$INSTDIR\Nimbrel.exe"
    ${OrIf} $2 >= 50
      ${Break}
    ${EndIf}
    Sleep 200
    IntOp $2 $2 + 1
  ${Loop}
  ${If} ${FileExists} "$INSTDIR\Nimbrel.exe"
    MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} is still running. Close it from its tray icon's menu, then uninstall again." /SD IDOK
    Abort "${PRODUCT} is still running"
  ${EndIf}
FunctionEnd

Section "Uninstall"
  Push "$INSTDIR\Nimbrel.exe"
  Call un.CloseRunningInstance
  Pop $0
  Call un.RemoveExe

  !insertmacro RemoveAutostart HKCU
  !insertmacro RemoveAutostart HKLM

  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "${SHORTCUT}"

  ${If} $Purge == 0
    MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON1 \
      "Keep your ${PRODUCT} settings for a later install?" /SD IDYES IDYES keep_settings
  ${EndIf}
  DeleteRegKey HKCU "${SETTINGS_KEY}"
  DeleteRegKey /ifempty HKCU "${SETTINGS_PARENT}"
  keep_settings:

  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
