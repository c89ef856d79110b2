// The selected words of one run, in dictionary order until the shuffle reorders them.
//
// A word is kept as a small record pointing at its bytes in the dictionary, which the list
// reads from and never copies: the dictionary must outlive the list. What a word is, as text,
// is the UTF-8 decoding of those bytes; every observable result (count, order, output bytes)
// is the same as if the decoded words themselves were held.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/text.h"

// A record is one 64-bit cell, whatever the dictionary's size: the word's offset in the
// dictionary in the low 48 bits (more than any dictionary held in memory needs), its length in
// bytes in the next 15, and in the top bit whether its bytes are ill-formed UTF-8 and are
// written repaired. A word is a whole line, so a length that does not fit in 15 bits need not
// be kept: the field then holds all ones, and the length is found again from the text, up to
// the line feed after the word or the end of the dictionary. Eight bytes a word halve what the
// shuffle moves and what a long list takes, against records of two cells.
struct WordCells {
  static constexpr unsigned kLengthShift = 48;
  static constexpr std::uint64_t kOffsetMask = (std::uint64_t{1} << kLengthShift) - 1;
  static constexpr std::uint64_t kLengthUnknown = 0x7FFF;  // the length did not fit
  static constexpr std::uint64_t kIllFormed = std::uint64_t{1} << 63;

  static std::uint64_t make(std::size_t offset, std::size_t length, bool illFormed) {
    const std::uint64_t field = length < kLengthUnknown ? length : kLengthUnknown;
    return offset | (field << kLengthShift) | (illFormed ? kIllFormed : 0);
  }
  static std::size_t offset(std::uint64_t cell) { return static_cast<std::size_t>(cell & kOffsetMask); }
  static bool illFormed(std::uint64_t cell) { return (cell & kIllFormed) != 0; }
  // The word's length in bytes, found again in the dictionary when the record could not hold it.
  static std::size_t length(std::uint64_t cell, const ByteText& dictionary) {
    const auto field = static_cast<std::size_t>((cell & ~kIllFormed) >> kLengthShift);
    return field != kLengthUnknown ? field : lineLength(dictionary, offset(cell));
  }
  // The bytes from `offset` up to the next line feed or the end of the dictionary.
  static std::size_t lineLength(const ByteText& dictionary, std::size_t offset);
};

class WordSink;

class WordList {
 public:
  explicit WordList(const ByteText& dictionary);
  WordList(const ByteText&&) = delete;  // the list would outlive its words
  WordList(WordList&& other) noexcept;
  WordList& operator=(WordList&& other) noexcept;
  WordList(const WordList&) = delete;
  WordList& operator=(const WordList&) = delete;
  ~WordList();

  std::size_t count() const { return count_; }
  // The records, one cell a word, for loops that run over many of them.
  const std::uint64_t* cells() const { return cells_; }
  std::uint64_t* cells() { return cells_; }
  const ByteText& dictionary() const { return *dictionary_; }

  // Takes address space for up to `most` words in one go, so that the list then grows where
  // it lies and appends never copy nor allocate. For an empty list only; false when refused
  // (the list then grows by copying into larger blocks).
  bool reserveUpTo(std::size_t most);
  // Moves every word of `tail`, a list of the same dictionary, after this list's words and
  // leaves `tail` empty. False when there is no room: the tail's words are then left out.
  bool appendAll(WordList& tail);

 private:
  friend class WordSink;  // the kernels fill the list through it

  bool grow(std::size_t wanted);
  void release();

  const ByteText* dictionary_;
  std::uint64_t* cells_ = nullptr;
  std::size_t count_ = 0;
  std::size_t capacity_ = 0;  // words that fit in the usable storage
  std::size_t reserved_ = 0;  // bytes of reserved address space, 0 for an ordinary block
};

// A list as the selection kernels fill it: words appended one at a time, or written straight
// into the cells after the last word and counted afterwards. Nothing here records an error,
// so that a list may be filled on any thread.
class WordSink {
 public:
  explicit WordSink(WordList& list) : list_(list) {}

  // Appends the word at those bytes of the dictionary, saying whether they are ill-formed
  // UTF-8. When the list cannot grow, the word is not added and false comes back.
  bool append(std::size_t offset, std::size_t length, bool illFormed) {
    WordList& l = list_;
    if (l.count_ == l.capacity_ && !l.grow(l.count_ + 1)) return false;
    l.cells_[l.count_++] = WordCells::make(offset, length, illFormed);
    return true;
  }

  // For loops that write many words straight into the cells: makes room for `more` words
  // after the last where that needs no copying (false otherwise: append() then grows the
  // list). The words are written from cellsEnd() on, room() at most, and counted with added().
  bool makeRoom(std::size_t more) {
    WordList& l = list_;
    return l.capacity_ - l.count_ >= more || (l.reserved_ && l.grow(l.count_ + more));
  }
  std::size_t room() const { return list_.capacity_ - list_.count_; }
  std::uint64_t* cellsEnd() { return list_.cells_ + list_.count_; }
  void added(std::size_t words) { list_.count_ += words; }

 private:
  WordList& list_;
};
