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

// A record is one 64-bit cell while the dictionary is under 2 GiB (offset and length 31 bits
// each), two cells otherwise; the top bit of the first cell says that the word's bytes are
// ill-formed UTF-8 and are written repaired. Eight bytes a word halve what the shuffle moves
// and what a long list takes.
struct WordCells {
  static constexpr std::uint64_t kIllFormed = std::uint64_t{1} << 63;
  static constexpr std::uint64_t kLowHalf = 0xFFFFFFFFu;

  static std::size_t compactOffset(std::uint64_t cell) { return static_cast<std::size_t>(cell & kLowHalf); }
  static std::size_t compactLength(std::uint64_t cell) { return static_cast<std::size_t>((cell & ~kIllFormed) >> 32); }
  static std::uint64_t compact(std::size_t offset, std::size_t length, bool illFormed) {
    return offset | (std::uint64_t{length} << 32) | (illFormed ? kIllFormed : 0);
  }
};

class WordList {
 public:
  explicit WordList(const ByteText& dictionary);
  // A list of two-cell records whatever the dictionary's size (`wide`), for tests.
  WordList(const ByteText& dictionary, bool wide);
  WordList(const ByteText&&) = delete;  // the list would outlive its words
  WordList(WordList&& other) noexcept;
  WordList& operator=(WordList&& other) noexcept;
  WordList(const WordList&) = delete;
  WordList& operator=(const WordList&) = delete;
  ~WordList();

  std::size_t count() const { return count_; }
  // The word at a zero-based index, decoded.
  WideText element(std::size_t index) const;
  std::size_t elementOffset(std::size_t index) const {
    return compact_ ? WordCells::compactOffset(cells_[index]) : static_cast<std::size_t>(cells_[2 * index] & ~WordCells::kIllFormed);
  }
  std::size_t elementLength(std::size_t index) const {
    return compact_ ? WordCells::compactLength(cells_[index]) : static_cast<std::size_t>(cells_[2 * index + 1]);
  }
  bool isIllFormed(std::size_t index) const { return (cells_[compact_ ? index : 2 * index] & WordCells::kIllFormed) != 0; }
  // Its bytes in the dictionary.
  std::basic_string_view<std::uint8_t> elementBytes(std::size_t index) const {
    return {dictionary_->data() + elementOffset(index), elementLength(index)};
  }
  void exchange(std::size_t i, std::size_t j) {
    if (compact_) {
      const std::uint64_t held = cells_[i];
      cells_[i] = cells_[j];
      cells_[j] = held;
    } else {
      for (std::size_t k = 0; k < 2; ++k) {
        const std::uint64_t held = cells_[2 * i + k];
        cells_[2 * i + k] = cells_[2 * j + k];
        cells_[2 * j + k] = held;
      }
    }
  }

  // Appends the word at those bytes of the dictionary, saying whether they are ill-formed
  // UTF-8. When the list cannot grow, the word is not added and false comes back; nothing is
  // recorded, so that a list may be filled on any thread.
  bool append(std::size_t offset, std::size_t length, bool illFormed) {
    if (count_ == capacity_ && !grow(count_ + 1)) return false;
    if (compact_) {
      cells_[count_] = WordCells::compact(offset, length, illFormed);
    } else {
      cells_[2 * count_] = offset | (illFormed ? WordCells::kIllFormed : 0);
      cells_[2 * count_ + 1] = length;
    }
    ++count_;
    return true;
  }
  // For loops that write many words straight into the cells: makes room for `more` words
  // after the last where that needs no copying (false otherwise: append() then grows the
  // list). The words are written from cellsEnd() on, room() at most, and counted with added().
  bool makeRoom(std::size_t more) { return capacity_ - count_ >= more || (reserved_ && grow(count_ + more)); }
  std::size_t room() const { return capacity_ - count_; }
  std::uint64_t* cellsEnd() { return cells_ + count_ * cellsPerWord(); }
  void added(std::size_t words) { count_ += words; }
  // Takes address space for up to `most` words in one go, so that the list then grows where
  // it lies and appends never copy nor allocate. For an empty list only; false when refused
  // (the list then grows by copying into larger blocks).
  bool reserveUpTo(std::size_t most);
  // Moves every word of `tail`, a list of the same dictionary, after this list's words and
  // leaves `tail` empty. False when there is no room: the tail's words are then left out.
  bool appendAll(WordList& tail);

  // The records, for loops that run over many of them: one cell a word when compact, else two.
  bool compact() const { return compact_; }
  const std::uint64_t* cells() const { return cells_; }
  std::uint64_t* cells() { return cells_; }
  const ByteText& dictionary() const { return *dictionary_; }

 private:
  bool grow(std::size_t wanted);
  void release();
  std::size_t cellsPerWord() const { return compact_ ? 1 : 2; }

  const ByteText* dictionary_;
  bool compact_;
  std::uint64_t* cells_ = nullptr;
  std::size_t count_ = 0;
  std::size_t capacity_ = 0;  // words that fit in the usable storage
  std::size_t reserved_ = 0;  // bytes of reserved address space, 0 for an ordinary block
};
