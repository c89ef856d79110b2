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
; The word lists (a number, _letter_words, a tag of up to three characters, .txt) are the user's:
; an upgrade leaves them, the uninstaller keeps them unless its "Word lists" box is ticked or it
; is run with /REMOVEWORDLISTS (uninstall.exe /S /REMOVEWORDLISTS removes everything without a
; page), and then removes those names only, and only plain files.
; A file of the program's that the user has changed since it was installed (its size or last
; write time is not the one recorded when it was installed), or replaced by a link, is theirs:
; an upgrade keeps it and the uninstaller leaves it. A file is never written through its name
; (a link's target may be a file of the user's elsewhere): the name is moved aside first, the
; new file made under it, and the old name deleted.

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
; What each file was as installed, by name: "SIZEHIGH SIZELOW TIMEHIGH TIMELOW".
!define FILES_KEY "${UNINSTALL_KEY}\Files"
; The name an earlier file is moved to while its successor is written: the installer's own.
!define ASIDE "~nletter-setup.old"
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
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE refuseFolder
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
Your word lists (such as 5_letter_wordsrds.txt in $INSTDIR), and files of nletter's you have changed, \
are kept unless you tick the lists."
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

Var earlierFolder  ; where an earlier version is installed, or empty

; --- What is in the folder ------------------------------------------------------------------
; These helpers use $R0 to $R9 only, so that the code calling them keeps $0 to $9.

; What the entry NAME ($R1) of the install folder is, in $R0: "" when there is none; "link" for
; a folder or a link, which is never taken for a file of the program's; else its size and last
; write time, "SIZEHIGH SIZELOW TIMEHIGH TIMELOW", as the record holds them.
!macro defineEntryState UN
; The path the entry at the path $R2 leads to, without links, in $R3 ("" when it cannot be
; told). Uses $R8, $R9.
Function ${UN}finalPath
  ; No access asked, every sharing allowed, an existing entry, folders too (backup semantics).
  System::Call "kernel32::CreateFileW(w R2, i 0, i 7, p 0, i 3, i 0x02000000, p 0) p .R8"
  System::Call "kernel32::GetFinalPathNameByHandleW(p R8, w .R3, i ${NSIS_MAX_STRLEN}, i 0) i .R9"
  System::Call "kernel32::CloseHandle(p R8)"
  ${If} $R9 = 0
    StrCpy $R3 ""
  ${EndIf}
FunctionEnd

Function ${UN}entryState
  StrCpy $R2 "$INSTDIR\$R1"
  ; WIN32_FILE_ATTRIBUTE_DATA: the attributes, three FILETIMEs (low, high), the size (high, low).
  System::Call "*(i, i, i, i, i, i, i, i, i) p .R9"
  System::Call "kernel32::GetFileAttributesExW(w R2, i 0, p R9) i .R8"
  System::Call "*$R9(i .R3, i, i, i, i, i .R4, i .R5, i .R6, i .R0)"
  System::Free $R9
  ${If} $R8 = 0
    StrCpy $R0 ""
    Return
  ${EndIf}
  StrCpy $R0 "$R6 $R0 $R5 $R4"
  IntOp $R3 $R3 & 0x410  ; FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT
  ${If} $R3 <> 0
    StrCpy $R0 "link"
    Return
  ${EndIf}
  ; A symbolic link to a file is no reparse point under Wine, which shows it as the file it
  ; leads to (and deletes or renames that one): one is told by leading out of its own name.
  Call ${UN}finalPath
  StrCpy $R4 $R3
  StrCpy $R2 $INSTDIR
  Call ${UN}finalPath
  ${If} $R3 != ""
  ${AndIf} $R4 != ""
    StrCpy $R6 $R3 "" -1
    ${If} $R6 == "\"
      StrCpy $R3 $R3 -1
    ${EndIf}
    ${If} "$R3\$R1" != $R4
      StrCpy $R0 "link"
    ${EndIf}
  ${EndIf}
FunctionEnd

; Whether the file NAME ($R1) in the install folder is as the installer left it, in $R0: "ours",
; "none" when there is no such entry, or "theirs" (changed since, or a link or folder). A file
; without a record (an install from before the record was kept) counts as the installer's.
Function ${UN}ownership
  StrCpy $R7 $R1
  Call ${UN}entryState
  ReadRegStr $R1 HKCU "${FILES_KEY}" $R7
  ${If} $R0 == ""
    StrCpy $R0 "none"
  ${ElseIf} $R0 == "link"
    StrCpy $R0 "theirs"
  ${ElseIf} $R1 == ""
  ${OrIf} $R1 == $R0
    StrCpy $R0 "ours"
  ${Else}
    StrCpy $R0 "theirs"
  ${EndIf}
  StrCpy $R1 $R7
FunctionEnd

; Whether the name $R1 is one the program gives its word lists, in $R0 (1 or 0): an optional
; minus sign, decimal digits, "_letter_words", a tag of at most three characters, ".txt".
Function ${UN}isListName
  StrCpy $R0 0
  StrCpy $R2 0  ; where the digits begin
  StrCpy $R3 $R1 1
  ${If} $R3 == "-"
    StrCpy $R2 1
  ${EndIf}
  StrCpy $R4 $R2
  ${Do}
    StrCpy $R3 $R1 1 $R4
    ${If} $R3 == ""
      ${Break}
    ${EndIf}
    StrCpy $R5 "0123456789"
    ${Do}
      StrCpy $R6 $R5 1
      ${If} $R6 == ""
      ${OrIf} $R6 == $R3
        ${Break}
      ${EndIf}
      StrCpy $R5 $R5 "" 1
    ${Loop}
    ${If} $R6 == ""
      ${Break}
    ${EndIf}
    IntOp $R4 $R4 + 1
  ${Loop}
  ${If} $R4 > $R2
    StrCpy $R3 $R1 13 $R4
    IntOp $R4 $R4 + 13
    StrLen $R5 $R1
    IntOp $R5 $R5 - $R4
    IntOp $R5 $R5 - 4  ; the tag's length
    StrCpy $R6 $R1 "" -4
    ${If} $R3 S== "_letter_words"
    ${AndIf} $R6 S== ".txt"
    ${AndIf} $R5 >= 0
    ${AndIf} $R5 <= 3
      StrCpy $R0 1
    ${EndIf}
  ${EndIf}
FunctionEnd
!macroend
!insertmacro defineEntryState ""
!insertmacro defineEntryState "un."

; --- Installing ---------------------------------------------------------------------------------

; How many entries FOLDER has ("." and ".." not counted), in ENTRIES, and how many of them are
; word lists (by their names), in LISTS.
!macro countEntries FOLDER ENTRIES LISTS
  StrCpy ${ENTRIES} 0
  StrCpy ${LISTS} 0
  ClearErrors
  FindFirst $8 $9 "${FOLDER}\*.*"
  ${Do}
    ${If} ${Errors}
    ${OrIf} $9 == ""
      ${ExitDo}
    ${EndIf}
    ${If} $9 != "."
    ${AndIf} $9 != ".."
      IntOp ${ENTRIES} ${ENTRIES} + 1
      StrCpy $R1 $9
      Call isListName
      IntOp ${LISTS} ${LISTS} + $R0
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
    !insertmacro countEntries $INSTDIR $5 $6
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

; Moves the entry NAME ($R1) of the install folder aside, to a name of the installer's own, so
; that the new file is made under a name that is free: a link is moved, never written through.
Function moveAside
  StrCpy $R2 "$INSTDIR\$R1"
  StrCpy $R3 "$INSTDIR\${ASIDE}"
  System::Call "kernel32::MoveFileExW(w R2, w R3, i 1) i .R8"  ; MOVEFILE_REPLACE_EXISTING
  ${If} $R8 = 0
    MessageBox MB_OK|MB_ICONSTOP "$R2 cannot be replaced (is nletter running?). Close it and run the \
setup again." /SD IDOK
    SetErrorLevel 2
    Quit
  ${EndIf}
FunctionEnd

; Deletes the name an earlier file was moved to, when it holds a plain file (a link of that
; name would be deleted through under Wine). Uses $R0 to $R9 but $R1, $R7.
!macro defineDeleteAside UN
Function ${UN}deleteAside
  StrCpy $R7 $R1
  StrCpy $R1 "${ASIDE}"
  Call ${UN}entryState
  ${If} $R0 != ""
  ${AndIf} $R0 != "link"
    Delete "$INSTDIR\${ASIDE}"
  ${EndIf}
  StrCpy $R1 $R7
FunctionEnd
!macroend
!insertmacro defineDeleteAside ""
!insertmacro defineDeleteAside "un."

; After the new file is in place: the old one goes (by its name, so a link's target stays), and
; the new one's size and time are recorded.
Function recordNew
  Call deleteAside
  StrCpy $R7 $R1
  Call entryState
  WriteRegStr HKCU "${FILES_KEY}" $R7 $R0
  StrCpy $R1 $R7
FunctionEnd

; Installs the file NAME of the package, unless the one there is the user's.
!macro putFile NAME
  StrCpy $R1 "${NAME}"
  Call ownership
  ${If} $R0 == "theirs"
    DetailPrint "${NAME} is kept: it was changed, or replaced by a link, since it was installed."
  ${Else}
    ${If} $R0 == "ours"
      Call moveAside
    ${EndIf}
    File "${STAGE}\${NAME}"
    Call recordNew
  ${EndIf}
!macroend

Section "nletter" SecProgram
  SectionIn RO
  ; The uninstaller is always written, and never through a link: a link of that name (the
  ; user's) ends the install before anything is made.
  StrCpy $R1 "uninstall.exe"
  Call entryState
  ${If} $R0 == "link"
    MessageBox MB_OK|MB_ICONSTOP "$INSTDIR\uninstall.exe is a link or a folder, which setup would \
have to replace: nothing was installed. Remove it and run the setup again." /SD IDOK
    SetErrorLevel 2
    Quit
  ${EndIf}
  Call makeFolders
  SetOutPath $INSTDIR
  !insertmacro putFile nletter.exe
  !insertmacro putFile README.txt
  !insertmacro putFile LICENSE.txt
  !insertmacro putFile THIRD-PARTY-NOTICES.txt
  !insertmacro putFile words.txt
  ; The uninstaller is always this version's, which knows the record.
  StrCpy $R1 "uninstall.exe"
  StrCpy $R2 "$INSTDIR\uninstall.exe"
  ${If} ${FileExists} $R2
    Call moveAside
  ${EndIf}
  WriteUninstaller "$INSTDIR\uninstall.exe"
  Call recordNew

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
  ; An upgrade has no folder page: one whose folder holds a % is refused here.
  ${If} ${Silent}
  ${OrIf} $earlierFolder != ""
    Call findPercent
    ${If} $0 != ""
      MessageBox MB_OK|MB_ICONEXCLAMATION $0 /SD IDOK
      SetErrorLevel 2
      Quit
    ${EndIf}
  ${EndIf}
FunctionEnd

; The shell expands %1, %PATH% and the like in the command Open with runs, the program's path
; among it: a folder whose path holds a % would break it. Sets $0 to why the folder is refused,
; or to "".
Function findPercent
  StrCpy $0 ""
  StrCpy $1 0
  ${Do}
    StrCpy $2 $INSTDIR 1 $1
    ${If} $2 == ""
      ${Break}
    ${ElseIf} $2 == "%"
      StrCpy $0 "The folder $INSTDIR has a % in its path, which Windows would read as the start of a \
variable when it starts nletter: choose a folder without %."
      ${Break}
    ${EndIf}
    IntOp $1 $1 + 1
  ${Loop}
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

Function refuseFolder
  Call findPercent
  ${If} $0 != ""
    MessageBox MB_OK|MB_ICONEXCLAMATION $0
    Abort
  ${EndIf}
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
; have chosen a folder of their own files); a file the user changed, a link and a folder are
; left; a link is never followed.

; Deletes the file NAME of the install folder when it is as the installer left it.
!macro removeFile NAME
  StrCpy $R1 "${NAME}"
  Call un.ownership
  ${If} $R0 == "ours"
    Delete "$INSTDIR\${NAME}"
  ${EndIf}
!macroend

Section "un.nletter" SecUnProgram
  SectionIn RO
  Delete "$SMPROGRAMS\${TITLE}.lnk"
  Delete "$SENDTO\${TITLE}.lnk"
  ReadRegDWORD $0 HKCU "${UNINSTALL_KEY}" "DesktopShortcut"
  ${If} $0 = 1
    Delete "$DESKTOP\${TITLE}.lnk"
  ${EndIf}
  DeleteRegKey HKCU "${OPEN_WITH_KEY}"
  !insertmacro removeFile nletter.exe
  !insertmacro removeFile README.txt
  !insertmacro removeFile LICENSE.txt
  !insertmacro removeFile THIRD-PARTY-NOTICES.txt
  !insertmacro removeFile words.txt
  !insertmacro removeFile uninstall.exe
  ; What an upgrade stopped half-way left.
  Call un.deleteAside
SectionEnd

; The lists by the names the program gives them, plain files only: a file of the user's whose
; name merely holds "_letter_words" stays, and so do links and folders.
Section /o "un.Word lists" SecUnLists
  ClearErrors
  FindFirst $8 $9 "$INSTDIR\*_letter_words*.txt"
  ${Do}
    ${If} ${Errors}
    ${OrIf} $9 == ""
      ${ExitDo}
    ${EndIf}
    StrCpy $R1 $9
    Call un.isListName
    ${If} $R0 = 1
      StrCpy $R1 $9
      Call un.entryState
      ${If} $R0 != ""
      ${AndIf} $R0 != "link"
        Delete "$INSTDIR\$9"
      ${EndIf}
    ${EndIf}
    FindNext $8 $9
  ${Loop}
  FindClose $8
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
