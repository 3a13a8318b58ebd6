; The Windows installer: the program's folder under Program Files, a
; Start-menu entry and an uninstaller, for every user of the machine.
; Built by the `installer` target (cmake/MakeInstaller.cmake), which passes
; STAGE (the folder `cmake --install` made), FILES and DIRS (what the
; uninstaller removes: exactly what was installed), VERSION, ARCH, OUTFILE,
; SIZE_KB (the installed size), HELP_LINK and ABOUT_LINK (the build's contact
; page and web site).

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
!include "LogicLib.nsh"
!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\kivo-launcher.exe"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

; The program holds this object (its session's namespace) while it runs.
!define RUNNING_MARK "Local\KivoLauncherRunning"

; While the program runs, its files cannot be replaced or removed: the user
; is asked to close it first (重试), or the setup ends here (取消), before
; anything is touched. A silent run ends at once with exit code 3.
!macro WaitForTheProgramToEnd UN
Function ${UN}WaitForTheProgramToEnd
    again:
    ; SYNCHRONIZE: enough to see that the object exists.
    System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${RUNNING_MARK}") p .r0'
    ${If} $0 P<> 0
        System::Call 'kernel32::CloseHandle(p r0)'
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
            "Kivo launcher 正在运行。请先关闭它，然后按“重试”。" /SD IDCANCEL IDRETRY again
        SetErrorLevel 3
        Quit
    ${EndIf}
FunctionEnd
!macroend
!insertmacro WaitForTheProgramToEnd ""
!insertmacro WaitForTheProgramToEnd "un."

Function .onInit
    Call WaitForTheProgramToEnd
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
    Call un.WaitForTheProgramToEnd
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
    CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk" "$INSTDIR\kivo-launcher.exe" "" \
        "$INSTDIR\kivo-launcher.exe" 0
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\kivo-launcher.exe,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Kivo launcher 的开发者"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "HelpLink" "${HELP_LINK}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "${ABOUT_LINK}"
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Only what was installed, and what the program itself may have left in its
; folder, is removed: never the folder with whatever else a user put there.
; A file that cannot be removed (held by a program) is said, and the
; uninstaller, its entry and the Start-menu link stay, so that it can be run
; again once the file is free.
Section "Uninstall"
    ClearErrors
    !include "${FILES}"
    ; A folder the user made writable lets the program keep its music
    ; setting there, and update itself there.
    Delete "$INSTDIR\Music configuration.ini"
    Delete "$INSTDIR\ZADUZI5.exe.tmp"
    Delete "$INSTDIR\5update.bat"
    Delete "$INSTDIR\5update.bat.part"
    Delete "$INSTDIR\已更新_kivo-launcher.exe"
    ${If} ${Errors}
        MessageBox MB_OK|MB_ICONSTOP \
            "有些文件无法删除（它们可能正在使用）。请关闭使用它们的程序，然后再次卸载 Kivo launcher。" /SD IDOK
        SetErrorLevel 4
        Return
    ${EndIf}
    Delete "$INSTDIR\uninstall.exe"
    !include "${DIRS}"
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk"
    RMDir "$SMPROGRAMS\${PRODUCT}"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    ; The user's caches go with the program; the user's settings stay.
    SetShellVarContext current
    RMDir /r "$LOCALAPPDATA\kivo-launcher\cache"
    RMDir "$LOCALAPPDATA\kivo-launcher"
    SetShellVarContext all
SectionEnd
