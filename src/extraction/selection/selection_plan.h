// How a selection is made on this machine: which kernel, and whether in two parts at once.
// Every plan gives exactly the words of the rule; plans differ in speed only.
#pragma once

#include <cstddef>

#include "text/text.h"

class WordList;
struct SelectionRange;

// The kernels, from the slowest to the fastest.
enum class Selector {
  plain,   // line by line, each line measured on its own
  sse2,    // 64 bytes at a time; ASCII lines of the length found from the line-feed masks
  avx2,    // 64 bytes at a time; every line measured in UTF-16 units from its lead bytes
  avx512,  // the same with 512-bit registers, the words' records made eight at a time
};
inline constexpr Selector kEverySelector[] = {Selector::plain, Selector::sse2, Selector::avx2, Selector::avx512};

// Its name, as the tests and the fuzz target report it.
const char* selectorName(Selector selector);

// Whether this build and this processor can run the selector (and run it fast).
bool selectorRuns(Selector selector);

struct SelectionPlan {
  Selector selector = Selector::plain;
  // 0: one part, on the calling thread. Otherwise the lines are cut in two parts at the first
  // line feed at or after this byte, and the second part is selected on a second thread.
  std::size_t splitFrom = 0;
};

// The fastest plan for this machine and this dictionary.
SelectionPlan plannedSelection(const ByteText& dictionary);

// The words of the range by the selector's kernel (one the processor lacks must not be asked).
bool selectRange(Selector selector, const SelectionRange& range, WordList& words);
