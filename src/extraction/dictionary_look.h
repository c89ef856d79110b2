// Whether a dictionary looks like one whose lines give wrong words while the rules of the
// selection hold: line ends of CR LF (the CR is part of the word, a letter more), bytes that
// are not UTF-8 (Latin-1 and the code pages: each such letter becomes U+FFFD), or UTF-16 text
// (read as UTF-8, its lines are nothing like its words). The user is told before answering
// Yes; the words, their count and the list stay as the rules make them.
#pragma once

#include "extraction/selection/word_list.h"
#include "text/text.h"

// Whether the words found end in a CR: none of them, some, or all that were looked at.
enum class CrLineEnds { none, some, every };

struct DictionaryLook {
  bool utf16 = false;    // a UTF-16 byte-order mark, or zero bytes in every other place
  bool notUtf8 = false;  // a word found holds bytes that are not UTF-8, each read as U+FFFD
  CrLineEnds crLineEnds = CrLineEnds::none;

  bool looksRight() const { return !utf16 && !notUtf8 && crLineEnds == CrLineEnds::none; }
};

// Judged from what a run has at hand, and cheaply, so that a right dictionary costs next to
// nothing: one pass over the records of the words found (and the bytes of those the selection
// found ill-formed), the last byte of the words found, up to 1024 of them spread evenly over
// the list, and the first 4 KiB of the dictionary. When no word was found, the line ends are
// those of the line after the header (of the header, in a dictionary of one line alone). The
// dictionary is the list's own.
DictionaryLook judgeDictionary(const WordList& words);
