; The console's NSIS installer: a per-user install (no administrator) into
; %LOCALAPPDATA%\Programs\Pos Tovanel Agent, a Start-menu entry and an
; uninstaller. makensis is given PROGRAM_DIR (the folder holding the shipped
; tovanel-agent.exe, WebView2Loader.dll, libidn2-0.dll and libidn2-source.txt), ICON_FILE, VERSION, OUT_FILE and
; SIGN (the signing script, run on the installer and the uninstaller), and
; WEBVIEW2_BOOTSTRAPPER when the Evergreen bootstrapper is to be carried,
; UNINSTALLER_COPY where a copy of the uninstaller is to be kept.
;
; Exit codes of a silent install (/S): 0 installed; 4 the console is running
; (its window is open), nothing was changed; 2 any other failure.
;
; Each install writes what it found and did to install.log in the install folder.
; A 64-bit installer for the 64-bit program (and for a Wine without 32-bit support).
Target amd64-unicode
Unicode true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include nsDialogs.nsh
!include LogicLib.nsh

!define PRODUCT "Pos Tovanel Agent"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Silvanode.Desktop"
; The class of the console's main window, by which a running console is found.
!define WINDOW_CLASS "TovanelAgentMain"
!define EXIT_CONSOLE_RUNNING 4
; The Evergreen WebView2 runtime's client key (Microsoft's distribution guide).
!define WEBVIEW2_KEY "SOFTWARE\Microsoft\EdgeUpdate\Clients\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
!define WEBVIEW2_DOWNLOAD "https://go.microsoft.com/fwlink/p/?LinkId=2124703"

!finalize '"${SIGN}" "%1"'
!uninstfinalize '"${SIGN}" --as uninstall.exe "%1"'
; A copy of the signed uninstaller, whose signature a build can then check.
!ifdef UNINSTALLER_COPY
  !uninstfinalize 'cp "%1" "${UNINSTALLER_COPY}"'
!endif

Name "${PRODUCT}"
OutFile "${OUT_FILE}"
Icon "${ICON_FILE}"
UninstallIcon "${ICON_FILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails nevershow
ShowUninstDetails nevershow

Var WebView2Version ; empty when the runtime is missing
Var Log

Page custom WebView2Page
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "TovanelAgent"
VIAddVersionKey "FileDescription" "${PRODUCT} installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "Silvanode"

; The runtime's version as Microsoft's guide finds it: the value "pv" of its
; client key, per machine (the 32-bit view) or per user; empty or "0.0.0.0"
; means not installed.
!macro FindWebView2 result
  SetRegView 32
  ReadRegStr ${result} HKLM "${WEBVIEW2_KEY}" "pv"
  SetRegView 64
  ${If} ${result} == ""
  ${OrIf} ${result} == "0.0.0.0"
    ReadRegStr ${result} HKCU "${WEBVIEW2_KEY}" "pv"
  ${EndIf}
  ${If} ${result} == "0.0.0.0"
    StrCpy ${result} ""
  ${EndIf}
!macroend

; Waits for a running console to be closed: retry or cancel. A silent run
; cancels at once with EXIT_CONSOLE_RUNNING, before any file is touched.
!macro WaitForConsoleClosed
  ${Do}
    FindWindow $0 "${WINDOW_CLASS}"
    ${If} $0 == 0
      ${Break}
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
      "${PRODUCT} is running. Close it, then choose Retry." /SD IDCANCEL IDRETRY +3
    SetErrorLevel ${EXIT_CONSOLE_RUNNING}
    Quit
  ${Loop}
!macroend

!macro Log text
  DetailPrint "${text}"
  FileWrite $Log "${text}$\r$\n"
!macroend

Function .onInit
  !insertmacro FindWebView2 $WebView2Version
FunctionEnd

; Shown only when the runtime is missing: what it is and where to get it.
Function WebView2Page
  ${If} $WebView2Version != ""
    Abort
  ${EndIf}
  nsDialogs::Create 1018
  Pop $0
  ${If} $0 == error
    Abort
  ${EndIf}
  !ifdef WEBVIEW2_BOOTSTRAPPER
    StrCpy $1 "This installer will install the runtime now, which needs a connection to the internet."
  !else
    StrCpy $1 "Install the Evergreen runtime from ${WEBVIEW2_DOWNLOAD} (or ask your IT department), before or after this installation."
  !endif
  ${NSD_CreateLabel} 0 0 100% 100% "The Microsoft Edge WebView2 Runtime is not installed on this computer. \
${PRODUCT} needs it to show its window, and does not start without it.$\r$\n$\r$\n$1"
  Pop $0
  nsDialogs::Show
FunctionEnd

Section "Install"
  SetShellVarContext current
  !insertmacro WaitForConsoleClosed
  SetOutPath "$INSTDIR"
  FileOpen $Log "$INSTDIR\install.log" w
  !insertmacro Log "${PRODUCT} ${VERSION}"
  ${If} $WebView2Version != ""
    !insertmacro Log "Microsoft Edge WebView2 Runtime: version $WebView2Version"
  ${Else}
    !insertmacro Log "Microsoft Edge WebView2 Runtime: not installed; the console does not start without it (${WEBVIEW2_DOWNLOAD})"
    !ifdef WEBVIEW2_BOOTSTRAPPER
      InitPluginsDir
      File "/oname=$PLUGINSDIR\MicrosoftEdgeWebview2Setup.exe" "${WEBVIEW2_BOOTSTRAPPER}"
      ExecWait '"$PLUGINSDIR\MicrosoftEdgeWebview2Setup.exe" /silent /install' $0
      !insertmacro Log "Microsoft Edge WebView2 Runtime: the bootstrapper ended with code $0"
    !endif
  ${EndIf}
  File "${PROGRAM_DIR}/tovanel-agent.exe"
  File "${PROGRAM_DIR}/WebView2Loader.dll"
  File "${PROGRAM_DIR}/libidn2-0.dll"
  File "${PROGRAM_DIR}/libidn2-source.txt"
  File "${PROGRAM_DIR}/NOTICES.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\tovanel-agent.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Silvanode"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tovanel-agent.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  !insertmacro Log "Installed into $INSTDIR"
  FileClose $Log
SectionEnd

; The data folder (%LOCALAPPDATA%\Silvanode.Desktop, with the stored Agent
; address) belongs to the user and stays.
Section "Uninstall"
  SetShellVarContext current
  !insertmacro WaitForConsoleClosed
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$INSTDIR\tovanel-agent.exe"
  Delete "$INSTDIR\WebView2Loader.dll"
  Delete "$INSTDIR\libidn2-0.dll"
  Delete "$INSTDIR\libidn2-source.txt"
  Delete "$INSTDIR\NOTICES.txt"
  Delete "$INSTDIR\install.log"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
