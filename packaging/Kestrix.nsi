; The Kestrix installer. makensis -DVERSION=x.y.z -DOUTFILE=... -DAPP64=DIR [-DAPP32=DIR]
;   [-DSTUB64] Kestrix.nsi
; APP64 and APP32 are staged ApplicationFolders (the programs and the data files).
; With APP32 the x86 stub installs the x86-64 program on 64-bit Windows and the i686
; one on 32-bit Windows; with STUB64 (the amd64 stub) only APP64 is packed.
; The programs go to Program Files\Kestrix, which a standard user may not write; the
; data (signature database, Datnet.mdb, readme.txt, Quarantine\, Log\) go to
; ProgramData\Kestrix, where the users group is given modify rights, and where the
; programs look when their own folder holds no database.
Unicode true
!ifdef STUB64
  Target amd64-unicode
!endif
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include "MUI2.nsh"
!include "x64.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"

!define PRODUCT "Kestrix"
!define PUBLISHER "Kestrix"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestrix"
; The Application log's event source "Kestrix" of both programs' events.
!define EVENTLOG_KEY "SYSTEM\CurrentControlSet\Services\EventLog\Application\Kestrix"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES\${PRODUCT}"
BrandingText "${PRODUCT} ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=2052 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=2052 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=2052 "FileDescription" "${PRODUCT} 安装程序"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "LegalCopyright" "Copyright (C) 2026 Kestrix 开发组"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\Kestrix.exe"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "SimpChinese"

Var DataDir

Function .onInit
  SetShellVarContext all
!ifdef STUB64
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "此安装程序只能在 64 位 Windows 上运行。" /SD IDOK
    Abort
  ${EndIf}
!endif
  ${If} ${RunningX64}
    SetRegView 64
    ; The folder given with /D= is already in $INSTDIR and wins.
    StrCmp $INSTDIR "$PROGRAMFILES\${PRODUCT}" 0 +2
      StrCpy $INSTDIR "$PROGRAMFILES64\${PRODUCT}"
  ${EndIf}
FunctionEnd

Section "Kestrix" SecMain
  SectionIn RO
  SetShellVarContext all
  StrCpy $DataDir "$APPDATA\${PRODUCT}"
  SetOutPath "$INSTDIR"
!ifdef APP32
  ${If} ${RunningX64}
    File "${APP64}\Kestrix.exe"
    File "${APP64}\kestrix-cli.exe"
  ${Else}
    File "${APP32}\Kestrix.exe"
    File "${APP32}\kestrix-cli.exe"
  ${EndIf}
!else
  File "${APP64}\Kestrix.exe"
  File "${APP64}\kestrix-cli.exe"
!endif
  File "${APP64}\readme.txt"

  ; The data: the user's additions to the database survive a new installation.
  SetOutPath "$DataDir"
  SetOverwrite off
  File "${APP64}\Signature.ZEQGuard"
  File "${APP64}\Datnet.mdb"
  SetOverwrite on
  File "${APP64}\readme.txt"
  CreateDirectory "$DataDir\Quarantine"
  CreateDirectory "$DataDir\Log"
  ; Users (S-1-5-32-545) may change the data, so quarantine, log and "sig add" work
  ; without administrator rights.
  nsExec::ExecToLog '"$SYSDIR\icacls.exe" "$DataDir" /grant *S-1-5-32-545:(OI)(CI)M /T /Q'
  Pop $0

  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateDirectory "$SMPROGRAMS\${PRODUCT}"
  CreateShortCut "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk" "$INSTDIR\Kestrix.exe"
  CreateShortCut "$SMPROGRAMS\${PRODUCT}\卸载 ${PRODUCT}.lnk" "$INSTDIR\uninstall.exe"
  CreateShortCut "$DESKTOP\${PRODUCT}.lnk" "$INSTDIR\Kestrix.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Kestrix.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" "$0"
  ; Event Viewer takes the events' texts from the message table Kestrix.exe carries;
  ; the source writes errors, warnings and information (1 | 2 | 4).
  WriteRegExpandStr HKLM "${EVENTLOG_KEY}" "EventMessageFile" "$INSTDIR\Kestrix.exe"
  WriteRegDWORD HKLM "${EVENTLOG_KEY}" "TypesSupported" 7
SectionEnd

Section "un.Kestrix" SecUninstall
  SectionIn RO
  SetShellVarContext all
  StrCpy $DataDir "$APPDATA\${PRODUCT}"
  Delete "$INSTDIR\Kestrix.exe"
  Delete "$INSTDIR\kestrix-cli.exe"
  Delete "$INSTDIR\readme.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\卸载 ${PRODUCT}.lnk"
  RMDir "$SMPROGRAMS\${PRODUCT}"
  Delete "$DESKTOP\${PRODUCT}.lnk"
  ; The shipped data goes; the quarantine and the log stay unless asked.
  Delete "$DataDir\Signature.ZEQGuard"
  Delete "$DataDir\Datnet.mdb"
  Delete "$DataDir\readme.txt"
  RMDir "$DataDir"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "${EVENTLOG_KEY}"
SectionEnd

Section /o "un.同时删除隔离区中的文件和日志" SecPurge
  SetShellVarContext all
  StrCpy $DataDir "$APPDATA\${PRODUCT}"
  RMDir /r "$DataDir\Quarantine"
  RMDir /r "$DataDir\Log"
  RMDir "$DataDir"
SectionEnd

Function un.onInit
  SetShellVarContext all
  ${If} ${RunningX64}
    SetRegView 64
  ${EndIf}
  ; Silent removal of the quarantine and the log: uninstall.exe /S /PURGE
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/PURGE" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecPurge}
  ${EndIf}
FunctionEnd

!insertmacro MUI_UNFUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecUninstall} "删除 Kestrix 程序、快捷方式和特征库。"
  !insertmacro MUI_DESCRIPTION_TEXT ${SecPurge} "同时删除隔离区（Quarantine）中被隔离的文件和活动日志（Log）。"
!insertmacro MUI_UNFUNCTION_DESCRIPTION_END
