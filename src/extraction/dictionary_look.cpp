#include "extraction/dictionary_look.h"

#include <cstring>

#include "base/utf8.h"

namespace {

// The bytes looked at for UTF-16: enough lines of any list to show its pattern, and a cost
// that does not grow with the dictionary.
constexpr std::size_t kJudgedPrefix = 4096;
// The words whose last byte is looked at for a CR: a few hundred microseconds at the most,
// whatever the list (each is a fetch from memory of its own).
constexpr std::size_t kLineEndSamples = 1024;

bool looksLikeUtf16(const std::uint8_t* data, std::size_t size) {
  if (size >= 2 && ((data[0] == 0xFF && data[1] == 0xFE) || (data[0] == 0xFE && data[1] == 0xFF))) return true;
  // Without a mark: text of the first 256 code points in UTF-16 has a zero byte in every other
  // place, the high byte of each unit, and UTF-8 text holds no zero byte at all. Two units at
  // the least, and something in the other places, so that a few zero bytes are no UTF-16.
  const std::size_t units = (size < kJudgedPrefix ? size : kJudgedPrefix) / 2;
  if (units < 2) return false;
  bool zeroEven = true, zeroOdd = true, anyEven = false, anyOdd = false;
  for (std::size_t i = 0; i < units; ++i) {
    const bool even = data[2 * i] != 0, odd = data[2 * i + 1] != 0;
    zeroEven = zeroEven && !even;
    zeroOdd = zeroOdd && !odd;
    anyEven = anyEven || even;
    anyOdd = anyOdd || odd;
  }
  return (zeroOdd && anyEven) || (zeroEven && anyOdd);
}

}  // namespace

DictionaryLook judgeDictionary(const WordList& words) {
  DictionaryLook look;
  const ByteText& dictionary = words.dictionary();
  const std::uint8_t* data = dictionary.data();
  const std::size_t size = dictionary.size();
  look.utf16 = looksLikeUtf16(data, size);

  const std::uint64_t* cells = words.cells();
  const std::size_t count = words.count();
  // The selection marks the words it found ill-formed: the records alone, read in one pass,
  // say whether any is. The verdict is the bytes' own, so that only bytes that are not UTF-8
  // count: a U+FFFD written in the file as EF BF BD is a letter of the dictionary's, not one
  // that decoding made.
  std::uint64_t marks = 0;
  for (std::size_t i = 0; i < count; ++i) marks |= cells[i];
  for (std::size_t i = 0; (marks & WordCells::kIllFormed) && i < count && !look.notUtf8; ++i) {
    if (WordCells::illFormed(cells[i])) {
      look.notUtf8 = !utf8::isWellFormed(data + WordCells::offset(cells[i]), WordCells::length(cells[i], dictionary));
    }
  }

  if (count > 0) {
    // The last byte of every word would be a read of most of the dictionary once more, as long
    // as the selection: words spread evenly over the list stand for it, and a list of no more
    // than that many is read whole.
    const std::size_t looked = count < kLineEndSamples ? count : kLineEndSamples;
    std::size_t endingInCr = 0;
    for (std::size_t j = 0; j < looked; ++j) {
      // In 64 bits: on a 32-bit system j * count passes the size of size_t past 4 million words.
      const std::size_t index =
          count == looked ? j : static_cast<std::size_t>(std::uint64_t{j} * count / looked);
      const std::uint64_t cell = cells[index];
      const std::size_t length = WordCells::length(cell, dictionary);
      endingInCr += length > 0 && data[WordCells::offset(cell) + length - 1] == '\r';
    }
    look.crLineEnds = endingInCr == 0 ? CrLineEnds::none : endingInCr == looked ? CrLineEnds::every : CrLineEnds::some;
  } else if (const void* feed = size ? std::memchr(data, '\n', size) : nullptr) {
    // Nothing found, perhaps for the very CR: the first word line says how the lines end. The
    // header is another tool's line, often of another line end than the words below it; it
    // speaks only where there is no line after it.
    const std::size_t headerEnd = static_cast<std::size_t>(static_cast<const std::uint8_t*>(feed) - data);
    std::size_t end = headerEnd;
    if (headerEnd + 1 < size) {
      const void* next = std::memchr(data + headerEnd + 1, '\n', size - headerEnd - 1);
      end = next ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(next) - data) : size;
    }
    if (end > 0 && data[end - 1] == '\r') look.crLineEnds = CrLineEnds::every;
  }
  return look;
}
