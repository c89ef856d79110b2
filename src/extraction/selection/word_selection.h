// The rule at the heart of nletter: every line after the first whose UTF-8 decoding is
// exactly n UTF-16 code units long, in file order.
#pragma once

#include <cstdint>

#include "extraction/selection/word_list.h"
#include "text/text.h"

// Lines are the pieces between line-feed bytes; a carriage return is content. The first line
// is never examined; the piece after the last line feed, in data that does not end with one,
// is examined like every other. The first word that finds no room ends the scan: 7 is recorded
// once and the list comes back empty.
WordList selectWords(const ByteText& dictionary, std::int32_t n);
WordList selectWords(const ByteText&& dictionary, std::int32_t n) = delete;
