/*
 * Pins the exact wording that the message builders give for hand-made failures; no file is opened
 * and no call has to fail. The first test holds the reason for each failure as literal text. The
 * second takes the reason from failureReason and spells out only the advice, so it checks the
 * advice and how heading, path, reason and advice are joined. The last covers messages that take
 * no failure. A change of wording in the builders therefore needs the same change here.
 */
#include "extraction/failure_messages.h"

#include <gtest/gtest.h>

#include "test_support.h"

// A system code other than 0 decides the reason by itself, and the first number counts only when
// that code is 0. So {75, 1117} reports 1117, while {kErrorBadFileNumber, 0} has no system code to
// stand for it and reports its own number, 52.
TEST(FailureReason, EachSystemCodeInPlainWords) {
  const struct {
    // The program's own error number comes first, then the system code; swapped, a row would test
    // another failure.
    Failure failure;
    // Changes the reason for access denied alone. The two rows with 1117 show that other codes
    // read the same for a folder.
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
      {{75, platform::kErrorFilenameTooLong}, false, u"Its path is too long for the system."},
      {{75, platform::kErrorBadFileType}, false, u"It is not a file but a pipe, a device or a socket."},
      {{75, platform::kErrorBadDevice}, false, u"Windows keeps this name for a device."},
      {{75, platform::kErrorFileTooLarge}, false, u"It would be larger than a file may be here."},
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
    // One assertion serves all rows, so the number, the code and the folder mark are printed to
    // tell which row failed.
    EXPECT_EQ(str(failureReason(row.failure, row.isFolder)), row.reason)
        << int(row.failure.number) << " " << row.failure.systemCode << (row.isFolder ? " (a folder)" : "");
  }
}

// Every failure ends with what the user can do about it, and what that is depends on which file
// failed: a dictionary is copied or closed elsewhere, a list's folder or name is changed.
TEST(FailureAdvice, FollowsTheReasonForEachFile) {
  // Expected for a missing file, a missing folder and a refused name alike, but only when the
  // dictionary is the file that failed.
  const std::u16string checkName = u"Check the dictionary's name and folder.";
  // Must end with exactly one full stop: the Windows row for access denied cuts the last character
  // off and goes on with a comma.
  const std::u16string ownFolder = u"Put nletter in a folder of your own that you may write to.";
  const std::u16string lessMemory = u"Use a smaller dictionary or close other programs.";
  const struct {
    Failure failure;
    bool isFolder;
    // The advice for the same failure when the dictionary or the list is the file that failed.
    // Where both texts are equal, as for a full disk, the advice does not depend on the file.
    std::u16string dictionary, list;
  } rows[] = {
      {{53, platform::kErrorFileNotFound}, false, checkName, ownFolder},
      {{76, platform::kErrorPathNotFound}, false, checkName, ownFolder},
      {{70, platform::kErrorAccessDenied}, true, u"Drop the dictionary file itself, not its folder.",
       u"Rename or move the folder that has the list's name."},
#ifdef _WIN32
      {{70, platform::kErrorAccessDenied}, false, u"Copy the dictionary to a folder of your own and use the copy.",
       ownFolder.substr(0, ownFolder.size() - 1) + u", or remove the read-only mark from the earlier list."},
#else
      // Permissions decide on Linux: a copy of a file one may not read cannot be made, and there
      // is no read-only mark.
      {{70, platform::kErrorAccessDenied}, false,
       u"Its owner and permissions do not let you read it (see ls -l): ask its owner, or use a copy that you "
       u"may read.",
       u"Check that you may write to nletter's folder (its owner and permissions, see ls -ld), and to the "
       u"earlier list, or put nletter in a folder of your own."},
#endif
      {{75, platform::kErrorFilenameTooLong}, false, u"Move the dictionary to a folder with a shorter path.",
       u"Put nletter in a folder with a shorter path."},
      {{75, platform::kErrorBadFileType}, false, u"Drop a dictionary file.", u"Rename or move what has the list's name."},
      {{75, platform::kErrorFileTooLarge}, false,
       u"Lift the file size limit (ulimit -f), or put nletter on a disk that takes larger files.",
       u"Lift the file size limit (ulimit -f), or put nletter on a disk that takes larger files."},
      {{75, platform::kErrorBadDevice}, false, u"Rename the dictionary (words.txt, say) and use it under its new name.",
       u"Rename the dictionary (words.txt, say) and use it under its new name."},
      {{70, platform::kErrorSharingViolation}, false, u"Close the program that has it open and try again.",
       u"Close the earlier list in the editor and try again."},
      {{7, platform::kErrorNotEnoughMemory}, false, lessMemory, lessMemory},
      {{kErrorOutOfMemory, 0}, false, lessMemory, lessMemory},
      {{61, platform::kErrorDiskFull}, false, u"Make room on the disk and try again.",
       u"Make room on the disk and try again."},
      {{kErrorBadFileName, 0}, false, checkName,
       u"Rename the dictionary so that its name ends with letters or digits, such as words-en1.txt."},
      {{70, platform::kErrorWriteProtect}, false, ownFolder, ownFolder},
      {{51, platform::kErrorHandleEof}, false, u"Try again once it is complete, or use a copy.",
       u"Try again once it is complete, or use a copy."},
      {{75, 1117}, false, u"Try again, or copy the dictionary to a folder of your own and use the copy.",
       u"Try again, or put nletter in a folder of your own that you may write to."},
  };
  // Only text to the builders, which put it into the message unchanged, so a Windows path serves
  // on every system.
  const WideText path = W(u"C:\\Words\\LEX19.txt");
  for (const auto& row : rows) {
    // Taken from the function, so that new wording for a reason has to be changed only in the
    // table of the first test.
    const std::u16string reason = str(failureReason(row.failure, row.isFolder));
    // For {53, platform::kErrorFileNotFound} the part after the blank line is "There is no such
    // file. Check the dictionary's name and folder.", with one space between the sentences. The
    // rows without a system code all print 0 here; the compared texts tell them apart.
    EXPECT_EQ(str(unreadDictionaryMessage(path, row.failure, row.isFolder)),
              u"The dictionary cannot be read:\r\nC:\\Words\\LEX19.txt\r\n\r\n" + reason + u" " + row.dictionary)
        << row.failure.systemCode;
    // The same failure and reason, now with the list's advice: the missing file above ends with
    // the text of ownFolder instead.
    EXPECT_EQ(str(unwrittenListMessage(path, row.failure, row.isFolder)),
              u"The word list cannot be written:\r\nC:\\Words\\LEX19.txt\r\n\r\n" + reason + u" " + row.list)
        << row.failure.systemCode;
  }
}

TEST(FailureMessages, NameTheFullPathOnALineOfItsOwn) {
  const WideText path = W(u"C:\\Words\\LEX19.txt");
  // The closing advice is a literal of its own in unfitWordsMessage, apart from the equal one in
  // failureAdvice, so a change to one does not reach the other.
  EXPECT_EQ(str(unfitWordsMessage(path)), u"The words of this length do not fit in memory:\r\nC:\\Words\\LEX19.txt\r\n\r\n"
                                          u"Use a smaller dictionary or close other programs.");
  // Shares its heading with unwrittenListMessage, but the cause is fixed text, as no system call
  // failed.
  EXPECT_EQ(str(listIsDictionaryMessage(path)), u"The word list cannot be written:\r\nC:\\Words\\LEX19.txt\r\n\r\n"
                                                u"It would replace the dictionary. Copy or rename the dictionary, and use that.");
  // The message begins with what listWrittenNote returns, so that text is checked here too. The
  // advice is taken from editorAdvice because it differs between systems.
  EXPECT_EQ(str(missingEditorMessage(path)), u"The word list is in\r\nC:\\Words\\LEX19.txt\r\n\r\nSciTE could not be started. " +
                                                 std::u16string(editorAdvice()));
  const std::u16string advice(editorAdvice());
  // Searching backwards from position 0 can match only at the very start, so this asks whether the
  // advice begins with these words, whatever follows on each system.
  EXPECT_EQ(advice.rfind(u"Install SciTE", 0), 0u);
}
