#include "extraction/word_selection.h"

#include <cstring>

#include "text/utf8.h"

namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// Whether a piece of `bytes` bytes decodes to exactly n UTF-16 units. A unit takes one to
// three bytes and a surrogate pair four, so most pieces are ruled out by their byte length
// alone; ASCII pieces are their own length; only the rest is decoded.
inline bool hasLength(const std::uint8_t* piece, std::size_t bytes, std::uint64_t n) {
  if (bytes < n || bytes > 3 * n) return false;
  std::size_t i = 0;
  for (; i + 8 <= bytes; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, piece + i, 8);
    if (word & kHighBits) break;
  }
  while (i < bytes && piece[i] < 0x80) ++i;
  if (i == bytes) return bytes == n;
  return i + utf8::decodedLength(piece + i, bytes - i) == n;
}

}  // namespace

WordList selectWords(const ByteText& dictionary, std::int32_t n) {
  WordList words(dictionary);
  if (n < 0) return words;  // no piece decodes to a negative length
  const std::uint8_t* data = dictionary.data();
  const std::size_t size = dictionary.size();
  const void* first = size ? std::memchr(data, '\n', size) : nullptr;
  if (!first) return words;  // the first line is never examined
  std::size_t start = static_cast<std::size_t>(static_cast<const std::uint8_t*>(first) - data) + 1;
  const std::uint64_t wanted = static_cast<std::uint64_t>(n);
  while (start <= size) {
    const void* feed = std::memchr(data + start, '\n', size - start);
    const std::size_t end =
        feed ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(feed) - data) : size;
    if (hasLength(data + start, end - start, wanted)) words.append(start, end - start);
    if (!feed) break;
    start = end + 1;
  }
  return words;
}
