; The Windows installer of "Reconnaissance auditive de battues": the program in Program Files, a
; Start-menu entry with its icon, the teachers' "Bilan de la classe" entry (the class's page,
; battues-bilan-page.exe), the guides with an "Aide" entry each, the shipped levels in a
; Start-menu folder of their own, the
; exercise files (*.battues) opened by the program on a double-click, an entry in the
; installed programs with an uninstaller. The
; pupils' results in C:\Solfanterra are the pupils', never the installer's: the uninstaller
; leaves them. "/S" installs (and uninstalls) silently.
;   makensis -DVERSION=... -DPROGRAM_DIR=... -DICON=... -DLICENSE=... -DLEVELS=... -DGUIDES=...
;            -DGUIDE_IMAGES=... -DOUTPUT=... installer.nsi
; LEVELS is the generated levels.nsh: the level files, their shortcuts and their removal.
; GUIDES holds the guides' HTML pages, GUIDE_IMAGES their pictures: installed in Aide\, each
; guide with its Start-menu entry, opened by the browser.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestSupportedOS all

!include "MUI2.nsh"

!define APP_NAME "Reconnaissance auditive de battues"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\battues"
!define UNINSTALLER "uninstall.exe"
; The exercise file type: its extension points to this class, whose open command is the program.
!define EXERCISE_EXTENSION ".battues"
!define EXERCISE_CLASS "Battues.Exercice"
!define LEVELS_MENU "$SMPROGRAMS\${APP_NAME} - niveaux"
!define PUPIL_GUIDE_ENTRY "$SMPROGRAMS\${APP_NAME} - Aide de l'élève.lnk"
!define TEACHER_GUIDE_ENTRY "$SMPROGRAMS\${APP_NAME} - Aide de l'enseignant.lnk"
!define CLASS_PAGE_SHORTCUT "$SMPROGRAMS\Bilan de la classe.lnk"
; SHChangeNotify's SHCNE_ASSOCCHANGED: the shell shows the new association at once.
!define SHCNE_ASSOCCHANGED 0x08000000

!include "${LEVELS}"

Name "${APP_NAME}"
OutFile "${OUTPUT}"
InstallDir "$PROGRAMFILES64\${APP_NAME}"
BrandingText "${APP_NAME} ${VERSION}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\battues.exe"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "French"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_FRENCH} "ProductName" "${APP_NAME}"
VIAddVersionKey /LANG=${LANG_FRENCH} "FileDescription" "Installation de ${APP_NAME}"
VIAddVersionKey /LANG=${LANG_FRENCH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_FRENCH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_FRENCH} "LegalCopyright" "GNU GPL version 3 or later"

Section "Programme"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File "${PROGRAM_DIR}/battues.exe"
  File "${PROGRAM_DIR}/battues-bilan.exe"
  File "${PROGRAM_DIR}/battues-bilan-page.exe"
  File /oname=Licence.txt "${LICENSE}"
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"

  CreateShortcut "$SMPROGRAMS\${APP_NAME}.lnk" "$INSTDIR\battues.exe" "" "$INSTDIR\battues.exe" 0
  CreateShortcut "${CLASS_PAGE_SHORTCUT}" "$INSTDIR\battues-bilan-page.exe" "" "$INSTDIR\battues-bilan-page.exe" 0

  SetOutPath "$INSTDIR\Aide"
  File "${GUIDES}/guide-eleve.html"
  File "${GUIDES}/guide-enseignant.html"
  SetOutPath "$INSTDIR\Aide\images"
  File "${GUIDE_IMAGES}/*.png"
  CreateShortcut "${PUPIL_GUIDE_ENTRY}" "$INSTDIR\Aide\guide-eleve.html"
  CreateShortcut "${TEACHER_GUIDE_ENTRY}" "$INSTDIR\Aide\guide-enseignant.html"

  SetOutPath "$INSTDIR\Niveaux"
  !insertmacro InstallLevelFiles
  SetOutPath "$INSTDIR"
  CreateDirectory "${LEVELS_MENU}"
  !insertmacro CreateLevelShortcuts

  WriteRegStr HKCR "${EXERCISE_EXTENSION}" "" "${EXERCISE_CLASS}"
  WriteRegStr HKCR "${EXERCISE_CLASS}" "" "Exercice de battues"
  WriteRegStr HKCR "${EXERCISE_CLASS}\DefaultIcon" "" "$INSTDIR\battues.exe,0"
  WriteRegStr HKCR "${EXERCISE_CLASS}\shell\open\command" "" '"$INSTDIR\battues.exe" "%1"'
  System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i 0, p 0, p 0)'

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${APP_NAME}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\battues.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Battues"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  SectionGetSize 0 $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\${APP_NAME}.lnk"
  Delete "${CLASS_PAGE_SHORTCUT}"
  !insertmacro DeleteLevelShortcuts
  RMDir "${LEVELS_MENU}"
  !insertmacro DeleteLevelFiles
  RMDir "$INSTDIR\Niveaux"
  Delete "${PUPIL_GUIDE_ENTRY}"
  Delete "${TEACHER_GUIDE_ENTRY}"
  Delete "$INSTDIR\Aide\guide-eleve.html"
  Delete "$INSTDIR\Aide\guide-enseignant.html"
  Delete "$INSTDIR\Aide\images\*.png"
  RMDir "$INSTDIR\Aide\images"
  RMDir "$INSTDIR\Aide"
  ; The extension is left alone when another program has taken it since.
  ReadRegStr $0 HKCR "${EXERCISE_EXTENSION}" ""
  StrCmp $0 "${EXERCISE_CLASS}" 0 +2
    DeleteRegKey HKCR "${EXERCISE_EXTENSION}"
  DeleteRegKey HKCR "${EXERCISE_CLASS}"
  System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i 0, p 0, p 0)'
  Delete "$INSTDIR\battues.exe"
  Delete "$INSTDIR\battues-bilan.exe"
  Delete "$INSTDIR\battues-bilan-page.exe"
  Delete "$INSTDIR\Licence.txt"
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
