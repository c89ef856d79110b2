// For tests and fuzz targets: the output text made the plain way, word by word through
// UTF-16, which the output the program gathers (encodeJoinedWords) is held to.
#pragma once

#include <cstring>

#include "base/utf8.h"
#include "extraction/selection/word_list.h"
#include "extraction/selection/word_list_testing.h"
#include "runtime/runtime_errors.h"
#include "text/text.h"

// The words in list order with the separator between them, none before the first or after
// the last. Out of memory records 7 and gives the empty text.
inline WideText joinTexts(const WordList& words, const WideText& separator) {
  const std::size_t count = words.count();
  if (count == 0) return {};
  std::size_t total = separator.size() * (count - 1);
  for (std::size_t i = 0; i < count; ++i) {
    const auto bytes = elementBytes(words, i);
    total += utf8::decodedLength(bytes.data(), bytes.size());
  }
  bool ok;
  WideText joined = WideText::uninitialized(total, &ok);
  if (!ok) {
    recordError(kErrorOutOfMemory);
    return {};
  }
  char16_t* out = joined.data();
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) {
      std::memcpy(out, separator.data(), separator.size() * sizeof(char16_t));
      out += separator.size();
    }
    const auto bytes = elementBytes(words, i);
    out += utf8::decode(bytes.data(), bytes.size(), out);
  }
  return joined;
}
