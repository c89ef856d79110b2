// The kernel for SSE2 (every 64-bit x86 processor has it; 32-bit builds may not): 64 bytes at a time, the lines
// found from the line-feed masks. For lengths up to 63 an ASCII line of the length is found
// from the masks alone; only lines with a byte above 0x7F are measured one by one.
#include "extraction/selection/kernels.h"

namespace {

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

#if defined(__SIZEOF_INT128__)
constexpr bool kFindsAsciiByLength = true;

// Sixty-four bytes at a time, without visiting every line: an ASCII line of n bytes is a line
// feed whose line feed before lies n + 1 bytes back with none between, which the masks of two
// blocks show for all the block's line feeds at once. Only the lines that hold a byte above
// 0x7F (the first line feed after such a byte ends one) are measured one by one. For lengths
// 1 to 63; `rest` comes back as the start of the lines after the last whole block.
bool findByLength(const SelectionRange& range, WordSink& words, std::size_t& rest) {
  const std::uint8_t* data = range.data;
  using Pair = unsigned __int128;  // the masks of the previous block and of this one
  const unsigned length = static_cast<unsigned>(range.n);
  std::uint64_t previousFeeds = 1ull << 63;  // the line feed just before the first block
  std::size_t at = range.begin;
  std::size_t lastFeed = at - 1;
  bool pendingHigh = false;  // the line running into this block holds a byte above 0x7F
  for (; at + 64 <= range.end; at += 64) {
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
  rest = lastFeed + 1;
  return true;
}
#else
constexpr bool kFindsAsciiByLength = false;  // the masks of two blocks need 128-bit numbers
bool findByLength(const SelectionRange&, WordSink&, std::size_t&) { return true; }
#endif

// Sixty-four bytes at a time, visiting every line feed: the line before one is ASCII when no
// high byte lies after its start. `rest` comes back as the start of the lines after the last
// whole block.
bool visitEveryLine(const SelectionRange& range, WordSink& words, std::size_t& rest) {
  const std::uint8_t* data = range.data;
  std::size_t start = range.begin;
  std::size_t lastHigh = SIZE_MAX;  // position of the last byte above 0x7F seen, if any
  for (std::size_t at = start; at + 64 <= range.end; at += 64) {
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
  rest = start;
  return true;
}
#endif

}  // namespace

bool selectSse2(const SelectionRange& range, WordSink& words) {
#if defined(__SSE2__)
  std::size_t rest = range.begin;
  const bool byLength = kFindsAsciiByLength && range.n >= 1 && range.n <= 63;
  if (!(byLength ? findByLength(range, words, rest) : visitEveryLine(range, words, rest))) return false;
  // The lines that run past the last whole block, one by one.
  return selectPlain({range.data, rest, range.end, range.endsData, range.n}, words);
#else
  return selectPlain(range, words);
#endif
}

// Never chosen on a build without SSE2, which reports no such feature.
extern const SelectionKernel kSse2Kernel{"sse2", kFeatureSse2, selectSse2};
