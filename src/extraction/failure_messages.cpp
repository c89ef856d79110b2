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
    case platform::kErrorBadPathname:
    case platform::kErrorFilenameTooLong: return said(u"The system does not accept this name.");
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

WideText unreadDictionaryMessage(const WideText& fullPath, const WideText& reason) {
  return joined({said(u"The dictionary cannot be read:\r\n"), fullPath, said(u"\r\n\r\n"), reason});
}

WideText unwrittenListMessage(const WideText& fullPath, const WideText& reason) {
  return joined({said(u"The word list cannot be written:\r\n"), fullPath, said(u"\r\n\r\n"), reason});
}

WideText unfitWordsMessage(const WideText& dictionaryFullPath) {
  return joined({said(u"The words of this length do not fit in memory:\r\n"), dictionaryFullPath,
                 said(u"\r\n\r\nUse a smaller dictionary or close other programs.")});
}

WideText listIsDictionaryMessage(const WideText& fullPath) {
  return unwrittenListMessage(fullPath, said(u"It would replace the dictionary."));
}

WideText missingEditorMessage(const WideText& fullPath) {
  return joined({said(u"The word list is in\r\n"), fullPath, said(u"\r\n\r\nSciTE could not be started. "),
                 said(editorAdvice())});
}
