#include "extraction/selection/word_selection.h"

#include <cstring>

#include "base/side_by_side.h"
#include "base/tuning.h"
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

  // Two parts at once: the lines up to a line feed near the middle, and the rest. Each part
  // has its own list, with room for all its words taken beforehand so that the second thread
  // never allocates; the lists are then joined in order.
  const std::size_t from = plan.splitFrom > begin ? plan.splitFrom : begin;
  const void* cut = plan.splitFrom && from < size ? std::memchr(data + from, '\n', size - from) : nullptr;
  bool selected = false;
  if (cut) {
    const std::size_t middle = static_cast<std::size_t>(static_cast<const std::uint8_t*>(cut) - data) + 1;
    WordList tail(dictionary);
    if (words.reserveUpTo(mostWords(size - begin, length)) && tail.reserveUpTo(mostWords(size - middle, length))) {
      bool headComplete = true, tailComplete = true;
      WordSink head(words), rest(tail);
      runSideBySide([&] { headComplete = kernel.select({data, begin, middle, false, length}, head); },
                    [&] { tailComplete = kernel.select({data, middle, size, true, length}, rest); });
      complete = headComplete && tailComplete && words.appendAll(tail);
      selected = true;
    }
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
