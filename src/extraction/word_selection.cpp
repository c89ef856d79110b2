#include "extraction/word_selection.h"

#include <cstring>
#include <iterator>

#include "extraction/side_by_side.h"
#include "extraction/word_selection_parts.h"
#include "runtime/runtime_errors.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace {

// Dictionaries from this size on are selected in two parts at once, and their lists take
// their room in one go.
constexpr std::size_t kSplitFrom = std::size_t{4} << 20;
constexpr std::size_t kReserveFrom = std::size_t{1} << 20;

bool hasHighByte(const std::uint8_t* p, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (p[i] >= 0x80) return true;
  }
  return false;
}

#if defined(__SSE2__)
// Masks of the line feeds and of the bytes above 0x7F in 64 bytes.
inline void blockMasks(const std::uint8_t* p, std::uint64_t& feeds, std::uint64_t& high) {
  const __m128i lineFeed = _mm_set1_epi8('\n');
  feeds = high = 0;
  for (int k = 0; k < 4; ++k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    feeds |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lineFeed)))) << (16 * k);
    high |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(v))) << (16 * k);
  }
}
#endif

#if NLETTER_WIDE_SELECTORS
// The selectors that measure every line deposit and extract bits (pdep, pext), which some
// processors that have the instructions run a hundred times slower than the others: AMD's
// before its family 19h.
bool bitDepositIsSlow() {
  unsigned eax, ebx, ecx, edx;
  if (!__get_cpuid(0, &eax, &ebx, &ecx, &edx)) return true;
  const bool amd = ebx == 0x68747541 && edx == 0x69746e65 && ecx == 0x444d4163;    // AuthenticAMD
  const bool hygon = ebx == 0x6f677948 && edx == 0x6e65476e && ecx == 0x656e6975;  // HygonGenuine
  if (!amd && !hygon) return false;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return true;
  const unsigned base = (eax >> 8) & 0xF;
  const unsigned family = base + (base == 0xF ? (eax >> 20) & 0xFF : 0);
  return family < 0x19;
}
#endif

bool selectRange(Selector selector, const SelectionRange& range, WordList& words) {
  switch (selector) {
    case Selector::avx512: return selectAvx512(range, words);
    case Selector::avx2: return selectAvx2(range, words);
    case Selector::sse2: return selectSse2(range, words);
    case Selector::plain: break;
  }
  return selectPlain(range, words);
}

// The most words a range can give: a word of n units has n bytes or more and a line feed
// before it; for n = 0 every piece may be empty.
std::size_t mostWords(std::size_t bytes, std::uint64_t n) {
  return (n == 0 ? bytes : static_cast<std::size_t>(bytes / (n + 1))) + 1;
}

}  // namespace

bool selectPlain(const SelectionRange& range, WordList& words) {
  std::size_t start = range.begin;
  while (true) {
    const void* feed = start < range.end ? std::memchr(range.data + start, '\n', range.end - start) : nullptr;
    if (!feed) {
      return !range.endsData ||
             selectPiece(range.data, start, range.end, range.n, !hasHighByte(range.data + start, range.end - start), words);
    }
    const std::size_t end = static_cast<std::size_t>(static_cast<const std::uint8_t*>(feed) - range.data);
    if (!selectPiece(range.data, start, end, range.n, !hasHighByte(range.data + start, end - start), words)) return false;
    start = end + 1;
  }
}

bool selectSse2(const SelectionRange& range, WordList& words) {
#if defined(__SSE2__)
  const std::uint8_t* data = range.data;
  const std::size_t size = range.end;
  std::size_t start = range.begin;
  std::size_t at = start;

#if defined(__SIZEOF_INT128__)
  if (range.n >= 1 && range.n <= 63) {
    // Sixty-four bytes at a time, without visiting every line: an ASCII line of n bytes is a
    // line feed whose line feed before lies n + 1 bytes back with none between, which the
    // masks of two blocks show for all the block's line feeds at once. Only the lines that
    // hold a byte above 0x7F (the first line feed after such a byte ends one) are measured
    // one by one.
    using Pair = unsigned __int128;  // the masks of the previous block and of this one
    const unsigned length = static_cast<unsigned>(range.n);
    std::uint64_t previousFeeds = 1ull << 63;  // the line feed just before the first block
    std::size_t lastFeed = at - 1;
    bool pendingHigh = false;  // the line running into this block holds a byte above 0x7F
    for (; at + 64 <= size; at += 64) {
      std::uint64_t feeds, high;
      blockMasks(data + at, feeds, high);
      const std::uint64_t nonAsciiEnds = endsOfMarkedLines(high, feeds, pendingHigh);
      const Pair window = (static_cast<Pair>(feeds) << 64) | previousFeeds;
      Pair run = window;  // bit j: a line feed among the `length` positions up to j
      unsigned covered = 1;
      while (covered * 2 <= length) {
        run |= run << covered;
        covered *= 2;
      }
      if (covered < length) run |= run << (length - covered);
      const Pair fits = window & (window << (length + 1)) & ~(run << 1);
      const std::uint64_t asciiEnds = static_cast<std::uint64_t>(fits >> 64) & ~nonAsciiEnds;
      for (std::uint64_t ends = asciiEnds | nonAsciiEnds; ends;) {
        const std::uint64_t bit = ends & (~ends + 1);
        ends ^= bit;
        const std::size_t end = at + static_cast<unsigned>(__builtin_ctzll(bit));
        if (asciiEnds & bit) {
          if (!words.append(end - length, length, false)) return false;
        } else {
          const std::uint64_t before = feeds & (bit - 1);
          const std::size_t lineStart = (before ? at + 63 - static_cast<unsigned>(__builtin_clzll(before)) : lastFeed) + 1;
          if (!selectPiece(data, lineStart, end, range.n, false, words)) return false;
        }
      }
      if (feeds) lastFeed = at + 63 - static_cast<unsigned>(__builtin_clzll(feeds));
      previousFeeds = feeds;
    }
    start = lastFeed + 1;
  } else
#endif
  {
    // Sixty-four bytes at a time, visiting every line feed: the line before one is ASCII when
    // no high byte lies after its start.
    std::size_t lastHigh = SIZE_MAX;  // position of the last byte above 0x7F seen, if any
    for (; at + 64 <= size; at += 64) {
      std::uint64_t feeds, high;
      blockMasks(data + at, feeds, high);
      while (feeds) {
        const unsigned offset = static_cast<unsigned>(__builtin_ctzll(feeds));
        feeds &= feeds - 1;
        const std::size_t end = at + offset;
        const std::uint64_t highBefore = high & ((1ull << offset) - 1);
        const std::size_t lastHighBefore = highBefore ? at + 63 - static_cast<unsigned>(__builtin_clzll(highBefore)) : lastHigh;
        const bool ascii = lastHighBefore == SIZE_MAX || lastHighBefore < start;
        if (!selectPiece(data, start, end, range.n, ascii, words)) return false;
        start = end + 1;
      }
      if (high) lastHigh = at + 63 - static_cast<unsigned>(__builtin_clzll(high));
    }
  }
  // The lines that run past the last whole block, one by one.
  return selectPlain({data, start, range.end, range.endsData, range.n}, words);
#else
  return selectPlain(range, words);
#endif
}

namespace {

bool processorRuns(Selector selector) {
  switch (selector) {
    case Selector::plain: return true;
    case Selector::sse2:
#if defined(__SSE2__)
      return true;
#else
      return false;
#endif
    case Selector::avx2:
    case Selector::avx512:
#if NLETTER_WIDE_SELECTORS
      __builtin_cpu_init();
      if (!__builtin_cpu_supports("bmi2") || !__builtin_cpu_supports("popcnt") || bitDepositIsSlow()) return false;
      if (selector == Selector::avx2) return __builtin_cpu_supports("avx2");
      return __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi2");
#else
      return false;
#endif
  }
  return false;
}

}  // namespace

bool selectorRuns(Selector selector) {
  // Asked once: under a hypervisor each question to the processor costs a trip out of it.
  static const bool runs[] = {processorRuns(Selector::plain), processorRuns(Selector::sse2),
                              processorRuns(Selector::avx2), processorRuns(Selector::avx512)};
  const auto index = static_cast<std::size_t>(selector);
  return index < std::size(runs) && runs[index];
}

SelectionPlan plannedSelection(const ByteText& dictionary) {
  SelectionPlan plan;
  for (const Selector selector : kEverySelector) {
    if (selectorRuns(selector)) plan.selector = selector;  // the list runs from slow to fast
  }
  if (dictionary.size() >= kSplitFrom && twoThreadsPay()) plan.splitFrom = dictionary.size() / 2;
  return plan;
}

WordList selectWords(const ByteText& dictionary, std::int32_t n) {
  return selectWords(dictionary, n, plannedSelection(dictionary));
}

WordList selectWords(const ByteText& dictionary, std::int32_t n, const SelectionPlan& plan) {
  WordList words(dictionary, plan.wideRecords);
  if (n < 0) return words;  // no piece decodes to a negative length
  const std::uint8_t* data = dictionary.data();
  const std::size_t size = dictionary.size();
  const void* first = size ? std::memchr(data, '\n', size) : nullptr;
  if (!first) return words;  // the first line is never examined
  const Selector selector = selectorRuns(plan.selector) ? plan.selector : Selector::plain;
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
    WordList tail(dictionary, plan.wideRecords);
    if (words.reserveUpTo(mostWords(size - begin, length)) && tail.reserveUpTo(mostWords(size - middle, length))) {
      bool headComplete = true, tailComplete = true;
      runSideBySide([&] { headComplete = selectRange(selector, {data, begin, middle, false, length}, words); },
                    [&] { tailComplete = selectRange(selector, {data, middle, size, true, length}, tail); });
      complete = headComplete && tailComplete && words.appendAll(tail);
      selected = true;
    }
  }
  if (!selected) {
    if (size - begin >= kReserveFrom && words.count() == 0) words.reserveUpTo(mostWords(size - begin, length));
    complete = selectRange(selector, {data, begin, size, true, length}, words);
  }
  // A word that found no room makes the whole selection fail: the words found before it are
  // not the words of this length, and must not be counted or written as if they were. It is
  // recorded here, on the calling thread.
  if (!complete) {
    recordError(kErrorOutOfMemory);
    return WordList(dictionary, plan.wideRecords);
  }
  return words;
}
