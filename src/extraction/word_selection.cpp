#include "extraction/word_selection.h"

#include <cstring>

#include "base/utf8.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Appends the piece [start, end) when it decodes to exactly n units. A unit takes one to three
// bytes and a surrogate pair four, so most pieces are ruled out by their byte length alone; a
// piece without a byte above 0x7F is its own length; only the rest is decoded. Whether a
// selected word is well-formed is noted now, while its bytes are in the cache: after the
// shuffle they are visited in random order.
struct Selector {
  const std::uint8_t* data;
  std::uint64_t n;
  WordList& words;

  void operator()(std::size_t start, std::size_t end, bool ascii) const {
    const std::uint64_t bytes = end - start;
    // Most lines are ASCII, and for them one comparison decides; the branch is then taken
    // rarely enough to be predicted.
    if (ascii) {
      if (bytes == n) words.append(start, end - start, false);
      return;
    }
    if (bytes - n > 2 * n) return;  // fewer than n or more than 3n bytes
    bool wellFormed;
    if (utf8::decodedLength(data + start, end - start, &wellFormed) == n) words.append(start, end - start, !wellFormed);
  }
};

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

}  // namespace

WordList selectWords(const ByteText& dictionary, std::int32_t n) {
  WordList words(dictionary);
  if (n < 0) return words;  // no piece decodes to a negative length
  const std::uint8_t* data = dictionary.data();
  const std::size_t size = dictionary.size();
  const void* first = size ? std::memchr(data, '\n', size) : nullptr;
  if (!first) return words;  // the first line is never examined
  const Selector select{data, static_cast<std::uint64_t>(n), words};
  std::size_t start = static_cast<std::size_t>(static_cast<const std::uint8_t*>(first) - data) + 1;
  std::size_t at = start;

#if defined(__SSE2__) && defined(__SIZEOF_INT128__)
  if (n >= 1 && n <= 63) {
    // Sixty-four bytes at a time, without visiting every line: an ASCII line of n bytes is a
    // line feed whose line feed before lies n + 1 bytes back with none between, which the
    // masks of two blocks show for all the block's line feeds at once. Only the lines that
    // hold a byte above 0x7F (the first line feed after such a byte ends one) are measured
    // one by one.
    using Pair = unsigned __int128;  // the masks of the previous block and of this one
    const unsigned length = static_cast<unsigned>(n);
    std::uint64_t previousFeeds = 1ull << 63;  // the line feed just before the first block
    std::size_t lastFeed = at - 1;
    bool pendingHigh = false;  // the line running into this block holds a byte above 0x7F
    for (; at + 64 <= size; at += 64) {
      std::uint64_t feeds, high;
      blockMasks(data + at, feeds, high);
      std::uint64_t nonAsciiEnds = 0;
      if (pendingHigh && feeds) {
        nonAsciiEnds |= feeds & (~feeds + 1);
        pendingHigh = false;
      }
      for (std::uint64_t rest = high; rest;) {
        const std::uint64_t after = feeds & (~0ull << __builtin_ctzll(rest));
        if (!after) {
          pendingHigh = true;
          break;
        }
        const std::uint64_t end = after & (~after + 1);
        nonAsciiEnds |= end;
        rest &= ~((end << 1) - 1);  // the other high bytes of that line
      }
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
          words.append(end - length, length, false);
        } else {
          const std::uint64_t before = feeds & (bit - 1);
          select((before ? at + 63 - static_cast<unsigned>(__builtin_clzll(before)) : lastFeed) + 1, end, false);
        }
      }
      if (feeds) lastFeed = at + 63 - static_cast<unsigned>(__builtin_clzll(feeds));
      previousFeeds = feeds;
    }
    start = lastFeed + 1;
  } else
#endif
#if defined(__SSE2__)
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
        select(start, end, ascii);
        start = end + 1;
      }
      if (high) lastHigh = at + 63 - static_cast<unsigned>(__builtin_clzll(high));
    }
  }
#endif

  while (true) {
    const void* feed = at < size ? std::memchr(data + at, '\n', size - at) : nullptr;
    const std::size_t end = feed ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(feed) - data) : size;
    select(start, end, !hasHighByte(data + start, end - start));
    if (!feed) break;
    start = at = end + 1;
  }
  return words;
}
