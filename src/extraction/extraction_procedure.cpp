#include "extraction/extraction_procedure.h"

#include "dialogs/dialogs.h"
#include "extraction/output_text.h"
#include "extraction/word_selection.h"
#include "files/file_channels.h"
#include "files/file_deletion.h"
#include "files/process_launch.h"
#include "command_line/command_line.h"
#include "runtime/runtime_errors.h"
#include "text/number_formatting.h"
#include "text/number_parsing.h"

namespace {

WideText fixed(std::string_view ascii) { return widenAnsi(byteText(ascii)); }

}  // namespace

std::int32_t runExtraction() {
  clearErrorState();
  const WideText title = fixed("N letter words");

  if (compareText(commandArgument(1), WideText()) == Ordering::equal) {
    showMessage(fixed("Drag and drop scrabble dictionary (Unicode) on this program"),
                kMbOk | kMbIconInformation, title);
    return 0;
  }

  // The whole dictionary in one read. Its whole length is asked for, not the low 32 bits of
  // it; a dictionary too large for memory records 7 and reads as empty.
  const FileNumber reading = nextFreeFileNumber();
  openFile(reading, commandArgument(1));
  const std::uint64_t count = fileLength(reading);
  const ByteText dictionary = readBytes(reading, count);
  closeFile(reading);

  const ByteText tag = dictionaryTag(commandArgument(1));

  const WideText answer = askText(fixed("List words of which length ?"), title, fixed("3"), -1, -1);
  const std::int32_t n = static_cast<std::int32_t>(
      static_cast<std::uint32_t>(static_cast<std::uint64_t>(roundToInt64(parseNumber(narrowAnsi(answer), 1)))));
  if (n == 0) return 0;

  WordList words = selectWords(dictionary, n);

  ByteText message = formatNumber(static_cast<Extended>(words.count()));
  for (const ByteText& piece :
       {byteText(" "), formatNumber(n), byteText("-letter words found !"), byteText("\r\n"),
        byteText("Shuffle their index and dump to \""), formatNumber(n), byteText("_letter_words"), tag,
        byteText(".txt\" ?")}) {
    message = concatText(message, piece);
  }
  if (showMessage(widenAnsi(message), kMbYesNo | kMbIconQuestion, title) != kIdYes) return 0;

  shuffleWords(words);
  const ByteText outputText = encodeJoinedWords(words);

  const FileNumber writing = nextFreeFileNumber();
  const WideText path = outputPath(n, tag);
  // No file can have a name with a wildcard in it, and as a pattern it could match others.
  if (!holdsWildcard(path)) deleteMatchingFiles(path);
  openFile(writing, outputPath(n, tag));
  writeBytes(writing, byteTextFromValues({0xEF, 0xBB, 0xBF}));  // UTF-8's byte-order mark
  writeBytes(writing, outputText);
  // An earlier output that the deletion had to leave (hidden, say) must not keep its tail.
  cutFileHere(writing);
  closeFile(writing);

  // The path in double quotes, and on POSIX, where a name may hold a quote, escaped too.
  const WideText command = concatText(fixed("SciTE "), quotedArgument(outputPath(n, tag)));
  launchProgram(command, kSwShowNormal, LaunchWait::untilEnded, HandleInheritance::none);
  return 0;
}
