// The selected words of one run, in dictionary order until the shuffle reorders them.
//
// A word is kept as a small record pointing at its bytes in the dictionary, which the list
// reads from and never copies: the dictionary must outlive the list. What a word is, as text,
// is the UTF-8 decoding of those bytes; every observable result (count, order, output bytes)
// is the same as if the decoded words themselves were held.
#pragma once

#include <cstddef>
#include <cstdint>

#include "text/text.h"

struct WordRecord {
  std::uint64_t offset : 63;   // of the word's first byte in the dictionary
  std::uint64_t illFormed : 1;  // the bytes hold ill-formed UTF-8 and are written repaired
  std::size_t length;           // in bytes
};

class WordList {
 public:
  explicit WordList(const ByteText& dictionary) : dictionary_(&dictionary) {}
  WordList(const ByteText&&) = delete;  // the list would outlive its words
  WordList(WordList&& other) noexcept;
  WordList& operator=(WordList&& other) noexcept;
  WordList(const WordList&) = delete;
  WordList& operator=(const WordList&) = delete;
  ~WordList();

  std::size_t count() const { return count_; }
  // The word at a zero-based index, decoded.
  WideText element(std::size_t index) const;
  // Its bytes in the dictionary.
  std::basic_string_view<std::uint8_t> elementBytes(std::size_t index) const {
    return {dictionary_->data() + records_[index].offset, records_[index].length};
  }
  void exchange(std::size_t i, std::size_t j) {
    const WordRecord held = records_[i];
    records_[i] = records_[j];
    records_[j] = held;
  }
  // Appends the word at those bytes of the dictionary, saying whether they are ill-formed
  // UTF-8. The storage grows geometrically; when it cannot grow, error 7 is recorded, the word
  // is not added and false comes back.
  bool append(std::size_t offset, std::size_t length, bool illFormed);
  bool isIllFormed(std::size_t index) const { return records_[index].illFormed; }

  const WordRecord* records() const { return records_; }
  const ByteText& dictionary() const { return *dictionary_; }

 private:
  const ByteText* dictionary_;
  WordRecord* records_ = nullptr;
  std::size_t count_ = 0;
  std::size_t capacity_ = 0;
};
