; The Windows installer: per user, no administrator rights. scripts/package.sh builds it, once
; for each architecture, from the files of the zip beside it and the pictures images.sh makes
; from the program's icon:
;   makensis -DVERSION=1.2.3 -DARCH=x86_64|x86 -DSTAGE=FOLDER -DIMAGES=FOLDER -DOUTFILE=SETUP.EXE nletter.nsi
;
; What it makes, and the uninstaller removes again (and nothing else):
;   the program's files in the install folder (by default %LOCALAPPDATA%\Programs\nletter, a
;     folder the user may write to, as the word lists are written beside the program), with
;     uninstall.exe; the folders it had to create for it (never one that was there), recorded,
;     removed only when empty;
;   "N letter words" in the Start menu (starting the program's file chooser) and in Send To;
;     on the desktop too when asked (a drop target), recorded;
;   the program offered in "Open with" for .txt files (HKCU\Software\Classes\Applications),
;     never as their default program;
;   the entry in Apps & features (HKCU\...\Uninstall\nletter).
; The word lists (a number, _letter_words, a tag of up to three characters, .txt) are the user's:
; an upgrade leaves them, the uninstaller keeps them unless its "Word lists" box is ticked or it
; is run with /REMOVEWORDLISTS (uninstall.exe /S /REMOVEWORDLISTS removes everything without a
; page), and then removes those names only, only plain files, and only those last written since
; the install (one older was in the folder before: the user's).
; What fails (a folder Windows will not make, a file it cannot write) ends the install with exit
; code 2, said, and a new install's files, folders and entries taken back; the entries and
; shortcuts are made only once the files are in place.
; Only a file the installer can show it made is replaced or removed: one it recorded (its size
; and last write time, under the entry of an install in this very folder) and that is still as
; recorded. Any other file of one of its names is the user's: one they changed since, a link
; in its place, or one that was there before (an unpacked zip, a README of their own). An
; upgrade and a silent install keep such a file, install the rest and say which they kept; the
; folder page refuses a folder that holds one; the uninstaller leaves it. A file is never
; written through its name (a link's target may be a file of the user's elsewhere): the name is
; moved aside first, to a name that is free, the new file made under it, and the old one deleted.
; The folders where Windows keeps programs for every user, and its own folder, are refused.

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
!include WordFunc.nsh
!include WinMessages.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\nletter"
!define OPEN_WITH_KEY "Software\Classes\Applications\nletter.exe"
; What each file was as installed, by name: "SIZEHIGH SIZELOW TIMEHIGH TIMELOW".
!define FILES_KEY "${UNINSTALL_KEY}\Files"
; The name an earlier file is moved to while its successor is written: the installer's own.
!define ASIDE "~nletter-setup.old"
!define TITLE "N letter words"
!define ICON "${__FILEDIR__}\..\..\assets\icon\nletter.ico"
!ifndef IMAGES
  !error "IMAGES must name the folder packaging/windows/images.sh made"
!endif

Name "nletter ${VERSION}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\nletter"
BrandingText "nletter ${VERSION}"
; The list of what was done, behind "Show details": it says which files were kept.
ShowInstDetails hide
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
; The program's own picture, not NSIS's: beside the finish page, in the corner of the others.
!define MUI_WELCOMEFINISHPAGE_BITMAP "${IMAGES}\wizard.bmp"
!define MUI_UNWELCOMEFINISHPAGE_BITMAP "${IMAGES}\wizard.bmp"
!define MUI_HEADERIMAGE
!define MUI_HEADERIMAGE_RIGHT
!define MUI_HEADERIMAGE_BITMAP "${IMAGES}\header.bmp"
!define MUI_HEADERIMAGE_UNBITMAP "${IMAGES}\header.bmp"

Var earlierFolder  ; where an earlier version is installed, or empty
Var earlierVersion
Var firstTitle     ; the first page's texts
Var firstSubtitle
Var firstText
Var firstButton
Var kept           ; the names of the files kept as the user's, separated by ", "
Var keptNote       ; what the finish page says of them
Var fresh          ; 1 when no install had an entry at the start: what fails is all taken back
Var namedFolder    ; the folder /D= names, as taken, or empty
Var writing        ; the name of the file being written, or empty
Var writingAside   ; the name its earlier file was moved aside to, or empty when its name was free

; The installer's pages: what to install, where (skipped on an upgrade, which goes where the
; earlier version is, so that its word lists stay beside the program), then an offer to try it.
; On an upgrade the first page says which version is installed and which replaces it, and its
; button is the one that starts.
!define MUI_PAGE_HEADER_TEXT "$firstTitle"
!define MUI_PAGE_HEADER_SUBTEXT "$firstSubtitle"
!define MUI_COMPONENTSPAGE_TEXT_TOP "$firstText"
!define MUI_PAGE_CUSTOMFUNCTION_SHOW nameFirstButton
!insertmacro MUI_PAGE_COMPONENTS
!define MUI_PAGE_CUSTOMFUNCTION_PRE skipFolderOnUpgrade
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE refuseFolder
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "Send a dictionary to $\"${TITLE}$\" (Send To, Open with), or start it \
from the Start menu and choose one.$\r$\n$\r$\nThe lists open in SciTE (scintilla.org): put SciTE.exe \
beside nletter.exe or on the PATH.$keptNote"
!define MUI_FINISHPAGE_TEXT_LARGE
!define MUI_FINISHPAGE_RUN "$INSTDIR\nletter.exe"
!define MUI_FINISHPAGE_RUN_PARAMETERS "$\"$INSTDIR\words.txt$\""
!define MUI_FINISHPAGE_RUN_TEXT "&Try it on the sample dictionary (words.txt)"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\README.txt"
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Show the &README"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!insertmacro MUI_PAGE_FINISH

; The uninstaller's: the word lists are kept unless ticked.
!define MUI_COMPONENTSPAGE_TEXT_TOP "Everything nletter's setup made will be removed; files it did \
not make, or that you changed, are kept. Your word lists (such as 5_letter_wordsrds.txt) are kept \
too, unless you tick them. The folder: $INSTDIR"
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"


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
; "none" when there is no such entry, or "theirs": without a record (it was there before, from
; a zip or of the user's own), changed since, a link or a folder. A record counts only for the
; folder its entry names: a copy of the install elsewhere, or the zip's files with the same size
; and times, are not the installer's.
Function ${UN}ownership
  StrCpy $R7 $R1
  Call ${UN}entryState
  ReadRegStr $R1 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $R1 == $INSTDIR
    ReadRegStr $R1 HKCU "${FILES_KEY}" $R7
  ${Else}
    StrCpy $R1 ""
  ${EndIf}
  ${If} $R0 == ""
    StrCpy $R0 "none"
  ${ElseIf} $R0 != "link"
  ${AndIf} $R1 != ""
  ${AndIf} $R1 == $R0
    StrCpy $R0 "ours"
  ${Else}
    StrCpy $R0 "theirs"
  ${EndIf}
  StrCpy $R1 $R7
FunctionEnd

; $INSTDIR by its one name: full (no ".."), and long (no 8.3 names) once it exists, as the
; uninstaller, started from it, is given it. The records are bound to that name. Uses $R8, $R9.
Function ${UN}nameInstDir
  ; Without a \\?\ before it (an uninstaller of an older setup's install is given one).
  StrCpy $R9 $INSTDIR 4
  StrCpy $R8 $INSTDIR 1 5
  ${If} $R9 == "\\?\"
  ${AndIf} $R8 == ":"
    StrCpy $INSTDIR $INSTDIR "" 4
  ${EndIf}
  StrCpy $R9 $INSTDIR
  System::Call "kernel32::GetFullPathNameW(w R9, i ${NSIS_MAX_STRLEN}, w .R9, p 0) i .R8"
  ${If} $R8 > 0
  ${AndIf} $R8 < ${NSIS_MAX_STRLEN}
    StrCpy $INSTDIR $R9
  ${EndIf}
  StrCpy $R9 $INSTDIR
  System::Call "kernel32::GetLongPathNameW(w R9, w .R9, i ${NSIS_MAX_STRLEN}) i .R8"
  ${If} $R8 > 0
  ${AndIf} $R8 < ${NSIS_MAX_STRLEN}
    StrCpy $INSTDIR $R9
  ${EndIf}
  ; Without a closing \ (but for a drive's root).
  StrCpy $R9 $INSTDIR "" -1
  StrLen $R8 $INSTDIR
  ${If} $R9 == "\"
  ${AndIf} $R8 > 3
    StrCpy $INSTDIR $INSTDIR -1
  ${EndIf}
FunctionEnd

; The size in KB, rounded up, of the file NAME ($R1) of the install folder, in $R0 (0 when
; there is none). Uses $R8, $R9.
Function ${UN}sizeInKB
  System::Call "*(i, i, i, i, i, i, i, i, i) p .R9"
  StrCpy $R8 "$INSTDIR\$R1"
  System::Call "kernel32::GetFileAttributesExW(w R8, i 0, p R9) i .R8"
  ${If} $R8 = 0
    System::Free $R9
    StrCpy $R0 0
    Return
  ${EndIf}
  System::Call "*$R9(i, i, i, i, i, i, i, i .R8, i .R0)"
  System::Free $R9
  ${If} $R8 <> 0
  ${OrIf} $R0 < 0
    StrCpy $R0 0x7FFFFC00  ; 2 GB or more: no file of the program's, told as 2 GB
  ${EndIf}
  IntOp $R0 $R0 + 1023
  IntOp $R0 $R0 >>> 10
FunctionEnd

; The space the installer's own files in the install folder take, in KB, in $0: each recorded
; name that is still as recorded. Uses $1 to $3.
Function ${UN}ownSpace
  StrCpy $0 0
  StrCpy $1 0
  ${Do}
    EnumRegValue $2 HKCU "${FILES_KEY}" $1
    ${If} $2 == ""
      ${Break}
    ${EndIf}
    IntOp $1 $1 + 1
    StrCpy $R1 $2
    Call ${UN}ownership
    ${If} $R0 == "ours"
      Call ${UN}sizeInKB
      IntOp $0 $0 + $R0
    ${EndIf}
  ${Loop}
FunctionEnd

!macroend
!insertmacro defineEntryState ""
!insertmacro defineEntryState "un."

; Removes the folders the installer recorded as made, each only when empty, deepest first.
; Uses $0 to $4.
!macro removeMadeFolders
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
!macroend

; --- Installing ---------------------------------------------------------------------------------

; Whether the folder PATH (on the stack) is there, 1 or 0 on the stack, by its attributes: a
; search for what it holds (PATH\*.*) finds nothing in an empty drive, whose root has no . entry.
Function folderThere
  Exch $0
  Push $1
  System::Call "kernel32::GetFileAttributesW(w r0) i .r1"
  StrCpy $0 0
  ${If} $1 <> -1
    IntOp $1 $1 & 16  ; FILE_ATTRIBUTE_DIRECTORY
    ${If} $1 <> 0
      StrCpy $0 1
    ${EndIf}
  ${EndIf}
  Pop $1
  Exch $0
FunctionEnd

; Makes the install folder and whichever of its parents are missing, and records the ones it made
; (deepest first, separated by |, which no path holds) for the uninstaller, which removes them
; only when they are empty. A folder that was there before is never recorded, whatever it holds:
; it may be a folder of the user's (Documents, or one of their word lists alone). An upgrade
; keeps the record of the first install. A folder Windows will not make (a name too long, one
; ending in a blank, a file in its path) ends the install, with what was made taken back.
Function makeFolders
  StrCpy $0 $INSTDIR
  StrCpy $1 ""
  ${Do}
    Push "$0\"
    Call folderThere
    Pop $2
    ${If} $2 == 1
      ${Break}
    ${EndIf}
    ; A drive's root, which has no parent, is never setup's.
    ${GetParent} $0 $2
    ${If} $2 == $0
    ${OrIf} $2 == ""
      ${Break}
    ${EndIf}
    ${If} $1 == ""
      StrCpy $1 $0
    ${Else}
      StrCpy $1 "$1|$0"
    ${EndIf}
    StrCpy $0 $2
  ${Loop}
  ; Recorded before they are made, so that those made before a failure are taken back.
  ${If} $1 != ""
    WriteRegStr HKCU "${UNINSTALL_KEY}" "MadeFolders" $1
  ${EndIf}
  CreateDirectory $INSTDIR
  ${IfNot} ${FileExists} "$INSTDIR\*.*"
    StrCpy $R2 "Setup cannot make the folder $INSTDIR: Windows refuses its name (a name longer than \
255 characters, or one ending in a blank or a dot), a file of that name is in its way, or you may \
not write there: nothing was installed. Choose another folder."
    Call fail
  ${EndIf}
FunctionEnd

; Says LINE ($R2) in the list of what was done and, without pages, on standard output when the
; installer has one (setup.exe /S > setup.log): a silent install has no other way to tell.
; Uses $R6 to $R9.
Function tell
  DetailPrint $R2
  ${If} ${Silent}
    System::Call "kernel32::GetStdHandle(i -11) p .R8"
    ${If} $R8 P<> 0
    ${AndIf} $R8 P<> -1
      ; As UTF-8, which a console and a file it goes to take alike.
      StrCpy $R9 "$R2$\r$\n"
      System::Call "kernel32::WideCharToMultiByte(i 65001, i 0, w R9, i -1, p 0, i 0, p 0, p 0) i .R7"
      System::Alloc $R7
      Pop $R6
      System::Call "kernel32::WideCharToMultiByte(i 65001, i 0, w R9, i -1, p R6, i R7, p 0, p 0)"
      IntOp $R7 $R7 - 1  ; without the closing NUL
      System::Call "kernel32::WriteFile(p R8, p R6, i R7, *i 0, p 0)"
      System::Free $R6
    ${EndIf}
  ${EndIf}
FunctionEnd

; Ends the install for the reason $R2, told in a box (with pages) or on standard output
; (silent), exit code 2, having taken back what this run made.
Function fail
  MessageBox MB_OK|MB_ICONSTOP $R2 /SD IDOK
  Call tell
  Call takeBack
  SetErrorLevel 2
  Quit
FunctionEnd

; Takes back what a new install made before it failed: the files it wrote (each one recorded,
; and still as recorded), the folders it made, its entry. Over an earlier install, whose files
; and records are still right, nothing is taken back: what was replaced is recorded as it is.
Function takeBack
  ${If} $fresh != 1
    Return
  ${EndIf}
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    StrCpy $1 0
    ${Do}
      EnumRegValue $2 HKCU "${FILES_KEY}" $1
      ${If} $2 == ""
        ${Break}
      ${EndIf}
      IntOp $1 $1 + 1
      StrCpy $R1 $2
      Call ownership
      ${If} $R0 == "ours"
        Delete "$INSTDIR\$2"
      ${EndIf}
    ${Loop}
  ${EndIf}
  ; Out of the install folder, which Windows removes not while it is the current one.
  SetOutPath $TEMP
  !insertmacro removeMadeFolders
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
FunctionEnd

; With pages, a file setup could not write was told in NSIS's own box, whose Abort ends the
; install here: what was made is taken back as when the setup stops itself.
Function .onInstFailed
  ; NSIS ends the install itself when a file cannot be written to its end (a full disk),
  ; silently too.
  ${If} $writing != ""
    Call undoWrite
    Call failedWriteText
    Call tell
  ${EndIf}
  Call takeBack
FunctionEnd

; Moves the file NAME ($R1) of the install folder, one of the installer's own, aside to a name
; that is free (nothing is replaced there), so that the new file is made under a name that is
; free. The aside name is recorded with the file's state before the move, so that it is known as
; the installer's should the setup stop before it is deleted; it is in $R3.
Function moveAside
  ReadRegStr $R5 HKCU "${FILES_KEY}" $R1  ; the file's state, as recorded
  StrCpy $R2 "$INSTDIR\$R1"
  StrCpy $R4 0
  ${Do}
    ${If} $R4 = 0
      StrCpy $R3 "${ASIDE}"
    ${Else}
      StrCpy $R3 "~nletter-setup-$R4.old"
    ${EndIf}
    ; A name in use is passed by, and its record (an earlier setup's, stopped) left as it is.
    ${IfNot} ${FileExists} "$INSTDIR\$R3"
      WriteRegStr HKCU "${FILES_KEY}" $R3 $R5
      StrCpy $R6 "$INSTDIR\$R3"
      System::Call "kernel32::MoveFileExW(w R2, w R6, i 0) i .R8 ?e"
      Pop $R9
      ${If} $R8 <> 0
        Return
      ${EndIf}
      DeleteRegValue HKCU "${FILES_KEY}" $R3
      ; Other than ERROR_FILE_EXISTS or ERROR_ALREADY_EXISTS (a name taken meanwhile): the
      ; file cannot be moved.
      ${If} $R9 <> 80
      ${AndIf} $R9 <> 183
        ${Break}
      ${EndIf}
    ${EndIf}
    IntOp $R4 $R4 + 1
  ${LoopUntil} $R4 > 50
  MessageBox MB_OK|MB_ICONSTOP "$R2 cannot be replaced (is nletter running?). Close it and run the \
setup again." /SD IDOK
  StrCpy $R2 "$R2 cannot be replaced (is nletter running?): setup stopped."
  Call tell
  SetErrorLevel 2
  Quit
FunctionEnd

; Deletes the aside name $R3 when it holds the file moved there, as recorded, and its record.
; Uses $R0 to $R9 but $R1.
Function deleteAside
  Push $R1  ; the new file's name
  StrCpy $R1 $R3
  Call ownership
  ${If} $R0 == "ours"
    Delete "$INSTDIR\$R1"
  ${EndIf}
  ${IfNot} ${FileExists} "$INSTDIR\$R1"
    DeleteRegValue HKCU "${FILES_KEY}" $R1
  ${EndIf}
  Pop $R1
FunctionEnd

; Records the new file NAME ($R1): its size and time.
Function recordNew
  StrCpy $R7 $R1
  Call entryState
  WriteRegStr HKCU "${FILES_KEY}" $R7 $R0
  StrCpy $R1 $R7
FunctionEnd

; Keeps the file NAME ($R1), the user's, as it is, and says so.
Function keep
  ${If} $kept == ""
    StrCpy $kept $R1
  ${Else}
    StrCpy $kept "$kept, $R1"
  ${EndIf}
  StrCpy $R2 "Kept $INSTDIR\$R1 as it is: it is not the file setup installed there (it was there \
before, or it was changed, or it is a link)."
  Call tell
FunctionEnd

; Before the file NAME ($R1) is written: its name is free, or its file, setup's, was moved aside
; to $R3 when MOVED ($R0) is 1.
Function startWrite
  StrCpy $writing $R1
  StrCpy $writingAside ""
  ${If} $R0 == 1
    StrCpy $writingAside $R3
  ${EndIf}
FunctionEnd

; After the file being written could not be: whatever is at its name is what this write left (a
; part of the file, on a full disk), for the name was free or its file moved aside before; it is
; deleted, and the file moved aside put back with its record.
Function undoWrite
  StrCpy $R6 "$INSTDIR\$writing"
  ${If} ${FileExists} $R6
  ${AndIfNot} ${FileExists} "$R6\*.*"
    Delete $R6
  ${EndIf}
  ${If} $writingAside != ""
  ${AndIfNot} ${FileExists} $R6
    StrCpy $R5 "$INSTDIR\$writingAside"
    System::Call "kernel32::MoveFileExW(w R5, w R6, i 0) i .R8"
    ${If} $R8 <> 0
      DeleteRegValue HKCU "${FILES_KEY}" $writingAside
    ${EndIf}
  ${EndIf}
FunctionEnd

; What a failed write says, in $R2.
Function failedWriteText
  StrCpy $R2 "Setup cannot write $INSTDIR\$writing (the disk is full, or the folder may not be written to): nothing was installed."
  ${If} $fresh != 1
    StrCpy $R2 "Setup cannot write $INSTDIR\$writing (the disk is full, or the folder may not be written to): the update stopped; the earlier version's $writing stays in place, as do the files it had not yet replaced."
  ${EndIf}
FunctionEnd

; After the file being written could not be: it is undone, and the install ends.
Function failToWrite
  Call undoWrite
  Call failedWriteText
  StrCpy $writing ""
  Call fail
FunctionEnd

; Installs the file NAME of the package, unless the one there is the user's.
!macro putFile NAME
  StrCpy $R1 "${NAME}"
  Call ownership
  ${If} $R0 == "theirs"
    Call keep
  ${Else}
    ${If} $R0 == "ours"
      Call moveAside
      StrCpy $R0 1
    ${Else}
      StrCpy $R0 0
    ${EndIf}
    Call startWrite
    ClearErrors
    File "${STAGE}\${NAME}"
    ${If} ${Errors}
      Call failToWrite
    ${EndIf}
    StrCpy $writing ""
    ${If} $R0 = 1
      Call deleteAside
    ${EndIf}
    Call recordNew
  ${EndIf}
!macroend

Section "${TITLE}" SecProgram
  SectionIn RO
  Call nameInstDir
  ; An earlier version's folder, which it may have kept by another name (a short one, a ".."):
  ; its records are this folder's.
  ${If} $earlierFolder != ""
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  ${EndIf}
  ; The uninstaller is always written, and never over a file of the user's: an uninstall.exe
  ; setup did not make (a link, a folder, a program of another's) ends the install before
  ; anything is made.
  StrCpy $R1 "uninstall.exe"
  Call ownership
  ${If} $R0 == "theirs"
    MessageBox MB_OK|MB_ICONSTOP "$INSTDIR\uninstall.exe is not the one setup installed there, and \
setup would have to replace it: nothing was installed. Move it away and run the setup again." /SD IDOK
    StrCpy $R2 "$INSTDIR\uninstall.exe is not the one setup installed there: nothing was installed."
    Call tell
    SetErrorLevel 2
    Quit
  ${EndIf}
  ; The records of an install elsewhere, whose folder has gone, are nothing here.
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  StrCpy $4 $fresh
  ${If} $0 != $INSTDIR
    DeleteRegKey HKCU "${FILES_KEY}"
    DeleteRegValue HKCU "${UNINSTALL_KEY}" "MadeFolders"
    DeleteRegValue HKCU "${UNINSTALL_KEY}" "ListsSince"
    StrCpy $4 1
  ${EndIf}
  ; The word lists the program writes from now on are the install's (a file of a list's name
  ; that is older was there before: the user's); an update keeps the first install's time, and
  ; an update of an install that recorded none (an older setup's) none: its lists, written
  ; before this update, are told by their names alone.
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "ListsSince"
  ${If} $0 == ""
  ${AndIf} $4 == 1
    System::Call "*(i, i) p .r1"
    System::Call "kernel32::GetSystemTimeAsFileTime(p r1)"
    System::Call "*$1(i .r2, i .r3)"
    System::Free $1
    WriteRegStr HKCU "${UNINSTALL_KEY}" "ListsSince" "$3 $2"
  ${EndIf}
  Call makeFolders
  Call nameInstDir
  ; From here on the records are this folder's.
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  SetOutPath $INSTDIR
  !insertmacro putFile nletter.exe
  !insertmacro putFile README.txt
  !insertmacro putFile LICENSE.txt
  !insertmacro putFile THIRD-PARTY-NOTICES.txt
  !insertmacro putFile words.txt
  ; The uninstaller is always this version's, which knows the record.
  StrCpy $R1 "uninstall.exe"
  Call ownership
  ${If} $R0 == "ours"
    Call moveAside
    StrCpy $R0 1
  ${Else}
    StrCpy $R0 0
  ${EndIf}
  Call startWrite
  ClearErrors
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ${If} ${Errors}
    Call failToWrite
  ${EndIf}
  StrCpy $writing ""
  ${If} $R0 = 1
    Call deleteAside
  ${EndIf}
  Call recordNew
  ${If} $kept != ""
    StrCpy $keptNote "$\r$\n$\r$\nKept as they were, as yours: $kept."
  ${EndIf}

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
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" "$\"$INSTDIR\uninstall.exe$\""
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" "$\"$INSTDIR\uninstall.exe$\" /S"
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ; The space its files take, the uninstaller with them, but not those kept as the user's.
  Call ownSpace
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section /o "Desktop shortcut" SecDesktop
  SetOutPath $INSTDIR
  CreateShortCut "$DESKTOP\${TITLE}.lnk" "$INSTDIR\nletter.exe" "" "$INSTDIR\nletter.exe" 0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "DesktopShortcut" 1
SectionEnd

Function .onInit
  ; The folder /D= names, as the user wrote it: NSIS itself would put its default folder in
  ; place of one it finds wrong, and drop the / of C:\Words/nl, without a word.
  StrCpy $namedFolder ""
  Call findNamedFolder
  ${If} $R2 != ""
    Call takeFolder
    ${If} $0 != ""
      MessageBox MB_OK|MB_ICONEXCLAMATION $0 /SD IDOK
      StrCpy $R2 $0
      Call tell
      SetErrorLevel 2
      Quit
    ${EndIf}
    Call nameInstDir
    StrCpy $namedFolder $INSTDIR
  ${EndIf}
  ; An earlier version, found by its entry: installed over, in its folder, with its choices.
  ReadRegStr $earlierFolder HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ; An entry whose program has gone (its folder deleted by hand) is no install: what fails is
  ; taken back, its entry with it.
  StrCpy $fresh 1
  ${If} $earlierFolder != ""
  ${AndIf} ${FileExists} "$earlierFolder\nletter.exe"
    StrCpy $fresh 0
    StrCpy $INSTDIR $earlierFolder
    ReadRegStr $earlierVersion HKCU "${UNINSTALL_KEY}" "DisplayVersion"
    ReadRegDWORD $0 HKCU "${UNINSTALL_KEY}" "DesktopShortcut"
    ${If} $0 = 1
      !insertmacro SelectSection ${SecDesktop}
    ${EndIf}
    ${If} $namedFolder != ""
    ${AndIf} $namedFolder != $earlierFolder
      StrCpy $R2 "nletter $earlierVersion is installed in $earlierFolder: the update goes there, \
beside its word lists, not into $namedFolder."
      Call tell
    ${EndIf}
  ${Else}
    StrCpy $earlierFolder ""
  ${EndIf}
  Call nameFirstPage
  ; Without pages (/S, with /D= naming the folder), and on an upgrade, which has no folder page,
  ; a folder that cannot be taken ends the install here: exit code 2.
  ${If} ${Silent}
  ${OrIf} $earlierFolder != ""
    Call findPercent
    ${If} $0 == ""
      Call findSystemFolder
    ${EndIf}
    ${If} $0 != ""
      MessageBox MB_OK|MB_ICONEXCLAMATION $0 /SD IDOK
      StrCpy $R2 $0
      Call tell
      SetErrorLevel 2
      Quit
    ${EndIf}
  ${EndIf}
FunctionEnd

; The first page's texts: a new install, or an update of the version installed, by versions.
Function nameFirstPage
  ${If} $earlierFolder == ""
    StrCpy $firstTitle "Install nletter ${VERSION}"
    StrCpy $firstSubtitle "Choose what to add besides the program."
    StrCpy $firstText "Setup installs nletter ${VERSION} for you alone; the next page asks where. \
Tick the desktop shortcut if you want one to drop dictionaries on."
    StrCpy $firstButton ""
    Return
  ${EndIf}
  StrCpy $0 $earlierVersion
  ${If} $0 == ""
    StrCpy $0 "(version unknown)"
    StrCpy $1 2
  ${Else}
    ${VersionCompare} $earlierVersion "${VERSION}" $1
  ${EndIf}
  ${If} $1 = 0
    StrCpy $firstTitle "Reinstall nletter ${VERSION}"
    StrCpy $firstButton "&Reinstall"
    StrCpy $2 "installs the same version again over it"
  ${ElseIf} $1 = 1
    StrCpy $firstTitle "Replace nletter $0 with ${VERSION}"
    StrCpy $firstButton "&Replace"
    StrCpy $2 "replaces it with the older version ${VERSION}"
  ${Else}
    StrCpy $firstTitle "Update nletter $0 to ${VERSION}"
    StrCpy $firstButton "&Update"
    StrCpy $2 "updates it to version ${VERSION}"
  ${EndIf}
  StrCpy $firstSubtitle "Installed: nletter $0. New: nletter ${VERSION}."
  StrCpy $firstText "nletter $0 is installed in $INSTDIR. Setup $2 there, and keeps your word \
lists and any of its files you changed."
FunctionEnd

; On an update the first page's button starts it, and says what it does.
Function nameFirstButton
  ${If} $firstButton != ""
    GetDlgItem $0 $HWNDPARENT 1
    SendMessage $0 ${WM_SETTEXT} 0 "STR:$firstButton"
  ${EndIf}
FunctionEnd

; The folder the command line's /D= names, as written there, in $R2 ("" when there is none).
; As NSIS reads it: the rest of the line after the first " /D=".
Function findNamedFolder
  System::Call "kernel32::GetCommandLineW() w .R0"
  StrCpy $R2 ""
  StrCpy $R1 0
  ${Do}
    StrCpy $R3 $R0 4 $R1
    ${If} $R3 == ""
      ${Break}
    ${ElseIf} $R3 S== " /D="
      IntOp $R1 $R1 + 4
      StrCpy $R2 $R0 "" $R1
      ${Break}
    ${EndIf}
    IntOp $R1 $R1 + 1
  ${Loop}
FunctionEnd

; Takes the folder $R2, as the user wrote it (after /D= or in the folder page's field), as
; $INSTDIR, or sets $0 to why it cannot be taken ("" when taken). A / is taken as the \ it
; stands for; a \\?\ before the path is dropped (Apps & features and the uninstaller know a
; folder by its plain name); a device (\\.\), a path without its drive, a drive's root, a
; drive or share that is not there, and a character no name may hold are refused.
Function takeFolder
  StrCpy $0 ""
  StrCpy $R3 $R2 4
  ${If} $R3 == "\\.\"
  ${OrIf} $R3 == "//./"
  ${OrIf} $R3 == "\\./"
  ${OrIf} $R3 == "//.\"
    StrCpy $0 "$R2 is a device's name, not a folder's: name a folder with its drive, such as \
$LOCALAPPDATA\Programs\nletter."
    Return
  ${EndIf}
  StrCpy $R4 ""
  StrCpy $R1 0
  ${Do}
    StrCpy $R3 $R2 1 $R1
    ${If} $R3 == ""
      ${Break}
    ${ElseIf} $R3 == "/"
      StrCpy $R3 "\"
    ${ElseIf} $R3 == "*"
    ${OrIf} $R3 == "?"
    ${OrIf} $R3 == "|"
    ${OrIf} $R3 == "<"
    ${OrIf} $R3 == ">"
    ${OrIf} $R3 == '"'
    ${OrIf} $R3 == ":"
      ; But for the drive's colon and the ? of \\?\ before the path.
      StrCpy $R6 $R4 3
      ${If} $R3 == ":"
      ${AndIf} $R1 = 1
      ${ElseIf} $R3 == ":"
      ${AndIf} $R1 = 5
      ${AndIf} $R6 == "\\?"
      ${ElseIf} $R3 == "?"
      ${AndIf} $R1 = 2
      ${AndIf} $R4 == "\\"
      ${Else}
        StrCpy $0 "$R2 holds $R3, which no folder's name may hold: choose another name."
        Return
      ${EndIf}
    ${EndIf}
    StrCpy $R4 "$R4$R3"
    IntOp $R1 $R1 + 1
  ${Loop}
  StrCpy $R3 $R4 8
  ${If} $R3 == "\\?\UNC\"
    StrCpy $R4 $R4 "" 8
    StrCpy $R4 "\\$R4"
  ${Else}
    StrCpy $R3 $R4 4
    ${If} $R3 == "\\?\"
      StrCpy $R4 $R4 "" 4
    ${EndIf}
  ${EndIf}
  ; Without the closing \.
  ${Do}
    StrCpy $R3 $R4 "" -1
    ${If} $R3 != "\"
      ${Break}
    ${EndIf}
    StrCpy $R4 $R4 -1
  ${Loop}
  ; The root: a drive (C:\) or a share (\\server\share\), and what is in it ($R6).
  StrCpy $R3 $R4 2
  StrCpy $R5 $R4 1 1
  StrCpy $R7 $R4 1 2
  ${If} $R3 == "\\"
    StrCpy $R1 2
    StrCpy $R8 0  ; the \ seen after the server, then the share
    ${Do}
      StrCpy $R3 $R4 1 $R1
      ${If} $R3 == ""
        ${Break}
      ${ElseIf} $R3 == "\"
        IntOp $R8 $R8 + 1
        ${If} $R8 = 2
          ${Break}
        ${EndIf}
      ${EndIf}
      IntOp $R1 $R1 + 1
    ${Loop}
    StrCpy $R5 $R4 $R1
    StrCpy $R6 $R4 "" $R1
    StrCpy $R6 $R6 "" 1
  ${ElseIf} "$R5$R7" == ":\"
  ${OrIf} "$R5$R7" == ":"
    StrCpy $R5 $R4 2
    StrCpy $R6 $R4 "" 3
  ${Else}
    StrCpy $0 "$R2 is not a full path: name the folder with its drive, such as C:\Words."
    Return
  ${EndIf}
  Push "$R5\"
  Call folderThere
  Pop $R3
  ${If} $R3 != 1
    StrCpy $0 "$R2 is on $R5, which is not there: name a folder on a drive you have."
    Return
  ${EndIf}
  ; And as Windows resolves its . and .. (C:\. and C:\x\.. are the root too).
  StrCpy $R9 $R4
  System::Call "kernel32::GetFullPathNameW(w R9, i ${NSIS_MAX_STRLEN}, w .R9, p 0) i .R8"
  ${If} $R8 > 0
  ${AndIf} $R8 < ${NSIS_MAX_STRLEN}
    ${Do}
      StrCpy $R3 $R9 "" -1
      ${If} $R3 != "\"
        ${Break}
      ${EndIf}
      StrCpy $R9 $R9 -1
    ${Loop}
    ${If} $R9 == $R5
      StrCpy $R6 ""
    ${EndIf}
  ${EndIf}
  ${If} $R6 == ""
    StrCpy $0 "$R2 is the root of $R5: name a folder of its own, such as $R5\nletter."
    Return
  ${EndIf}
  StrCpy $INSTDIR $R4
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

; Whether the path $R2 is the folder $R4 or inside it, in $R0 (1 or 0); $R5 is $R4 as the file
; system names it (the long names, links resolved, "" when it cannot be told), $R6 the same of
; $R2's deepest existing folder. Both tested, and neither case nor short names count.
Function isInside
  StrCpy $R0 0
  ${If} $R4 == ""
    Return
  ${EndIf}
  StrLen $R8 $R4
  StrCpy $R9 $R2 $R8
  ${If} $R9 == $R4
    StrCpy $R9 $R2 1 $R8
    ${If} $R9 == ""
    ${OrIf} $R9 == "\"
      StrCpy $R0 1
      Return
    ${EndIf}
  ${EndIf}
  ${If} $R5 != ""
  ${AndIf} $R6 != ""
    StrLen $R8 $R5
    StrCpy $R9 $R6 $R8
    ${If} $R9 == $R5
      StrCpy $R9 $R6 1 $R8
      ${If} $R9 == ""
      ${OrIf} $R9 == "\"
        StrCpy $R0 1
      ${EndIf}
    ${EndIf}
  ${EndIf}
FunctionEnd

; The folders Windows keeps the programs of every user in (where only an administrator may
; write, and nletter writes its lists beside itself) and its own folder are not the user's.
; Sets $0 to why $INSTDIR is refused, or to "".
Function findSystemFolder
  StrCpy $0 ""
  ; The deepest folder of the path that exists, as the file system names it.
  StrCpy $1 $INSTDIR
  ${DoUntil} ${FileExists} "$1\*.*"
    ${GetParent} $1 $2
    ${If} $2 == $1
    ${OrIf} $2 == ""
      StrCpy $1 ""
      ${Break}
    ${EndIf}
    StrCpy $1 $2
  ${Loop}
  StrCpy $R6 ""
  ${If} $1 != ""
    StrCpy $R2 $1
    Call finalPath
    StrCpy $R6 $R3
  ${EndIf}
  ${ForEach} $3 1 6 + 1
    ${Select} $3
      ${Case} 1
        StrCpy $4 $PROGRAMFILES64
      ${Case} 2
        StrCpy $4 $PROGRAMFILES32
      ${Case} 3
        ReadEnvStr $4 "ProgramW6432"
      ${Case} 4
        ReadEnvStr $4 "ProgramFiles"
      ${Case} 5
        ReadEnvStr $4 "ProgramFiles(x86)"
      ${Case} 6
        StrCpy $4 $WINDIR
    ${EndSelect}
    ; Without a closing \, as $INSTDIR is.
    StrCpy $5 $4 "" -1
    ${If} $5 == "\"
      StrCpy $4 $4 -1
    ${EndIf}
    StrCpy $R5 ""
    ${If} $4 != ""
    ${AndIf} ${FileExists} "$4\*.*"
      StrCpy $R2 $4
      Call finalPath
      StrCpy $R5 $R3
    ${EndIf}
    StrCpy $R4 $4
    StrCpy $R2 $INSTDIR
    Call isInside
    ${If} $R0 = 1
      ${If} $3 = 6
        StrCpy $0 "The folder $INSTDIR is in the Windows folder, $4, which is Windows' own: choose a \
folder of yours, such as $LOCALAPPDATA\Programs\nletter."
      ${Else}
        StrCpy $0 "The folder $INSTDIR is in $4, where Windows keeps the programs of every user: only \
an administrator may write there, and nletter writes its word lists beside itself. Choose a folder \
of yours, such as $LOCALAPPDATA\Programs\nletter."
      ${EndIf}
      ${ExitFor}
    ${EndIf}
  ${Next}
FunctionEnd

; The names of the program's files in the install folder that are not the installer's (files of
; the user's, a zip unpacked there, links), in $0, separated by ", ", or "".
Function findOthersFiles
  StrCpy $0 ""
  ${ForEach} $1 1 6 + 1
    ${Select} $1
      ${Case} 1
        StrCpy $R1 "nletter.exe"
      ${Case} 2
        StrCpy $R1 "README.txt"
      ${Case} 3
        StrCpy $R1 "LICENSE.txt"
      ${Case} 4
        StrCpy $R1 "THIRD-PARTY-NOTICES.txt"
      ${Case} 5
        StrCpy $R1 "words.txt"
      ${Case} 6
        StrCpy $R1 "uninstall.exe"
    ${EndSelect}
    Call ownership
    ${If} $R0 == "theirs"
      ${If} $0 == ""
        StrCpy $0 $R1
      ${Else}
        StrCpy $0 "$0, $R1"
      ${EndIf}
    ${EndIf}
  ${Next}
FunctionEnd

Function refuseFolder
  ; The field as typed: NSIS drops a / it finds there.
  FindWindow $1 "#32770" "" $HWNDPARENT
  GetDlgItem $1 $1 1019
  System::Call "user32::GetWindowTextW(p r1, w .R2, i ${NSIS_MAX_STRLEN})"
  Call takeFolder
  ${If} $0 != ""
    MessageBox MB_OK|MB_ICONEXCLAMATION $0
    Abort
  ${EndIf}
  Call nameInstDir
  ; And in the field, which the page reads again as it is left.
  SendMessage $1 ${WM_SETTEXT} 0 "STR:$INSTDIR"
  Call findPercent
  ${If} $0 == ""
    Call findSystemFolder
  ${EndIf}
  ${If} $0 != ""
    MessageBox MB_OK|MB_ICONEXCLAMATION $0
    Abort
  ${EndIf}
  Call findOthersFiles
  ${If} $0 != ""
    MessageBox MB_OK|MB_ICONEXCLAMATION "$INSTDIR already holds files setup did not install there: \
$0. Setup replaces none of them: choose another folder (a new one), or move them out of this one \
first."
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

Section "un.${TITLE}" SecUnProgram
  SectionIn RO
  Delete "$SMPROGRAMS\${TITLE}.lnk"
  Delete "$SENDTO\${TITLE}.lnk"
  ReadRegDWORD $0 HKCU "${UNINSTALL_KEY}" "DesktopShortcut"
  ${If} $0 = 1
    Delete "$DESKTOP\${TITLE}.lnk"
  ${EndIf}
  DeleteRegKey HKCU "${OPEN_WITH_KEY}"
  ; Each file the installer recorded, when it is still as it was recorded: the program's files
  ; and what an upgrade stopped half-way left aside. A name is a file's of the folder only.
  StrCpy $1 0
  ${Do}
    EnumRegValue $2 HKCU "${FILES_KEY}" $1
    ${If} $2 == ""
      ${Break}
    ${EndIf}
    IntOp $1 $1 + 1
    StrCpy $R1 $2
    Call un.isPlainName
    ${If} $R0 = 1
    ${AndIf} $2 != ""
      Call un.ownership
      ${If} $R0 == "ours"
        Delete "$INSTDIR\$2"
      ${EndIf}
    ${EndIf}
  ${Loop}
SectionEnd

; Whether the name $R1 is one the program gives its word lists, in $R0 (1 or 0): an optional
; minus sign, decimal digits, "_letter_words", a tag of at most three characters, ".txt".
Function un.isListName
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
; Whether the name $R1 is a plain name of the folder's, with no \, / or : (nothing else, such
; as ..\x, is ever recorded), in $R0 (1 or 0). Uses $R2, $R3.
Function un.isPlainName
  StrCpy $R0 1
  StrCpy $R2 0
  ${Do}
    StrCpy $R3 $R1 1 $R2
    ${If} $R3 == ""
      ${Break}
    ${ElseIf} $R3 == "\"
    ${OrIf} $R3 == "/"
    ${OrIf} $R3 == ":"
      StrCpy $R0 0
      ${Break}
    ${EndIf}
    IntOp $R2 $R2 + 1
  ${Loop}
FunctionEnd

; Whether the entry $R1 of the folder is a word list of the install's, in $R0 (1 or 0): a plain
; file by a list's name, last written since the install (one older was there before it: the
; user's). An install by an older setup recorded no time: its lists are told by their names.
Function un.isOwnList
  Push $R1
  Call un.isListName
  Pop $R1
  ${If} $R0 = 0
    Return
  ${EndIf}
  Call un.entryState
  ${If} $R0 == ""
  ${OrIf} $R0 == "link"
    StrCpy $R0 0
    Return
  ${EndIf}
  ReadRegStr $R2 HKCU "${UNINSTALL_KEY}" "ListsSince"
  ${If} $R2 == ""
    StrCpy $R0 1
    Return
  ${EndIf}
  ${WordFind} $R0 " " "+3" $R3  ; the list's time, high and low
  ${WordFind} $R0 " " "+4" $R4
  ${WordFind} $R2 " " "+1" $R5  ; the install's
  ${WordFind} $R2 " " "+2" $R6
  StrCpy $R0 0
  ${If} $R3 > $R5
    StrCpy $R0 1
  ${ElseIf} $R3 = $R5
  ${AndIf} $R4 U>= $R6
    StrCpy $R0 1
  ${EndIf}
FunctionEnd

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
    Call un.isOwnList
    ${If} $R0 = 1
      Delete "$INSTDIR\$9"
    ${EndIf}
    FindNext $8 $9
  ${Loop}
  FindClose $8
SectionEnd

Function un.onInit
  Call un.nameInstDir
  ; Only the uninstaller of the install its entry names removes it: one in a copy of the folder,
  ; or left after the entry has gone, would take away another install's shortcuts and entries.
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ; An older setup kept a /D=\\?\C:\... as it was given: the same folder.
  StrCpy $1 $0 4
  ${If} $1 == "\\?\"
    StrCpy $0 $0 "" 4
    ${If} $0 == $INSTDIR
      WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" $0
    ${EndIf}
  ${EndIf}
  ${If} $0 != $INSTDIR
    ${If} $0 == ""
      StrCpy $0 "nletter is not installed (Apps & features has no entry of it): this uninstaller, in \
$INSTDIR, has nothing to remove. Delete the folder yourself if you no longer want it."
    ${Else}
      StrCpy $0 "nletter is installed in $0, not in $INSTDIR, where this uninstaller is: nothing was \
removed. Uninstall it from Apps & features, or delete this folder yourself."
    ${EndIf}
    MessageBox MB_OK|MB_ICONEXCLAMATION $0 /SD IDOK
    SetErrorLevel 2
    Quit
  ${EndIf}
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/REMOVEWORDLISTS" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecUnLists}
  ${EndIf}
  ; The page says the space that is freed: the installer's own files, and the lists when ticked.
  Call un.ownSpace
  SectionSetSize ${SecUnProgram} $0
  StrCpy $0 0
  ClearErrors
  FindFirst $8 $9 "$INSTDIR\*_letter_words*.txt"
  ${Do}
    ${If} ${Errors}
    ${OrIf} $9 == ""
      ${ExitDo}
    ${EndIf}
    StrCpy $R1 $9
    Call un.isOwnList
    ${If} $R0 = 1
      StrCpy $R1 $9
      Call un.sizeInKB
      IntOp $0 $0 + $R0
    ${EndIf}
    FindNext $8 $9
  ${Loop}
  FindClose $8
  SectionSetSize ${SecUnLists} $0
FunctionEnd

; Last: the folders the installer made, each only when empty, then the entry itself, so that
; its absence says the uninstaller is done.
Section "-un.folders and entry"
  !insertmacro removeMadeFolders
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
