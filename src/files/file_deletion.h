// Removes an earlier output before a new one is written: every ordinary file that a path
// pattern matches, with the system's wildcards. Hidden, system and folder entries are left.
#pragma once

#include "text/text.h"

// The longest pattern accepted, in UTF-16 units.
inline constexpr std::size_t kLongestPattern = 256;

// Deletes the matches. Errors: 53 when nothing matches (or the folder cannot be searched) and
// for a pattern longer than 256 units, which is not cut (a cut pattern can match other files);
// the translated system error of the first deletion that fails, after which no later match
// is tried. An empty pattern does nothing.
void deleteMatchingFiles(const WideText& pattern);

// The same, sparing the file that `spare` names (whatever name the search finds it by): the
// earlier files of a new file's pattern go once the new one is in place. That nothing but the
// spared file matches is no failure.
void deleteMatchingFilesSparing(const WideText& pattern, const WideText& spare);
