// The word selection over a 20-million-line dictionary, beside the floor of any selection: one
// count of the dictionary's line feeds, in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>

#include "dictionary_generator.h"
#include "extraction/selection/word_selection.h"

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

}  // namespace

BENCHMARK(countLineFeeds)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(selectWordsOfLength)->Arg(3)->Arg(8)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_MAIN();
