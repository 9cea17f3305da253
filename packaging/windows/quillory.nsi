; The Windows installer of Quillory: a per-user install that needs no administrator, and
; the program the self-update hands over to.
;
;   makensis /DVERSION=1.1.0 /DSOURCE_DIR=C:\path\to\deploy /DOUTPUT=quillory-1.1.0-setup.exe quillory.nsi
;
; SOURCE_DIR is the folder windeployqt filled (see docs/building-on-windows.md).
; Switches the update service passes: /S (silent), /UPDATE (start the program when done),
; /WAITPID=<id> (wait for that process to end before touching any file).

Unicode true
!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"

!ifndef VERSION
  !error "Pass /DVERSION=<x.y.z>"
!endif
!ifndef SOURCE_DIR
  !error "Pass /DSOURCE_DIR=<the deployed program folder>"
!endif
!ifndef OUTPUT
  !define OUTPUT "quillory-${VERSION}-setup.exe"
!endif

!define PRODUCT "Quillory"
!define IDENTIFIER "com.quillory.desktop"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${IDENTIFIER}"
; How long an update waits for the running program to end before it gives up.
!define WAIT_LIMIT_MS 120000

Name "${PRODUCT}"
OutFile "${OUTPUT}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "Software\${PRODUCT}" "InstallDir"
SetCompressor /SOLID lzma
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "CompanyName" "${PRODUCT}"
VIAddVersionKey "FileDescription" "${PRODUCT} installer"
VIAddVersionKey "LegalCopyright" "${PRODUCT}"

!define MUI_ICON "${SOURCE_DIR}\app-icon.ico"
!define MUI_FINISHPAGE_RUN "$INSTDIR\quillory.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Var WaitPid
Var StartWhenDone

Function .onInit
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/WAITPID=" $WaitPid
  ${If} ${Errors}
    StrCpy $WaitPid ""
  ${EndIf}
  ClearErrors
  ${GetOptions} $0 "/UPDATE" $1
  ${IfNot} ${Errors}
    StrCpy $StartWhenDone "1"
  ${EndIf}
FunctionEnd

; The uninstaller removes the folder whole, so it must be a folder of its own.
Function .onVerifyInstDir
  ${GetFileName} $INSTDIR $0
  ${If} $0 != "${PRODUCT}"
    Abort
  ${EndIf}
FunctionEnd

; The program that started this update must have ended before its files are replaced.
Function WaitForTheProgram
  ${If} $WaitPid == ""
    Return
  ${EndIf}
  ; SYNCHRONIZE access is all waiting needs.
  System::Call "kernel32::OpenProcess(i 0x00100000, i 0, i $WaitPid) p .r1"
  ${If} $1 == 0
    Return ; already ended
  ${EndIf}
  System::Call "kernel32::WaitForSingleObject(p r1, i ${WAIT_LIMIT_MS}) i .r2"
  System::Call "kernel32::CloseHandle(p r1)"
  ${If} $2 != 0
    SetErrorLevel 2
    Abort "Quillory is still running; the update was not installed."
  ${EndIf}
FunctionEnd

Section "Quillory" Main
  Call WaitForTheProgram
  SetOutPath "$INSTDIR"
  File /r "${SOURCE_DIR}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  WriteRegStr HKCU "Software\${PRODUCT}" "InstallDir" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\quillory.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1

  CreateDirectory "$SMPROGRAMS\${PRODUCT}"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk" "$INSTDIR\quillory.exe"

  ${If} $StartWhenDone == "1"
    ; The new program removes this installer from its download folder when it starts.
    Exec '"$INSTDIR\quillory.exe"'
  ${EndIf}
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk"
  RMDir "$SMPROGRAMS\${PRODUCT}"
  RMDir /r "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey HKCU "Software\${PRODUCT}"
  ; The school data (settings, queued changes, offline copy) in %LOCALAPPDATA%\Quillory is
  ; the user's and stays.
SectionEnd
