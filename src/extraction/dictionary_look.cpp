#include "extraction/dictionary_look.h"

#include <cstring>

#include "base/utf8.h"

namespace {

// The bytes looked at for UTF-16: enough lines of any list to show its pattern, and a cost
// that does not grow with the dictionary.
constexpr std::size_t kJudgedPrefix = 4096;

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
  std::size_t endingInCr = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint64_t cell = cells[i];
    const std::size_t offset = WordCells::offset(cell);
    const std::size_t length = WordCells::length(cell, dictionary);
    endingInCr += length > 0 && data[offset + length - 1] == '\r';
    // The selection marks the words it found ill-formed; the verdict is their bytes', so that
    // only bytes that are not UTF-8 count. A U+FFFD written in the file as EF BF BD is a letter
    // of the dictionary's, not one that decoding made.
    if (WordCells::illFormed(cell) && !look.notUtf8) look.notUtf8 = !utf8::isWellFormed(data + offset, length);
  }
  if (count > 0) {
    look.crLineEnds = endingInCr == 0 ? CrLineEnds::none : endingInCr == count ? CrLineEnds::every : CrLineEnds::some;
  } else if (const void* feed = size ? std::memchr(data, '\n', size) : nullptr) {
    // Nothing found, perhaps for the very CR: the first line, which is never a word, says how
    // the lines end.
    const std::size_t end = static_cast<std::size_t>(static_cast<const std::uint8_t*>(feed) - data);
    if (end > 0 && data[end - 1] == '\r') look.crLineEnds = CrLineEnds::every;
  }
  return look;
}
