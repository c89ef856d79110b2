// From the selected words to the output file: the fixed shuffle, the joined text, and the
// file's name and place.
#pragma once

#include <cstddef>
#include <cstdint>

#include "extraction/selection/word_list.h"
#include "text/text.h"

// Reorders the list in place: for each index i in increasing order, exchanges the words at i
// and randomInRange(count - 1, 0). Exactly one draw per word; an empty list draws nothing.
void shuffleWords(WordList& words);

// The words in list order, a line feed between them and none after the last, as UTF-8 (each
// ill-formed word repaired), made in one measured buffer straight from the dictionary's bytes.
// Out of memory records 7 and gives the empty text.
// In as many parts at once as pay (tuning::kGatherPartWords, processorCount()).
ByteText encodeJoinedWords(const WordList& words);
// The same text made in that many parts (tests and benchmarks choose; 1 to kMostParts, and
// never more than the words).
ByteText encodeJoinedWordsInParts(const WordList& words, std::size_t parts);

// The last 3 bytes, in the ANSI code page, of the dictionary path before its last full stop;
// a path without any full stop gives the last 3 bytes of the whole path. Only what follows the
// last folder separator counts: C:\x\ab.txt gives "ab", C:\x\.txt the empty tag.
ByteText dictionaryTag(const WideText& dictionaryPath);

// Whether the tag can be part of a file name on every system: it holds none of the characters
// no Windows file name may hold, < > : " / \ | ? * and the control characters. Narrowing to the
// code page can make them of a name's letters (in code page 1252 U+2329 becomes '<'; in a
// double-byte code page the tag can begin with a trail byte that is '\').
bool tagFitsFileName(const ByteText& tag);

// The program folder, then the decimal text of n, "_letter_words", the tag and ".txt".
WideText outputPath(std::int32_t n, const ByteText& tag);
