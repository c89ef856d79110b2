// The stages of one run of nletter, timed one by one in a fresh process as the program runs
// them (the same calls in the same order, without the questions), so that the slowest stage
// shows: stage_times DICTIONARY LENGTH OUTPUT
// Prints one line: "read 41.2 select 12.0 shuffle 0.9 gather 1.1 write 0.3 words 129519" (ms).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "extraction/output_text.h"
#include "extraction/selection/word_selection.h"
#include "files/file_channels.h"
#include "frame/startup.h"
#include "runtime/runtime_record.h"

namespace {

using Clock = std::chrono::steady_clock;

WideText widePath(const char* path) {
  std::u16string units;
  for (const char* p = path; *p; ++p) units += static_cast<char16_t>(static_cast<unsigned char>(*p));
  return wideText(units);
}

double milliseconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: stage_times DICTIONARY LENGTH OUTPUT (ASCII paths)\n");
    return 2;
  }
  RuntimeRecord record{};
  installRuntimeRecord(&record);
  setStartValues();
  const WideText dictionaryPath = widePath(argv[1]);
  const WideText outputPath = widePath(argv[3]);
  const std::int32_t n = std::atoi(argv[2]);

  const Clock::time_point start = Clock::now();
  const FileNumber reading = nextFreeFileNumber();
  openFile(reading, dictionaryPath);
  const ByteText dictionary = readBytes(reading, fileLength(reading));
  closeFile(reading);
  const Clock::time_point read = Clock::now();
  WordList words = selectWords(dictionary, n);
  const Clock::time_point selected = Clock::now();
  shuffleWords(words);
  const Clock::time_point shuffled = Clock::now();
  const ByteText output = encodeJoinedWords(words);
  const Clock::time_point gathered = Clock::now();
  const FileNumber writing = nextFreeFileNumber();
  openFile(writing, outputPath);
  writeBytes(writing, byteTextFromValues({0xEF, 0xBB, 0xBF}));
  writeBytes(writing, output);
  cutFileHere(writing);
  closeFile(writing);
  const Clock::time_point written = Clock::now();

  std::printf("read %.1f select %.1f shuffle %.1f gather %.1f write %.1f words %zu\n", milliseconds(start, read),
              milliseconds(read, selected), milliseconds(selected, shuffled), milliseconds(shuffled, gathered),
              milliseconds(gathered, written), words.count());
  return 0;
}
