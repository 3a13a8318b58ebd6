; The Windows installer: the program's folder under Program Files, a
; Start-menu entry and an uninstaller, for every user of the machine.
; Built by the `installer` target (cmake/MakeInstaller.cmake), which passes
; STAGE (the folder `cmake --install` made), FILES and DIRS (what the
; uninstaller removes: exactly what was installed), VERSION, ARCH and OUTFILE.

Unicode true
!if "${ARCH}" == "x86_64"
Target amd64-unicode
!define PROGRAM_FILES "$PROGRAMFILES64"
!else
Target x86-unicode
!define PROGRAM_FILES "$PROGRAMFILES32"
!endif
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!define PRODUCT "Kivo launcher"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\KivoLauncher"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "${PROGRAM_FILES}\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=2052 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=2052 "FileDescription" "${PRODUCT} 安装程序"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "LegalCopyright" "Kivo launcher 的开发者"

!include "MUI2.nsh"
!include "x64.nsh"
!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\kivo-launcher.exe"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

Function .onInit
    SetShellVarContext all
!if "${ARCH}" == "x86_64"
    ${IfNot} ${RunningX64}
        MessageBox MB_ICONSTOP "此程序需要 64 位 Windows。" /SD IDOK
        Abort
    ${EndIf}
    SetRegView 64
!endif
FunctionEnd

Function un.onInit
    SetShellVarContext all
!if "${ARCH}" == "x86_64"
    SetRegView 64
!endif
FunctionEnd

Section "Install"
    SetOutPath "$INSTDIR"
    File /r "${STAGE}/*"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateDirectory "$SMPROGRAMS\${PRODUCT}"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk" "$INSTDIR\kivo-launcher.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\kivo-launcher.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Only what was installed, and what the program itself may have left in its
; folder, is removed: never the folder with whatever else a user put there.
Section "Uninstall"
    !include "${FILES}"
    ; A folder the user made writable lets the program keep its music
    ; setting there, and update itself there.
    Delete "$INSTDIR\Music configuration.ini"
    Delete "$INSTDIR\ZADUZI5.exe.tmp"
    Delete "$INSTDIR\5update.bat"
    Delete "$INSTDIR\5update.bat.part"
    Delete "$INSTDIR\已更新_kivo-launcher.exe"
    Delete "$INSTDIR\uninstall.exe"
    !include "${DIRS}"
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk"
    RMDir "$SMPROGRAMS\${PRODUCT}"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
