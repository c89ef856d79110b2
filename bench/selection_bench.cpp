// The word selection over a 20-million-line dictionary, beside the floor of any selection: one
// count of the dictionary's line feeds, in the same run. Then both sides of the size
// thresholds of base/tuning.h that choose between one thread and two: the selection of a
// dictionary in one part or two, and the read of a file whole or in halves, at sizes around
// the thresholds.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dictionary_generator.h"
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

// Arguments: the size in KiB, and 1 or 2 parts.
void selectInOneOrTwoParts(benchmark::State& state) {
  const ByteText text = dictionaryPrefix(static_cast<std::size_t>(state.range(0)) << 10);
  SelectionPlan plan = plannedSelection(text);
  plan.splitFrom = state.range(1) == 2 ? text.size() / 2 : 0;
  for (auto _ : state) {
    const WordList words = selectWords(text, 5, plan);
    benchmark::DoNotOptimize(words.count());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// Arguments: the size in MiB, and 1 (one read) or 2 (in halves). Into fresh memory each time,
// as the program reads its dictionary.
void readWholeOrInHalves(benchmark::State& state) {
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
    if (state.range(1) == 2) {
      platform::readInHalves(file, buffer, size, &done);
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

}  // namespace

BENCHMARK(selectInOneOrTwoParts)->ArgsProduct({{1024, 4096, 8192, 16384, 32768, 131072}, {1, 2}})->Unit(benchmark::kMicrosecond);
BENCHMARK(readWholeOrInHalves)->ArgsProduct({{2, 4, 8, 16, 32}, {1, 2}})->Unit(benchmark::kMicrosecond);
BENCHMARK(countLineFeeds)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(selectWordsOfLength)->Arg(3)->Arg(8)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_MAIN();
