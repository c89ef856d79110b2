// The rule at the heart of nletter: every line after the first whose UTF-8 decoding is
// exactly n UTF-16 code units long, in file order.
#pragma once

#include <cstddef>
#include <cstdint>

#include "extraction/word_list.h"
#include "text/text.h"

// Lines are the pieces between line-feed bytes; a carriage return is content. The first line
// is never examined; the piece after the last line feed, in data that does not end with one,
// is examined like every other. The first word that finds no room ends the scan: 7 is recorded
// once and the list comes back empty.
WordList selectWords(const ByteText& dictionary, std::int32_t n);
WordList selectWords(const ByteText&& dictionary, std::int32_t n) = delete;

// The ways of making the same selection. Each gives exactly the words of the rule; they
// differ in speed only, and the tests hold every one of them to the plain rule.
enum class Selector {
  plain,   // line by line, each line measured on its own
  sse2,    // 64 bytes at a time; ASCII lines of the length found from the line-feed masks
  avx2,    // 64 bytes at a time; every line measured in UTF-16 units from its lead bytes
  avx512,  // the same with 512-bit registers, the words' records made eight at a time
};
inline constexpr Selector kEverySelector[] = {Selector::plain, Selector::sse2, Selector::avx2, Selector::avx512};

// Whether this build and this processor can run the selector (and run it fast).
bool selectorRuns(Selector selector);

struct SelectionPlan {
  Selector selector = Selector::plain;
  // 0: one part, on the calling thread. Otherwise the lines are cut in two parts at the first
  // line feed at or after this byte, and the second part is selected on a second thread.
  std::size_t splitFrom = 0;
  // Records of two cells, as for a dictionary of 2 GiB or more, whatever its size.
  bool wideRecords = false;
};

// The fastest plan for this machine and this dictionary.
SelectionPlan plannedSelection(const ByteText& dictionary);

// The selection made by the given plan.
WordList selectWords(const ByteText& dictionary, std::int32_t n, const SelectionPlan& plan);
WordList selectWords(const ByteText&& dictionary, std::int32_t n, const SelectionPlan& plan) = delete;
