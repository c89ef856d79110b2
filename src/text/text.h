// The two kinds of text value: ByteText (8-bit units: file bytes, UTF-8, the ANSI code page)
// and WideText (UTF-16 code units). Texts are values: copying copies, operations yield new
// texts. Positions are 1-based, 0 means "no position", and a negative start or length counts
// from the end. Running out of memory is recorded as error 7 and yields the empty text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

template <typename Unit>
class BasicText {
 public:
  BasicText() = default;
  // Copies `count` units; out of memory records 7 and leaves the text empty.
  BasicText(const Unit* units, std::size_t count);
  explicit BasicText(std::basic_string_view<Unit> units) : BasicText(units.data(), units.size()) {}
  BasicText(const BasicText& other) : BasicText(other.units_, other.size_) {}
  BasicText(BasicText&& other) noexcept : units_(other.units_), size_(other.size_) {
    other.units_ = nullptr;
    other.size_ = 0;
  }
  BasicText& operator=(const BasicText& other);
  BasicText& operator=(BasicText&& other) noexcept;
  ~BasicText();

  // A text of `count` units whose contents the caller fills in. Records nothing: an empty
  // text comes back (and *ok is false) when the memory cannot be obtained.
  static BasicText uninitialized(std::size_t count, bool* ok);
  // A copy of `count` units that records nothing: the empty text when there is no memory.
  static BasicText quietCopy(const Unit* units, std::size_t count) {
    bool ok;
    BasicText text = uninitialized(count, &ok);
    for (std::size_t i = 0; ok && i < count; ++i) text.units_[i] = units[i];
    return text;
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const Unit* data() const { return units_; }
  Unit* data() { return units_; }
  Unit operator[](std::size_t index) const { return units_[index]; }
  std::basic_string_view<Unit> view() const { return {units_, size_}; }
  // Shortens the text to its first `count` units, keeping its storage.
  void shorten(std::size_t count) {
    if (count < size_) size_ = count;
  }

  friend bool operator==(const BasicText& a, const BasicText& b) { return a.view() == b.view(); }

 private:
  Unit* units_ = nullptr;
  std::size_t size_ = 0;
};

using ByteText = BasicText<std::uint8_t>;
using WideText = BasicText<char16_t>;

extern template class BasicText<std::uint8_t>;
extern template class BasicText<char16_t>;

// Literals and conversions used by the program's fixed texts and by tests.
ByteText byteText(std::string_view ascii);
WideText wideText(std::u16string_view units);
std::string_view asChars(const ByteText& text);

// Conversions. None of them records an error: whatever goes wrong yields the empty text.
WideText widenAnsi(const ByteText& text);
ByteText narrowAnsi(const WideText& text);
WideText decodeUtf8(const ByteText& bytes);
ByteText encodeUtf8(const WideText& text);

// Position of the first unit of the nearest match of `pattern`, 0 when there is none.
// start > 0 searches forward from there; start < 0 searches backward from the end e = L+1+start.
std::int32_t findText(const ByteText& text, const ByteText& pattern, std::int32_t start);
std::int32_t findText(const WideText& text, const WideText& pattern, std::int32_t start);

ByteText sliceText(const ByteText& text, std::int32_t start, std::int32_t length);
WideText sliceText(const WideText& text, std::int32_t start, std::int32_t length);

ByteText tailText(const ByteText& text, std::int32_t count);

ByteText concatText(const ByteText& left, const ByteText& right);
WideText concatText(const WideText& left, const WideText& right);

enum class Ordering { less, equal, greater };
Ordering compareText(const WideText& left, const WideText& right);

std::uint32_t textLength(const ByteText& text);
std::uint32_t textLength(const WideText& text);

ByteText byteTextFromValues(std::initializer_list<std::uint8_t> values);
