#include "extraction/failure_messages.h"

#include <gtest/gtest.h>

#include "test_support.h"

TEST(FailureReason, EachSystemCodeInPlainWords) {
  const struct {
    Failure failure;
    bool isFolder;
    std::u16string reason;
  } rows[] = {
      {{53, platform::kErrorFileNotFound}, false, u"There is no such file."},
      {{76, platform::kErrorPathNotFound}, false, u"A folder on its path does not exist."},
      {{70, platform::kErrorAccessDenied}, false, u"Access is denied."},
      {{70, platform::kErrorAccessDenied}, true, u"It is a folder, not a file."},
      {{70, platform::kErrorSharingViolation}, false, u"Another program is using it."},
      {{70, platform::kErrorLockViolation}, false, u"Another program is using it."},
      {{7, platform::kErrorNotEnoughMemory}, false, u"It is too large to fit in memory."},
      {{7, platform::kErrorOutOfMemory}, false, u"It is too large to fit in memory."},
      {{61, platform::kErrorDiskFull}, false, u"The disk is full."},
      {{61, platform::kErrorHandleDiskFull}, false, u"The disk is full."},
      {{75, platform::kErrorInvalidName}, false, u"The system does not accept this name."},
      {{75, platform::kErrorBadPathname}, false, u"The system does not accept this name."},
      {{75, platform::kErrorFilenameTooLong}, false, u"The system does not accept this name."},
      {{70, platform::kErrorWriteProtect}, false, u"The disk is write-protected."},
      {{75, 1117}, false, u"The system reported error 1117."},
      {{75, 1117}, true, u"The system reported error 1117."},
      {{51, platform::kErrorHandleEof}, false, u"It changed while it was read."},
      // Failures the program finds itself, told as the system tells the same.
      {{kErrorOutOfMemory, 0}, false, u"It is too large to fit in memory."},
      {{kErrorBadFileName, 0}, false, u"The system does not accept this name."},
      {{kErrorDiskFull, 0}, false, u"The disk is full."},
      {{kErrorBadFileNumber, 0}, false, u"The system reported error 52."},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(str(failureReason(row.failure, row.isFolder)), row.reason)
        << int(row.failure.number) << " " << row.failure.systemCode << (row.isFolder ? " (a folder)" : "");
  }
}

TEST(FailureMessages, NameTheFullPathOnALineOfItsOwn) {
  const WideText path = W(u"C:\\Words\\LEX19.txt");
  const WideText reason = W(u"There is no such file.");
  EXPECT_EQ(str(unreadDictionaryMessage(path, reason)),
            u"The dictionary cannot be read:\r\nC:\\Words\\LEX19.txt\r\n\r\nThere is no such file.");
  EXPECT_EQ(str(unwrittenListMessage(path, reason)),
            u"The word list cannot be written:\r\nC:\\Words\\LEX19.txt\r\n\r\nThere is no such file.");
  EXPECT_EQ(str(unfitWordsMessage(path)), u"The words of this length do not fit in memory:\r\nC:\\Words\\LEX19.txt\r\n\r\n"
                                          u"Use a smaller dictionary or close other programs.");
  EXPECT_EQ(str(listIsDictionaryMessage(path)),
            u"The word list cannot be written:\r\nC:\\Words\\LEX19.txt\r\n\r\nIt would replace the dictionary.");
  EXPECT_EQ(str(missingEditorMessage(path)), u"The word list is in\r\nC:\\Words\\LEX19.txt\r\n\r\nSciTE could not be started. " +
                                                 std::u16string(editorAdvice()));
  const std::u16string advice(editorAdvice());
  EXPECT_EQ(advice.rfind(u"Install SciTE", 0), 0u);
}
