; The Windows installer of KELVOR, built by scripts/build-installer.sh with
; Debian's makensis from the files in build-windows/dist:
;
;   makensis -DDIST=<dist folder> -DVERSION=1.0.0a -DOUTFILE=<exe> KELVOR.nsi
;
; It installs the VST 2.4 plug-in into a folder of the user's plug-in folder
; (default "C:\Program Files\Steinberg\VSTplugins\Tolvane\KELVOR\"), the VST3
; bundle into "Common Files\VST3", the standalone app, the user guide, and the
; factory library into the user's bank folder (default "Documents\KELVOR Bank
; Folder"), and writes the settings the plug-in reads: BankFolderDir, HelpDir
; and ECSDir under the main settings key, "VST Path" under the adapters' key.
;
; Presets the user already has are never replaced: factory presets are added
; beside them and a file of the same name is kept. The uninstaller removes the
; program files only; presets, stars and settings stay.

; A 64-bit installer: KELVOR runs on 64-bit Windows only.
Target amd64-unicode
!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "x64.nsh"

!ifndef DIST
  !error "DIST (the folder holding KELVOR.dll, the guide and the factory library) is not set"
!endif
!ifndef VERSION
  !error "VERSION is not set"
!endif
!ifndef OUTFILE
  !define OUTFILE "KELVOR-${VERSION}-Setup.exe"
!endif

!define SETTINGS_KEY "SOFTWARE\Tolvane\Kelvr"
!define ADAPTER_KEY "SOFTWARE\Tolvane\KELVOR"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\KELVOR"
!define GUIDE "KELVOR User Guide.html"
!define LIBRARY "KELVOR Bank Folder"
; The settings' read buffers: longer texts would read as empty.
!define BANK_FOLDER_MAX 254
!define HELP_MAX 126

Name "KELVOR ${VERSION}"
OutFile "${OUTFILE}"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
; The folder that holds the plug-in's own folder: written as "VST Path", under
; which the VST3 adapter looks for "KELVOR\KELVOR.dll".
InstallDir "$PROGRAMFILES64\Steinberg\VSTplugins\Tolvane"

Var LibraryDir

!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_WELCOME
!define MUI_DIRECTORYPAGE_TEXT_TOP "KELVOR (VST 2.4) is installed into the folder KELVOR inside this folder. Choose the folder your music program searches for VST 2.4 plug-ins."
!insertmacro MUI_PAGE_DIRECTORY
!define MUI_PAGE_HEADER_TEXT "Preset Library"
!define MUI_PAGE_HEADER_SUBTEXT "Choose where your presets are kept."
!define MUI_DIRECTORYPAGE_TEXT_TOP "The factory presets are added to this folder. Presets you already have there are kept as they are."
!define MUI_DIRECTORYPAGE_VARIABLE $LibraryDir
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_OK|MB_ICONSTOP "KELVOR needs a 64-bit Windows."
    Abort
  ${EndIf}
  SetRegView 64
  ; A second install keeps the user's library: the folder the settings name.
  ReadRegStr $LibraryDir HKCU "${SETTINGS_KEY}" "BankFolderDir"
  ${If} $LibraryDir == ""
  ${OrIf} $LibraryDir == "BAD_FOLDER"
    StrCpy $LibraryDir "$DOCUMENTS\${LIBRARY}"
  ${EndIf}
  ; ...and the plug-in folder it used ("VST Path"), unless /D= chose one.
  ${If} $INSTDIR == "$PROGRAMFILES64\Steinberg\VSTplugins\Tolvane"
    ReadRegStr $0 HKCU "${ADAPTER_KEY}" "VST Path"
    ${If} $0 != ""
      StrCpy $INSTDIR $0
    ${EndIf}
  ${EndIf}
FunctionEnd

Section "KELVOR"
  SetShellVarContext current

  ; The plug-in, its guide and the uninstaller.
  SetOverwrite on
  SetOutPath "$INSTDIR\KELVOR"
  File "${DIST}\KELVOR.dll"
  File "${DIST}\${GUIDE}"
  WriteUninstaller "$INSTDIR\KELVOR\Uninstall KELVOR.exe"

!if /FileExists "${DIST}\KELVOR.vst3\*.*"
  SetOutPath "$COMMONFILES64\VST3"
  File /r "${DIST}\KELVOR.vst3"
!endif
!if /FileExists "${DIST}\KELVOR.exe"
  SetOutPath "$PROGRAMFILES64\Tolvane\KELVOR"
  File "${DIST}\KELVOR.exe"
  CreateShortCut "$SMPROGRAMS\KELVOR.lnk" "$PROGRAMFILES64\Tolvane\KELVOR\KELVOR.exe"
!endif

  ; The factory library: added beside the user's presets, never over them.
  SetOverwrite off
  SetOutPath "$LibraryDir"
  File /r "${DIST}\${LIBRARY}\*.*"
  SetOverwrite on

  ; The settings the plug-in reads at start-up.
  StrLen $0 "$LibraryDir"
  ${If} $0 > ${BANK_FOLDER_MAX}
    MessageBox MB_OK|MB_ICONEXCLAMATION "The preset folder's path is longer than ${BANK_FOLDER_MAX} characters, which KELVOR cannot read: choose a shorter one and install again." /SD IDOK
  ${Else}
    WriteRegStr HKCU "${SETTINGS_KEY}" "BankFolderDir" "$LibraryDir"
  ${EndIf}
  StrLen $0 "$INSTDIR\KELVOR\${GUIDE}"
  ${If} $0 > ${HELP_MAX}
    DetailPrint "The guide's path is longer than ${HELP_MAX} characters: HELP cannot open it (it is in $INSTDIR\KELVOR)."
  ${Else}
    WriteRegStr HKCU "${SETTINGS_KEY}" "HelpDir" "$INSTDIR\KELVOR\${GUIDE}"
  ${EndIf}
  ; The ECS file dialogs' folder is the user's once set.
  ReadRegStr $0 HKCU "${SETTINGS_KEY}" "ECSDir"
  ${If} $0 == ""
    StrLen $1 "$DOCUMENTS"
    ${If} $1 <= ${HELP_MAX}
      WriteRegStr HKCU "${SETTINGS_KEY}" "ECSDir" "$DOCUMENTS"
    ${EndIf}
  ${EndIf}
  WriteRegStr HKCU "${ADAPTER_KEY}" "VST Path" "$INSTDIR"

  ; Programs and Features.
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "KELVOR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Tolvane"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR\KELVOR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\KELVOR\Uninstall KELVOR.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\KELVOR\Uninstall KELVOR.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

; Removes what the installer put in program folders. The preset library, the
; stars and the settings are the user's and stay.
Section "Uninstall"
  SetShellVarContext current
  ; $INSTDIR is the folder of the uninstaller: <plug-in folder>\KELVOR.
  Delete "$INSTDIR\KELVOR.dll"
  Delete "$INSTDIR\${GUIDE}"
  Delete "$INSTDIR\Uninstall KELVOR.exe"
  RMDir "$INSTDIR"
  RMDir /r "$COMMONFILES64\VST3\KELVOR.vst3"
  Delete "$PROGRAMFILES64\Tolvane\KELVOR\KELVOR.exe"
  RMDir "$PROGRAMFILES64\Tolvane\KELVOR"
  RMDir "$PROGRAMFILES64\Tolvane"
  Delete "$SMPROGRAMS\KELVOR.lnk"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
