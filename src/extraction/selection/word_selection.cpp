#include "extraction/selection/word_selection.h"

#include <cstring>
#include <optional>

#include "base/tuning.h"
#include "base/work_pool.h"
#include "extraction/selection/kernels.h"
#include "extraction/selection/selection_plan.h"
#include "extraction/selection/word_selection_testing.h"
#include "runtime/runtime_errors.h"

namespace {

// The most words a range can give: a word of n units has n bytes or more and a line feed
// before it; for n = 0 every piece may be empty.
std::size_t mostWords(std::size_t bytes, std::uint64_t n) {
  return (n == 0 ? bytes : static_cast<std::size_t>(bytes / (n + 1))) + 1;
}

}  // namespace

WordList selectWords(const ByteText& dictionary, std::int32_t n) {
  return selectWords(dictionary, n, plannedSelection(dictionary));
}

namespace {

// Where each part's lines begin, the last entry the end of the data: part k is [begin[k],
// begin[k + 1]), every part but the last ends just after a line feed, and a part with no line
// feed at or after its cut leaves the rest of the lines to the last part.
void cutIntoParts(const std::uint8_t* data, std::size_t size, std::size_t first, const SelectionPlan& plan,
                  std::size_t* begins) {
  const std::size_t parts = plan.cuts + 1;
  begins[0] = first;
  std::size_t k = 1;
  for (; k < parts; ++k) {
    const std::size_t from = plan.cutsFrom[k - 1] > begins[k - 1] ? plan.cutsFrom[k - 1] : begins[k - 1];
    const void* feed = from < size ? std::memchr(data + from, '\n', size - from) : nullptr;
    if (!feed) break;
    begins[k] = static_cast<std::size_t>(static_cast<const std::uint8_t*>(feed) - data) + 1;
  }
  for (; k < parts; ++k) begins[k] = begins[k - 1];
  begins[parts] = size;
}

// The words of every part at once, each part into a list of its own (the first into `words`),
// with room for all its words taken beforehand so that no thread of the pool allocates; the
// parts' records are then copied after the first part's, in file order, at once too. False
// when a list's room was refused: nothing was selected, and one part must do. *complete is
// false when a word found no room.
bool selectInParts(const SelectionKernel& kernel, const ByteText& dictionary, std::uint64_t length,
                   const std::size_t* begins, std::size_t parts, WordList& words, bool* complete) {
  const std::uint8_t* data = dictionary.data();
  const std::size_t size = dictionary.size();
  std::optional<WordList> tails[tuning::kMostParts];
  if (!words.reserveUpTo(mostWords(size - begins[0], length))) return false;
  for (std::size_t k = 1; k < parts; ++k) {
    tails[k].emplace(dictionary);
    if (!tails[k]->reserveUpTo(mostWords(begins[k + 1] - begins[k], length))) return false;
  }
  bool partComplete[tuning::kMostParts];
  runInParts(parts, [&](std::size_t k) {
    const bool last = k + 1 == parts;
    WordSink sink(k == 0 ? words : *tails[k]);
    // A part with no lines (its cut found the same line feed as the one before) has nothing to
    // scan; the last part always has its final piece, empty or not.
    partComplete[k] = (!last && begins[k] == begins[k + 1]) || kernel.select({data, begins[k], begins[k + 1], last, length}, sink);
  });
  *complete = true;
  for (std::size_t k = 0; k < parts; ++k) *complete = *complete && partComplete[k];
  if (!*complete) return true;
  // The join: every part's records straight to their place after the first part's.
  std::size_t at[tuning::kMostParts];
  std::size_t total = words.count();
  for (std::size_t k = 1; k < parts; ++k) {
    at[k] = total - words.count();
    total += tails[k]->count();
  }
  WordSink head(words);
  if (!head.makeRoom(total - words.count())) {
    *complete = false;
    return true;
  }
  std::uint64_t* joined = head.cellsEnd();
  // Each part's own list is given back by the thread that copied it, at once with the others,
  // rather than one after the other on the calling thread once all are copied.
  runInParts(parts - 1, [&](std::size_t part) {
    const WordList& tail = *tails[part + 1];
    if (tail.count()) std::memcpy(joined + at[part + 1], tail.cells(), tail.count() * sizeof(std::uint64_t));
    tails[part + 1].reset();
  });
  head.added(total - words.count());
  return true;
}

}  // namespace

WordList selectWords(const ByteText& dictionary, std::int32_t n, const SelectionPlan& plan) {
  WordList words(dictionary);
  if (n < 0) return words;  // no piece decodes to a negative length
  const std::uint8_t* data = dictionary.data();
  const std::size_t size = dictionary.size();
  const void* first = size ? std::memchr(data, '\n', size) : nullptr;
  if (!first) return words;  // the first line is never examined
  const SelectionKernel& kernel = plan.kernel && kernelRuns(*plan.kernel) ? *plan.kernel : kPlainKernel;
  const auto length = static_cast<std::uint64_t>(n);
  const std::size_t begin = static_cast<std::size_t>(static_cast<const std::uint8_t*>(first) - data) + 1;
  bool complete = true;
  bool selected = false;
  const std::size_t parts = plan.cuts + 1;  // kMostParts at most
  if (parts > 1) {
    std::size_t begins[tuning::kMostParts + 1];
    cutIntoParts(data, size, begin, plan, begins);
    selected = selectInParts(kernel, dictionary, length, begins, parts, words, &complete);
  }
  if (!selected) {
    if (size - begin >= tuning::kReserveListFrom && words.count() == 0) words.reserveUpTo(mostWords(size - begin, length));
    WordSink sink(words);
    complete = kernel.select({data, begin, size, true, length}, sink);
  }
  // A word that found no room makes the whole selection fail: the words found before it are
  // not the words of this length, and must not be counted or written as if they were. It is
  // recorded here, on the calling thread.
  if (!complete) {
    recordError(kErrorOutOfMemory);
    return WordList(dictionary);
  }
  return words;
}
