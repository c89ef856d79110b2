#include "extraction/failure_messages.h"

#include <initializer_list>

#include "text/number_formatting.h"

namespace {

// Texts joined in order.
WideText joined(std::initializer_list<WideText> pieces) {
  WideText text;
  for (const WideText& piece : pieces) text = concatText(text, piece);
  return text;
}

WideText said(std::u16string_view text) { return wideText(text); }

// The system code that stands for a failure: the one the failing call left, or for a failure
// the program found itself, the code Windows gives for the same; 0 when there is none.
std::uint32_t systemCodeOf(const Failure& failure) {
  if (failure.systemCode != 0) return failure.systemCode;
  switch (failure.number) {
    case kErrorOutOfMemory: return platform::kErrorNotEnoughMemory;
    case kErrorBadFileName: return platform::kErrorInvalidName;
    case kErrorDiskFull: return platform::kErrorDiskFull;
    default: return 0;
  }
}

}  // namespace

WideText failureReason(const Failure& failure, bool isFolder) {
  const std::uint32_t code = systemCodeOf(failure);
  switch (code) {
    case platform::kErrorFileNotFound: return said(u"There is no such file.");
    case platform::kErrorPathNotFound: return said(u"A folder on its path does not exist.");
    case platform::kErrorAccessDenied:
      return said(isFolder ? u"It is a folder, not a file." : u"Access is denied.");
    case platform::kErrorSharingViolation:
    case platform::kErrorLockViolation:
      return said(u"Another program is using it.");
    case platform::kErrorNotEnoughMemory:
    case platform::kErrorOutOfMemory:
      return said(u"It is too large to fit in memory.");
    case platform::kErrorDiskFull:
    case platform::kErrorHandleDiskFull: return said(u"The disk is full.");
    case platform::kErrorInvalidName:
    case platform::kErrorBadPathname: return said(u"The system does not accept this name.");
    case platform::kErrorFilenameTooLong: return said(u"Its path is too long for the system.");
    case platform::kErrorBadFileType: return said(u"It is not a file but a pipe, a device or a socket.");
    case platform::kErrorFileTooLarge: return said(u"It would be larger than a file may be here.");
    case platform::kErrorBadDevice: return said(u"Windows keeps this name for a device.");
    case platform::kErrorWriteProtect: return said(u"The disk is write-protected.");
    // A file that reads shorter than the length the system gave for it: cut, or rewritten, while
    // it was read (or a file of the system's whose length is only a guess).
    case platform::kErrorHandleEof: return said(u"It changed while it was read.");
    default: {
      // Without a code of the system's, the program's own number is the best there is to say.
      const std::uint32_t number = code != 0 ? code : failure.number;
      return joined({said(u"The system reported error "), widenAnsi(formatNumber(static_cast<Extended>(number))),
                     said(u".")});
    }
  }
}

WideText failureAdvice(const Failure& failure, bool isFolder, FailedFile file) {
  const bool dictionary = file == FailedFile::dictionary;
  // Where the program may not write, a folder of the user's own is the way out.
  const std::u16string_view ownFolder = u"Put nletter in a folder of your own that you may write to.";
  switch (systemCodeOf(failure)) {
    case platform::kErrorFileNotFound:
    case platform::kErrorPathNotFound:
      return said(dictionary ? u"Check the dictionary's name and folder." : ownFolder);
    case platform::kErrorAccessDenied:
      if (isFolder) {
        return said(dictionary ? u"Drop the dictionary file itself, not its folder."
                               : u"Rename or move the folder that has the list's name.");
      }
      return said(accessAdvice(file));
    case platform::kErrorSharingViolation:
    case platform::kErrorLockViolation:
      return said(dictionary ? u"Close the program that has it open and try again."
                             : u"Close the earlier list in the editor and try again.");
    case platform::kErrorNotEnoughMemory:
    case platform::kErrorOutOfMemory: return said(u"Use a smaller dictionary or close other programs.");
    case platform::kErrorDiskFull:
    case platform::kErrorHandleDiskFull: return said(u"Make room on the disk and try again.");
    case platform::kErrorFilenameTooLong:
      // The list's name is short: a path too long is the folder's doing.
      return said(dictionary ? u"Move the dictionary to a folder with a shorter path."
                             : u"Put nletter in a folder with a shorter path.");
    case platform::kErrorBadFileType:
      return said(dictionary ? u"Drop a dictionary file." : u"Rename or move what has the list's name.");
    case platform::kErrorFileTooLarge:
      // A file size limit of the session (ulimit -f) or of the disk's file system.
      return said(u"Lift the file size limit (ulimit -f), or put nletter on a disk that takes larger files.");
    case platform::kErrorBadDevice:
      // A copy would keep the name, and the name is the trouble.
      return said(u"Rename the dictionary (words.txt, say) and use it under its new name.");
    case platform::kErrorInvalidName:
    case platform::kErrorBadPathname:
      // The list's name is made from the dictionary's: renaming the dictionary is the cure.
      return said(dictionary ? u"Check the dictionary's name and folder."
                             : u"Rename the dictionary so that its name ends with letters or digits, "
                               u"such as words-en1.txt.");
    case platform::kErrorWriteProtect: return said(ownFolder);
    case platform::kErrorHandleEof: return said(u"Try again once it is complete, or use a copy.");
    default:
      return said(dictionary ? u"Try again, or copy the dictionary to a folder of your own and use the copy."
                             : u"Try again, or put nletter in a folder of your own that you may write to.");
  }
}

WideText unreadDictionaryMessage(const WideText& fullPath, const Failure& failure, bool isFolder) {
  return joined({said(u"The dictionary cannot be read:\r\n"), fullPath, said(u"\r\n\r\n"),
                 failureReason(failure, isFolder), said(u" "), failureAdvice(failure, isFolder, FailedFile::dictionary)});
}

WideText unwrittenListMessage(const WideText& fullPath, const Failure& failure, bool isFolder) {
  return joined({said(u"The word list cannot be written:\r\n"), fullPath, said(u"\r\n\r\n"),
                 failureReason(failure, isFolder), said(u" "), failureAdvice(failure, isFolder, FailedFile::list)});
}

WideText unfitWordsMessage(const WideText& dictionaryFullPath) {
  return joined({said(u"The words of this length do not fit in memory:\r\n"), dictionaryFullPath,
                 said(u"\r\n\r\nUse a smaller dictionary or close other programs.")});
}

WideText unknownProgramFolderMessage() {
  return said(u"The word list has nowhere to go:\r\nnletter cannot find its own folder, where it writes its word "
              u"lists.\r\n\r\nOn Linux it finds its folder through /proc, which must be mounted.");
}

WideText unnamableListMessage(const WideText& dictionaryFullPath) {
  return joined({said(u"No word list can be named after this dictionary:\r\n"), dictionaryFullPath,
                 said(u"\r\n\r\nThe last letters of its name cannot be part of a file name here. "
                      u"Rename the dictionary so that its name ends with letters or digits, such as "
                      u"words-en1.txt.")});
}

WideText listIsDictionaryMessage(const WideText& fullPath) {
  return joined({said(u"The word list cannot be written:\r\n"), fullPath,
                 said(u"\r\n\r\nIt would replace the dictionary. Copy or rename the dictionary, and use that.")});
}

WideText listWrittenNote(const WideText& fullPath) { return joined({said(u"The word list is in\r\n"), fullPath}); }

WideText missingEditorMessage(const WideText& fullPath) {
  return joined({listWrittenNote(fullPath), said(u"\r\n\r\nSciTE could not be started. "),
                 said(editorAdvice())});
}

WideText listHandedBackMessage(const WideText& fullPath) {
  return joined({listWrittenNote(fullPath),
                 said(u"\r\n\r\nSciTE could not be started, and this system opens text files with nletter "
                      u"itself. "),
                 said(editorAdvice()), said(u" Or choose a text editor as the application for text files.")});
}

WideText dictionaryWarning(const DictionaryLook& look) {
  // Read as UTF-8, UTF-16 text makes the rest meaningless: its zero bytes and its CRs are halves
  // of its letters.
  if (look.utf16) {
    return said(u"The dictionary is UTF-16 text (\"Unicode\" in Notepad), which nletter reads as UTF-8: the words "
                u"found are not its words. Open it in a text editor and save it as UTF-8.");
  }
  const WideText encoding =
      look.notUtf8 ? said(u"The dictionary is not UTF-8 (Latin-1 or another code page, perhaps): its letters outside "
                          u"ASCII are lost, each shown as \uFFFD in the words found. Open it in a text editor and "
                          u"save it as UTF-8.")
                   : WideText();
  WideText lineEnds;
  switch (look.crLineEnds) {
    case CrLineEnds::none: break;
    case CrLineEnds::every:
      lineEnds = said(u"The lines of the dictionary end in a CR, which counts as a letter: the words found are one "
                      u"letter shorter than asked. Convert the file to LF line ends, or ask for one more.");
      break;
    case CrLineEnds::some:
      lineEnds = said(u"Some lines of the dictionary end in a CR, which counts as a letter: the words found on them "
                      u"are one letter shorter than asked. Convert the file to LF line ends.");
      break;
  }
  if (encoding.empty() || lineEnds.empty()) return concatText(encoding, lineEnds);
  return joined({encoding, said(u" "), lineEnds});
}
