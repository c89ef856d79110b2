// The word selection over a 20-million-line dictionary, beside the floor of any selection: one
// count of the dictionary's line feeds, in the same run. Then the work in one part and in more
// around the size thresholds of base/tuning.h that choose how many parts pay: the selection of
// a dictionary, the read of a file and the gathering of the output text.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dictionary_generator.h"
#include "extraction/output_text.h"
#include "extraction/selection/word_selection.h"
#include "extraction/selection/word_selection_testing.h"
#include "platform/parallel_read_posix.h"
#include "runtime/runtime_memory.h"

namespace {

const ByteText& dictionary() {
  static const ByteText text = [] {
    const std::string bytes = generateDictionary(20'000'000);
    return ByteText(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }();
  return text;
}

void countLineFeeds(benchmark::State& state) {
  const ByteText& text = dictionary();
  for (auto _ : state) {
    const auto lines = std::count(text.data(), text.data() + text.size(), '\n');
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void selectWordsOfLength(benchmark::State& state) {
  const ByteText& text = dictionary();
  std::size_t selected = 0;
  for (auto _ : state) {
    const WordList words = selectWords(text, static_cast<std::int32_t>(state.range(0)));
    selected = words.count();
    benchmark::DoNotOptimize(selected);
  }
  state.counters["words"] = static_cast<double>(selected);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// The first `bytes` of the generated dictionary, cut after a line feed.
ByteText dictionaryPrefix(std::size_t bytes) {
  const ByteText& text = dictionary();
  const auto* feed = static_cast<const std::uint8_t*>(std::memchr(text.data() + bytes, '\n', text.size() - bytes));
  return ByteText(text.data(), static_cast<std::size_t>(feed - text.data()) + 1);
}

// Arguments: the size in KiB, and the parts.
void selectInParts(benchmark::State& state) {
  const ByteText text = dictionaryPrefix(static_cast<std::size_t>(state.range(0)) << 10);
  const SelectionPlan plan = planInParts(plannedSelection(text).kernel, text.size(), static_cast<std::size_t>(state.range(1)));
  for (auto _ : state) {
    const WordList words = selectWords(text, 5, plan);
    benchmark::DoNotOptimize(words.count());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// Arguments: the size in MiB, and the parts (1: one ordinary read). Into fresh memory each
// time, as the program reads its dictionary.
void readInParts(benchmark::State& state) {
  const std::size_t size = static_cast<std::size_t>(state.range(0)) << 20;
  char path[] = "/tmp/nletter-bench-read-XXXXXX";
  const int file = mkstemp(path);
  const ByteText text = dictionaryPrefix(size);
  if (file < 0 || write(file, text.data(), size) != static_cast<ssize_t>(size)) {
    state.SkipWithError("no scratch file");
    return;
  }
  for (auto _ : state) {
    void* buffer = allocateMemory(size, true);
    lseek(file, 0, SEEK_SET);
    std::size_t done = 0;
    if (state.range(1) > 1) {
      platform::readInParts(file, buffer, size, static_cast<std::size_t>(state.range(1)), &done);
    } else {
      while (done < size) {
        const ssize_t n = read(file, static_cast<char*>(buffer) + done, size - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
      }
    }
    benchmark::DoNotOptimize(done);
    releaseMemory(buffer);
  }
  close(file);
  unlink(path);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

// Arguments: the words in Ki, and the parts: the shuffled words of length 5 of the generated
// dictionary, the first so many of them gathered.
void gatherInParts(benchmark::State& state) {
  static WordList* const shuffled = [] {
    auto* words = new WordList(selectWords(dictionary(), 5));
    shuffleWords(*words);
    return words;
  }();
  WordList words(dictionary());
  const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(state.range(0)) << 10, shuffled->count());
  words.reserveUpTo(count);
  WordSink sink(words);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint64_t cell = shuffled->cells()[i];
    sink.append(WordCells::offset(cell), WordCells::length(cell, dictionary()), WordCells::illFormed(cell));
  }
  for (auto _ : state) {
    const ByteText text = encodeJoinedWordsInParts(words, static_cast<std::size_t>(state.range(1)));
    benchmark::DoNotOptimize(text.size());
  }
  state.counters["words"] = static_cast<double>(count);
}

}  // namespace

BENCHMARK(selectInParts)->ArgsProduct({{1024, 2048, 4096, 8192, 32768, 131072}, {1, 2, 4, 8, 15}})->Unit(benchmark::kMicrosecond);
BENCHMARK(readInParts)->ArgsProduct({{4, 8, 16, 32, 128}, {1, 2, 4, 8, 15}})->Unit(benchmark::kMicrosecond);
BENCHMARK(gatherInParts)->ArgsProduct({{16, 32, 64, 256, 1024}, {1, 2, 4, 8, 15}})->Unit(benchmark::kMicrosecond);
BENCHMARK(countLineFeeds)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(selectWordsOfLength)->Arg(3)->Arg(8)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_MAIN();
