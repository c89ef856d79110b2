#include "extraction/extraction_procedure.h"

#include "dialogs/dialogs.h"
#include "extraction/failure_messages.h"
#include "extraction/output_text.h"
#include "extraction/run_request.h"
#include "extraction/selection/word_selection.h"
#include "files/file_channels.h"
#include "files/file_deletion.h"
#include "files/file_names.h"
#include "files/process_launch.h"
#include "command_line/command_line.h"
#include "runtime/runtime_errors.h"
#include "text/number_formatting.h"
#include "text/number_parsing.h"

namespace {

WideText fixed(std::string_view ascii) { return widenAnsi(byteText(ascii)); }

// Ends a run that cannot be done: the user is told why, and the exit code says it failed.
std::int32_t endWithError(const WideText& message, const WideText& title) {
  showMessage(message, kMbOk | kMbIconError, title);
  return 1;
}

// Writes the byte-order mark and the text into the file, whole, and gives the first failure
// on the way. A file that this run made and could not fill is removed again, so that no list
// cut short passes for the whole one; a file that was there before and refused the writes
// (read-only, say) was not changed, and stays.
Failure writeWordList(const WideText& path, const ByteText& text) {
  FailureWatch writing;
  const FileNumber channel = nextFreeFileNumber();
  openFile(channel, path);
  const bool created = createdByOpen(channel);
  writeBytes(channel, byteTextFromValues({0xEF, 0xBB, 0xBF}));  // UTF-8's byte-order mark
  writeBytes(channel, text);
  // The open keeps what a file holds, and an earlier output that the deletion had to leave
  // (hidden, say) must not keep its tail behind the new bytes. Of the ways to get a complete new
  // output, we cut the file where the new bytes end: the same file, the same name, no tail.
  cutFileHere(channel);
  closeFile(channel);
  const Failure failure = writing.first();
  // The name holds no wildcard (the open refuses one), so the deletion can only meet this file.
  if (failure && created) deleteMatchingFiles(path);
  return failure;
}

}  // namespace

std::int32_t runExtraction() {
  clearErrorState();
  const WideText title = fixed("N letter words");

  const RunRequest request = requestedRun();
  switch (request.kind) {
    case RunKind::hint:
      showMessage(fixed("Drag and drop scrabble dictionary (Unicode) on this program"),
                  kMbOk | kMbIconInformation, title);
      return 0;
    case RunKind::help: tellUser(helpText(), title); return 0;
    case RunKind::version: tellUser(versionText(), title); return 0;
    case RunKind::nothingChosen: return 0;
    case RunKind::dictionary: break;
  }
  // The dictionary named on the command line or chosen in the Open dialog.
  const WideText& dictionaryName = request.dictionary;

  // The whole dictionary in one read. Its whole length is asked for, not the low 32 bits of
  // it. The dictionary is only read: a name that names no file must not leave one behind.
  OpenRequest existingOnly;
  existingOnly.creation = platform::kOpenExisting;
  FailureWatch reading;
  const FileNumber readingChannel = nextFreeFileNumber();
  openFile(readingChannel, dictionaryName, existingOnly);
  const std::uint64_t count = fileLength(readingChannel);
  const ByteText dictionary = readBytes(readingChannel, count);
  // Words counted in part of a dictionary, or in none, would be a wrong answer given as a right
  // one: the read must have succeeded, and be whole (a file that shrank meanwhile reads short).
  Failure unread = reading.first();
  if (!unread && dictionary.size() != count) unread = {kErrorUnspecified, platform::kErrorHandleEof};
  closeFile(readingChannel);
  if (unread) {
    return endWithError(unreadDictionaryMessage(fullPathOf(dictionaryName), unread, namesFolder(dictionaryName)),
                        title);
  }

  const ByteText tag = dictionaryTag(dictionaryName);

  const WideText answer = askText(fixed("List words of which length ?"), title, fixed("3"), -1, -1);
  const std::int32_t n = static_cast<std::int32_t>(
      static_cast<std::uint32_t>(static_cast<std::uint64_t>(roundToInt64(parseNumber(narrowAnsi(answer), 1)))));
  if (n == 0) return 0;

  // A count of the words that found room would be a wrong answer given as a right one, and so
  // would a question short of a piece (a count run into the length): when the words of this
  // length and the question do not fit in memory, the run ends here, asking nothing more.
  FailureWatch selecting;
  WordList words = selectWords(dictionary, n);
  ByteText message = formatNumber(static_cast<Extended>(words.count()));
  for (const ByteText& piece :
       {byteText(" "), formatNumber(n), byteText("-letter words found !"), byteText("\r\n"),
        byteText("Shuffle their index and dump to \""), formatNumber(n), byteText("_letter_words"), tag,
        byteText(".txt\" ?")}) {
    message = concatText(message, piece);
  }
  const WideText question = widenAnsi(message);  // records nothing; empty only without memory
  if (selecting.first() || question.empty()) return endWithError(unfitWordsMessage(fullPathOf(dictionaryName)), title);
  if (showMessage(question, kMbYesNo | kMbIconQuestion, title) != kIdYes) return 0;

  // The list and its name are made whole before anything is deleted or written: without
  // memory for them, the earlier output stays and nothing is written.
  FailureWatch making;
  shuffleWords(words);
  const ByteText outputText = encodeJoinedWords(words);
  const WideText path = outputPath(n, tag);
  if (const Failure unmade = making.first()) {
    return endWithError(unwrittenListMessage(fullPathOf(path), unmade, false), title);
  }
  // The tag is a piece of the dictionary's name narrowed to the code page, which can make of its
  // letters characters that no file name may hold: to the Windows search '<', '>' and '"' are
  // wildcards that would delete other lists, and '\' or '/' lead into another folder. Such a
  // name is refused on every system before anything is deleted or made.
  if (!tagFitsFileName(tag)) {
    return endWithError(unwrittenListMessage(fullPathOf(path), {kErrorBadFileName, 0}, false), title);
  }
  // A list written over its own dictionary would lose the dictionary: deleted first, then
  // written back a word short (its first line is a header). Same file, whatever its names.
  if (namesSameFile(path, dictionaryName)) return endWithError(listIsDictionaryMessage(fullPathOf(path)), title);
  // No file can have a name with a wildcard in it, and as a pattern it could match others.
  if (!holdsWildcard(path)) deleteMatchingFiles(path);
  if (const Failure unwritten = writeWordList(path, outputText)) {
    return endWithError(unwrittenListMessage(fullPathOf(path), unwritten, namesFolder(path)), title);
  }

  // The path in double quotes, and on POSIX, where a name may hold a quote, escaped too.
  const WideText command = concatText(fixed("SciTE "), quotedArgument(outputPath(n, tag)));
  FailureWatch launching;
  launchProgram(command, kSwShowNormal, LaunchWait::untilEnded, HandleInheritance::none);
  // The list is written all the same: the user is told where, and how to get the editor.
  if (launching.first()) {
    showMessage(missingEditorMessage(fullPathOf(path)), kMbOk | kMbIconInformation, title);
  } else {
    // Without a display the editor shows nothing, and the user would not learn where the list is.
    tellOnTerminal(listWrittenNote(fullPathOf(path)));
  }
  return 0;
}
