; The Windows installer of Pale Lumen Vista (Debian's NSIS), made by scripts/windows.sh:
;   makensis -DVERSION=1.8.0.0 -DSTAGE=PACKAGE-FOLDER -DOUTFILE=SETUP.exe windows-installer.nsi
; A per-user installation, without administrator rights: the program folder in the user's local
; programs folder, a Start-menu entry, the bundled frames in the user's own Frames folder (the
; program reads only that one), ".plv" files opening with the program's "SHP" install, and an
; uninstaller (which leaves the user's frames, picture and settings).
Unicode true
; A 64-bit installer for a 64-bit program (and Wine without its 32-bit part runs it).
Target amd64-unicode
RequestExecutionLevel user
SetCompressor /SOLID lzma

!define PRODUCT "Pale Lumen Vista"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define FILE_CLASS "Corvantix.PaleLumenVista.FramePackage"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
VIProductVersion "${VERSION}"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "Corvantix"
VIAddVersionKey "LegalCopyright" "Corvantix"
VIAddVersionKey "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Install"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File /r "${STAGE}\*"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  ; The bundled frames for this user, where the program looks for them.
  SetOutPath "$APPDATA\Corvantix\${PRODUCT}\Frames"
  File "${STAGE}\Frames\*.plv"
  SetOutPath "$INSTDIR"

  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\PaleLumenVista.exe"

  ; A frame package opened from Explorer is installed by the program ("SHP" + its path).
  WriteRegStr HKCU "Software\Classes\.plv" "" "${FILE_CLASS}"
  WriteRegStr HKCU "Software\Classes\${FILE_CLASS}" "" "${PRODUCT} frame"
  WriteRegStr HKCU "Software\Classes\${FILE_CLASS}\DefaultIcon" "" "$INSTDIR\PaleLumenVista.exe,0"
  WriteRegStr HKCU "Software\Classes\${FILE_CLASS}\shell\open\command" "" '"$INSTDIR\PaleLumenVista.exe" "SHP%1"'

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Corvantix"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\PaleLumenVista.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  ; The program is asked to close first, as a new start would ask it.
  FindWindow $0 "${PRODUCT}"
  StrCmp $0 0 +2
  SendMessage $0 0x0010 0 0  ; WM_CLOSE
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  RMDir /r "$INSTDIR"
  DeleteRegKey HKCU "Software\Classes\${FILE_CLASS}"
  ReadRegStr $0 HKCU "Software\Classes\.plv" ""
  StrCmp $0 "${FILE_CLASS}" 0 +2
  DeleteRegKey HKCU "Software\Classes\.plv"
  ; The log-on start entry would point at a program that is gone.
  DeleteRegValue HKCU "Software\Microsoft\Windows\CurrentVersion\Run" "${PRODUCT}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
