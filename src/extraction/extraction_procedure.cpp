#include "extraction/extraction_procedure.h"

#include <new>
#include <string>

#include "dialogs/dialogs.h"
#include "extraction/dictionary_look.h"
#include "extraction/failure_messages.h"
#include "extraction/output_text.h"
#include "extraction/run_request.h"
#include "base/work_pool.h"
#include "extraction/selection/word_selection.h"
#include "files/default_opener.h"
#include "files/file_channels.h"
#include "files/file_deletion.h"
#include "files/file_replacement.h"
#include "files/file_names.h"
#include "files/process_launch.h"
#include "command_line/command_line.h"
#include "command_line/program_location.h"
#include "runtime/runtime_errors.h"
#include "text/number_formatting.h"
#include "text/number_parsing.h"
#include "text/random_numbers.h"

namespace {

WideText fixed(std::string_view ascii) { return widenAnsi(byteText(ascii)); }

// The units of a path up to its last folder separator; 0 for a bare name.
std::size_t folderPartLength(const WideText& path) {
  std::size_t length = path.size();
  while (length > 0 && !platform::endsFolderPart(path[length - 1])) --length;
  return length;
}

// The list a run hands to the desktop's opener is named in the environment that the programs the
// opener starts inherit. A system that opens text files with nletter itself (the launcher says
// it opens them, and no other application was chosen for them) starts another run on the list:
// that run tells where the list is, rather than asking for a length as if it were a dictionary.
constexpr const char* kListHandedOver = "NLETTER_LIST_HANDED_OVER";

void markHandedOver(const WideText& fullPath) {
  try {
    const std::u16string value(fullPath.view());
    platform::setEnvironmentValue(kListHandedOver, value.c_str());
  } catch (const std::bad_alloc&) {
    // Unmarked, a run on the list asks for a length: the list itself is safe all the same.
  }
}

bool isListHandedOver(const WideText& name) {
  try {
    // Most runs have no list handed over: they ask how much room it needs, and find none.
    const std::size_t needed = platform::environmentValue(kListHandedOver, nullptr, 0);
    if (needed == 0) return false;
    std::u16string marked(needed, u'\0');
    const std::size_t length = platform::environmentValue(kListHandedOver, marked.data(), marked.size());
    if (length == 0 || length >= marked.size()) return false;
    marked.resize(length);
    const std::u16string given(name.view());
    return platform::namesSameFile(given.c_str(), marked.c_str());
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// Ends a run that cannot be done: the user is told why, and the exit code says it failed.
std::int32_t endWithError(const WideText& message, const WideText& title) {
  showMessage(message, kMbOk | kMbIconError, title);
  return 1;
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
    // Told nowhere (a full disk, a closed pipe), the text is no success.
    case RunKind::help: return tellUser(helpText(), title) ? 0 : 1;
    case RunKind::version: return tellUser(versionText(), title) ? 0 : 1;
    case RunKind::nothingChosen: return 0;
    case RunKind::dictionary: break;
  }
  // The dictionary named on the command line or chosen in the Open dialog.
  const WideText& dictionaryName = request.dictionary;
  if (isListHandedOver(dictionaryName)) {
    showMessage(listHandedBackMessage(fullPathOf(dictionaryName)), kMbOk | kMbIconInformation, title);
    return 0;
  }

  // The windows take their fonts and threads before the dictionary takes its memory.
  prepareDialogs();

  // The whole dictionary, to its end: a pipe or a system file reports no length, or a wrong
  // one. The dictionary is only read: a name that names no file must not leave one behind, and
  // a pipe opened for writing too would wait for its own writer.
  OpenRequest existingOnly;
  existingOnly.access = platform::kGenericRead;
  existingOnly.creation = platform::kOpenExisting;
  // A name Windows keeps for a device (con.txt, aux) would open the device: the message must
  // name that, as a copy of the file would keep the name.
  if (kSystemReservesDeviceNames) {
    const WideText dropped = dictionaryName;
    std::size_t nameStart = dropped.size();
    while (nameStart > 0 && !platform::isFolderSeparator(dropped[nameStart - 1])) --nameStart;
    if (isReservedDeviceName(dropped.view())) {
      // The system's full path of such a name is the device's (\\.\con): the folder's full path
      // and the name as given say which file it is.
      const WideText folder = nameStart == 0 ? wideText(u".\\") : sliceText(dropped, 1, static_cast<std::int32_t>(nameStart));
      const WideText shown = concatText(fullPathOf(folder), sliceText(dropped, static_cast<std::int32_t>(nameStart + 1),
                                                                      static_cast<std::int32_t>(dropped.size() - nameStart)));
      return endWithError(unreadDictionaryMessage(shown, {kErrorBadFileName, platform::kErrorBadDevice}, false), title);
    }
  }
  FailureWatch reading;
  const FileNumber readingChannel = nextFreeFileNumber();
  openFile(readingChannel, dictionaryName, existingOnly);
  const platform::FileStamp before = fileStamp(readingChannel);
  ByteText dictionary = readToEnd(readingChannel);
  // Words counted in part of a dictionary, or in none, would be a wrong answer given as a right
  // one: the read must have succeeded, and of a file that nothing changed meanwhile (one still
  // being written, cut or rewritten gives another size or time at the end).
  Failure unread = reading.first();
  if (!unread && fileStamp(readingChannel) != before) unread = {kErrorUnspecified, platform::kErrorHandleEof};
  closeFile(readingChannel);
  if (unread) {
    dictionary = ByteText();
    const WideText name = dictionaryName;
    return endWithError(unreadDictionaryMessage(fullPathOf(name), unread, namesFolder(name)), title);
  }

  // A tag cut short for want of memory (an empty one among them) would name another dictionary's
  // list: it is refused as one that names no file.
  FailureWatch tagging;
  const ByteText tag = dictionaryTag(dictionaryName);
  const bool tagLost = static_cast<bool>(tagging.first());
  // The tag is a piece of the dictionary's name narrowed to the code page, which can make of its
  // letters characters that no file name may hold: to the Windows search '<', '>' and '"' are
  // wildcards, and '\' or '/' lead into another folder. Such a dictionary is refused before any
  // question, so that none is answered in vain.
  if (tagLost || !tagFitsFileName(tag)) {
    dictionary = ByteText();
    return endWithError(unnamableListMessage(fullPathOf(dictionaryName)), title);
  }
  // Nor is a question asked when the list would have nowhere to go: without its own folder the
  // program would put it wherever the run happened to start.
  if (programFolder().empty()) {
    dictionary = ByteText();
    return endWithError(unknownProgramFolderMessage(), title);
  }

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
  const WideText asked = widenAnsi(message);  // records nothing; empty only without memory
  // A dictionary whose lines give wrong words (CR LF line ends, another encoding) is told in one
  // more line, before Yes; the words stay as the rules make them.
  const WideText warning = dictionaryWarning(judgeDictionary(words));
  const WideText question = asked.empty() || warning.empty() ? asked : concatText(asked, concatText(fixed("\r\n"), warning));
  if (selecting.first() || question.empty()) {
    // The box needs memory of its own (a window, fonts): what the words took is given back first.
    { const WordList released = std::move(words); }
    dictionary = ByteText();
    return endWithError(unfitWordsMessage(fullPathOf(dictionaryName)), title);
  }
  // The shuffle needs no answer and no memory: it is done while the box waits for the user,
  // on a thread beside, and its draws are taken back when the answer is not Yes, so that the
  // generator stands where it stood.
  const std::uint32_t drawsBefore = generatorState();
  auto shuffle = [&words] { shuffleWords(words); };
  WorkBeside shuffling(shuffle);
  if (showMessage(question, kMbYesNo | kMbIconQuestion, title) != kIdYes) {
    shuffling.finish();
    setGeneratorState(drawsBefore);
    return 0;
  }
  shuffling.finish();

  // The list and its name are made whole before anything is written: without
  // memory for them, the earlier output stays and nothing is written.
  FailureWatch making;
  const ByteText byteOrderMark = byteTextFromValues({0xEF, 0xBB, 0xBF});  // UTF-8's
  const ByteText outputText = encodeJoinedWords(words);
  const WideText path = outputPath(n, tag);
  if (const Failure unmade = making.first()) {
    return endWithError(unwrittenListMessage(fullPathOf(path), unmade, false), title);
  }
  // A list path without a folder would put the list wherever the run happened to start.
  if (folderPartLength(path) == 0) return endWithError(unknownProgramFolderMessage(), title);
  // A list written over its own dictionary would lose the dictionary. Same file, whatever its
  // names.
  if (namesSameFile(path, dictionaryName)) return endWithError(listIsDictionaryMessage(fullPathOf(path)), title);
  // The new list takes the name in one step once it is whole; until then the earlier list stays.
  {
    FailureWatch writing;
    replaceFileWith(path, {&byteOrderMark, &outputText}, dictionaryName);
    if (const Failure unwritten = writing.first()) {
      return endWithError(unwrittenListMessage(fullPathOf(path), unwritten, namesFolder(path)), title);
    }
  }
  // Other files of the list's name (another spelling of it, where the system's names ignore
  // case) go only now, and the new list never does.
  if (!holdsWildcard(path)) {
    FailureWatch cleaning;  // the list is written: what stays of an earlier one is told nowhere
    deleteMatchingFilesSparing(path, path);
  }

  // Without a display an editor would show nothing (and say so on the terminal): the terminal
  // says where the list is, and nothing is started.
  if (!showsWindows()) {
    tellOnTerminal(listWrittenNote(fullPathOf(path)));
    return 0;
  }
  // The path in double quotes, and on POSIX, where a name may hold a quote, escaped too.
  const WideText command = concatText(fixed("SciTE "), quotedArgument(outputPath(n, tag)));
  FailureWatch launching;
  launchProgram(command, kSwShowNormal, LaunchWait::untilEnded, HandleInheritance::none);
  // Where SciTE is not installed, the list opens in the desktop's own application for text
  // files. Only when neither opens it is the user told where it is, and how to get the editor.
  if (launching.first()) markHandedOver(fullPathOf(path));
  if (launching.first() && !openWithDefaultApplication(path)) {
    showMessage(missingEditorMessage(fullPathOf(path)), kMbOk | kMbIconInformation, title);
  }
  return 0;
}
