// For tests and fuzz targets: a list's words one by one, by their records. The program itself
// reads the records in bulk (cells(), dictionary()).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "extraction/selection/word_list.h"
#include "text/text.h"

inline std::size_t elementOffset(const WordList& words, std::size_t index) {
  return WordCells::offset(words.cells()[index]);
}
inline std::size_t elementLength(const WordList& words, std::size_t index) {
  return WordCells::length(words.cells()[index], words.dictionary());
}
inline bool isIllFormed(const WordList& words, std::size_t index) { return WordCells::illFormed(words.cells()[index]); }
// Its bytes in the dictionary.
inline std::basic_string_view<std::uint8_t> elementBytes(const WordList& words, std::size_t index) {
  return {words.dictionary().data() + elementOffset(words, index), elementLength(words, index)};
}
// The word at a zero-based index, decoded.
inline WideText element(const WordList& words, std::size_t index) {
  const auto bytes = elementBytes(words, index);
  return decodeUtf8(ByteText(bytes.data(), bytes.size()));
}
