#include "extraction/word_selection.h"

#include <cstring>

#include "text/utf8.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Whether the piece [start, end) decodes to exactly n units: a unit takes one to three bytes
// and a surrogate pair four, so most pieces are ruled out by their byte length alone; a piece
// without a byte above 0x7F is its own length; only the rest is decoded.
// Appends the piece when it has the length. Whether a selected word is well-formed is noted
// now, while its bytes are in the cache: after the shuffle they are visited in random order.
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

#if defined(__SSE2__)
  // Sixty-four bytes at a time: one mask of the line feeds, one of the bytes above 0x7F. The
  // piece before a line feed is ASCII when no high byte lies after its start.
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
