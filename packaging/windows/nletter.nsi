; The Windows installer: per user, no administrator rights. scripts/package.sh builds it, once
; for each architecture, from the files of the zip beside it:
;   makensis -DVERSION=1.2.3 -DARCH=x86_64|x86 -DSTAGE=FOLDER -DOUTFILE=SETUP.EXE nletter.nsi
;
; What it makes, and the uninstaller removes again (and nothing else):
;   the program's files in the install folder (by default %LOCALAPPDATA%\Programs\nletter, a
;     folder the user may write to, as the word lists are written beside the program), with
;     uninstall.exe; the folders it had to create for it, recorded, removed only when empty;
;   "N letter words" in the Start menu (starting the program's file chooser) and in Send To;
;     on the desktop too when asked (a drop target), recorded;
;   the program offered in "Open with" for .txt files (HKCU\Software\Classes\Applications),
;     never as their default program;
;   the entry in Apps & features (HKCU\...\Uninstall\nletter).
; The word lists (*_letter_words*.txt) are the user's: an upgrade leaves them, the uninstaller
; keeps them unless its "Word lists" box is ticked or it is run with /REMOVEWORDLISTS
; (uninstall.exe /S /REMOVEWORDLISTS removes everything without a page).

Unicode true
!if "${ARCH}" == "x86_64"
  ; A 64-bit installer runs on 64-bit Windows only, as its program does.
  Target amd64-unicode
!else if "${ARCH}" == "x86"
  Target x86-unicode
!else
  !error "ARCH must be x86_64 or x86"
!endif
SetCompressor /SOLID lzma
; The same sources give the same installer: the files keep the times the packager gave them,
; and nothing of the build machine's clock or names goes in.
SetDateSave on
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include Sections.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\nletter"
!define OPEN_WITH_KEY "Software\Classes\Applications\nletter.exe"
!define TITLE "N letter words"
!define ICON "${__FILEDIR__}\..\..\assets\icon\nletter.ico"

Name "nletter ${VERSION}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\nletter"
BrandingText "nletter ${VERSION}"
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION}.0"
VIAddVersionKey ProductName "nletter"
VIAddVersionKey FileDescription "nletter ${VERSION} setup (${ARCH})"
VIAddVersionKey FileVersion "${VERSION}"
VIAddVersionKey ProductVersion "${VERSION}"
VIAddVersionKey CompanyName "The nletter developers"
VIAddVersionKey LegalCopyright "Copyright (c) the nletter developers. MIT licence."

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC

; The installer's pages: what to install, where (skipped on an upgrade, which goes where the
; earlier version is, so that its word lists stay beside the program), then an offer to try it.
!insertmacro MUI_PAGE_COMPONENTS
!define MUI_PAGE_CUSTOMFUNCTION_PRE skipFolderOnUpgrade
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE refuseOthersFiles
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "Send a dictionary to $\"${TITLE}$\" (Send To, Open with), or start it \
from the Start menu and choose one.$\r$\n$\r$\nThe lists open in SciTE (scintilla.org): put SciTE.exe \
beside nletter.exe or on the PATH."
!define MUI_FINISHPAGE_TEXT_LARGE
!define MUI_FINISHPAGE_RUN "$INSTDIR\nletter.exe"
!define MUI_FINISHPAGE_RUN_PARAMETERS "$\"$INSTDIR\words.txt$\""
!define MUI_FINISHPAGE_RUN_TEXT "&Try it on the sample dictionary (words.txt)"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\README.txt"
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Show the &README"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!insertmacro MUI_PAGE_FINISH

; The uninstaller's: the word lists are kept unless ticked.
!define MUI_COMPONENTSPAGE_TEXT_TOP "nletter and everything its installer made will be removed. \
Your word lists (*_letter_words*.txt in $INSTDIR) are kept unless you tick them."
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

Var earlierFolder  ; where an earlier version is installed, or empty

; --- Installing ---------------------------------------------------------------------------------

; How many entries FOLDER has that match PATTERN ("." and ".." not counted).
!macro countEntries FOLDER PATTERN RESULT
  StrCpy ${RESULT} 0
  ClearErrors
  FindFirst $8 $9 "${FOLDER}\${PATTERN}"
  ${Do}
    ${If} ${Errors}
    ${OrIf} $9 == ""
      ${ExitDo}
    ${EndIf}
    ${If} $9 != "."
    ${AndIf} $9 != ".."
      IntOp ${RESULT} ${RESULT} + 1
    ${EndIf}
    FindNext $8 $9
  ${Loop}
  FindClose $8
!macroend

; Makes the install folder and whichever of its parents are missing, and records the ones it made
; (deepest first, separated by |, which no path holds) for the uninstaller, which removes them
; only when they are empty. An upgrade keeps the record of the first install. A folder that holds
; nothing but word lists is the one an earlier uninstall kept for them: it counts as made too.
Function makeFolders
  StrCpy $0 $INSTDIR
  StrCpy $1 ""
  ${If} $earlierFolder == ""
  ${AndIf} ${FileExists} "$INSTDIR\*.*"
    !insertmacro countEntries $INSTDIR "*.*" $5
    !insertmacro countEntries $INSTDIR "*_letter_words*.txt" $6
    ${If} $5 > 0
    ${AndIf} $5 = $6
      StrCpy $1 $INSTDIR
    ${EndIf}
  ${EndIf}
  ${DoUntil} ${FileExists} "$0\*.*"
    ${If} $1 == ""
      StrCpy $1 $0
    ${Else}
      StrCpy $1 "$1|$0"
    ${EndIf}
    ${GetParent} $0 $2
    ${If} $2 == $0
    ${OrIf} $2 == ""
      ${Break}
    ${EndIf}
    StrCpy $0 $2
  ${Loop}
  CreateDirectory $INSTDIR
  ${If} $1 != ""
    WriteRegStr HKCU "${UNINSTALL_KEY}" "MadeFolders" $1
  ${EndIf}
FunctionEnd

Section "nletter" SecProgram
  SectionIn RO
  Call makeFolders
  SetOutPath $INSTDIR
  File "${STAGE}\nletter.exe"
  File "${STAGE}\README.txt"
  File "${STAGE}\LICENSE.txt"
  File "${STAGE}\THIRD-PARTY-NOTICES.txt"
  File "${STAGE}\words.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; Started from the Start menu, the program asks for the dictionary with the Open dialog; from
  ; Send To it gets the file as its argument, as when one is dropped on it.
  CreateShortCut "$SMPROGRAMS\${TITLE}.lnk" "$INSTDIR\nletter.exe" "--choose" "$INSTDIR\nletter.exe" 0
  CreateShortCut "$SENDTO\${TITLE}.lnk" "$INSTDIR\nletter.exe" "" "$INSTDIR\nletter.exe" 0

  ; Offered in "Open with" for text files; no file type is taken over.
  WriteRegStr HKCU "${OPEN_WITH_KEY}" "FriendlyAppName" "${TITLE}"
  WriteRegStr HKCU "${OPEN_WITH_KEY}\DefaultIcon" "" "$\"$INSTDIR\nletter.exe$\",0"
  WriteRegStr HKCU "${OPEN_WITH_KEY}\shell\open\command" "" "$\"$INSTDIR\nletter.exe$\" $\"%1$\""
  WriteRegStr HKCU "${OPEN_WITH_KEY}\SupportedTypes" ".txt" ""

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "nletter (${TITLE})"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$\"$INSTDIR\nletter.exe$\",0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "The nletter developers"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" "$\"$INSTDIR\uninstall.exe$\""
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" "$\"$INSTDIR\uninstall.exe$\" /S"
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  SectionGetSize ${SecProgram} $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section /o "Desktop shortcut" SecDesktop
  SetOutPath $INSTDIR
  CreateShortCut "$DESKTOP\${TITLE}.lnk" "$INSTDIR\nletter.exe" "" "$INSTDIR\nletter.exe" 0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "DesktopShortcut" 1
SectionEnd

Function .onInit
  ; An earlier version, found by its entry: installed over, in its folder, with its choices.
  ReadRegStr $earlierFolder HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $earlierFolder != ""
  ${AndIf} ${FileExists} "$earlierFolder\nletter.exe"
    StrCpy $INSTDIR $earlierFolder
    ReadRegDWORD $0 HKCU "${UNINSTALL_KEY}" "DesktopShortcut"
    ${If} $0 = 1
      !insertmacro SelectSection ${SecDesktop}
    ${EndIf}
  ${Else}
    StrCpy $earlierFolder ""
  ${EndIf}
  ; Without pages (/S, with /D= naming the folder) such a folder ends the install: exit code 2.
  ${If} ${Silent}
    Call findOthersFile
    ${If} $0 != ""
      SetErrorLevel 2
      Quit
    ${EndIf}
  ${EndIf}
FunctionEnd

; A folder that holds a file of one of the program's names, but not the program (so not an
; earlier install, nor the zip unpacked), holds someone else's file: installing would overwrite
; it and uninstalling delete it. Sets $0 to that name, or to "" when there is none.
Function findOthersFile
  StrCpy $0 ""
  ${IfNot} ${FileExists} "$INSTDIR\nletter.exe"
    ${ForEach} $1 1 5 + 1
      ${Select} $1
        ${Case} 1
          StrCpy $2 "README.txt"
        ${Case} 2
          StrCpy $2 "LICENSE.txt"
        ${Case} 3
          StrCpy $2 "THIRD-PARTY-NOTICES.txt"
        ${Case} 4
          StrCpy $2 "words.txt"
        ${Case} 5
          StrCpy $2 "uninstall.exe"
      ${EndSelect}
      ${If} ${FileExists} "$INSTDIR\$2"
        StrCpy $0 $2
        ${ExitFor}
      ${EndIf}
    ${Next}
  ${EndIf}
FunctionEnd

Function refuseOthersFiles
  Call findOthersFile
  ${If} $0 != ""
    MessageBox MB_OK|MB_ICONEXCLAMATION "$INSTDIR already holds a file named $0 that is not nletter's: \
installing there would replace it. Choose a new folder, or one without such files."
    Abort
  ${EndIf}
FunctionEnd

Function skipFolderOnUpgrade
  ${If} $earlierFolder != ""
    Abort
  ${EndIf}
FunctionEnd

; An upgrade whose desktop box was cleared removes the shortcut the earlier install made.
Function .onInstSuccess
  ${IfNot} ${SectionIsSelected} ${SecDesktop}
    ReadRegDWORD $0 HKCU "${UNINSTALL_KEY}" "DesktopShortcut"
    ${If} $0 = 1
      Delete "$DESKTOP\${TITLE}.lnk"
      DeleteRegValue HKCU "${UNINSTALL_KEY}" "DesktopShortcut"
    ${EndIf}
  ${EndIf}
FunctionEnd

; --- Uninstalling -------------------------------------------------------------------------------
; Only what the installer made, by name: no folder is removed with what is in it (the user may
; have chosen a folder of their own files), and a wildcard deletes files only, never through a
; link into another folder.

Section "un.nletter" SecUnProgram
  SectionIn RO
  Delete "$SMPROGRAMS\${TITLE}.lnk"
  Delete "$SENDTO\${TITLE}.lnk"
  ReadRegDWORD $0 HKCU "${UNINSTALL_KEY}" "DesktopShortcut"
  ${If} $0 = 1
    Delete "$DESKTOP\${TITLE}.lnk"
  ${EndIf}
  DeleteRegKey HKCU "${OPEN_WITH_KEY}"
  Delete "$INSTDIR\nletter.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\THIRD-PARTY-NOTICES.txt"
  Delete "$INSTDIR\words.txt"
  Delete "$INSTDIR\uninstall.exe"
SectionEnd

Section /o "un.Word lists" SecUnLists
  Delete "$INSTDIR\*_letter_words*.txt"
SectionEnd

Function un.onInit
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/REMOVEWORDLISTS" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecUnLists}
  ${EndIf}
FunctionEnd

; Last: the folders the installer made, each only when empty, then the entry itself, so that
; its absence says the uninstaller is done.
Section "-un.folders and entry"
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "MadeFolders"
  ${DoWhile} $0 != ""
    StrCpy $1 $0
    StrCpy $2 ""
    ; $1 = the first path of the list, $2 = the rest.
    StrCpy $3 0
    ${Do}
      StrCpy $4 $0 1 $3
      ${If} $4 == ""
        ${Break}
      ${ElseIf} $4 == "|"
        StrCpy $1 $0 $3
        IntOp $3 $3 + 1
        StrCpy $2 $0 "" $3
        ${Break}
      ${EndIf}
      IntOp $3 $3 + 1
    ${Loop}
    RMDir $1
    StrCpy $0 $2
  ${Loop}
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
