/*
 * Stores the units of both text kinds and converts, searches, cuts, joins and compares them. A
 * non-empty text owns its block alone, so copies allocate and moves hand the block over. The
 * generic templates hold the rules once for both unit sizes, and the public overloads forward to
 * them, with a shortcut for one-byte searches. Texts built from a pointer and a count record a
 * lack of memory in the constructor; those filled through uninitialized leave that to the caller,
 * so joins record it and conversions do not.
 */
#include "text/text.h"

#include <cstring>

#include "runtime/runtime_errors.h"
#include "runtime/runtime_memory.h"
#include "platform/platform.h"
#include "base/utf8.h"

template <typename Unit>
BasicText<Unit>::BasicText(const Unit* units, std::size_t count) {
  // An empty source may have a null pointer, so nothing is allocated or copied and the text keeps
  // null storage and size 0.
  if (count == 0) return;
  auto* storage = static_cast<Unit*>(allocateMemory(count * sizeof(Unit)));
  if (!storage) {
    recordError(kErrorOutOfMemory);
    return;
  }
  std::memcpy(storage, units, count * sizeof(Unit));
  units_ = storage;
  size_ = count;
}

template <typename Unit>
BasicText<Unit>& BasicText<Unit>::operator=(const BasicText& other) {
  // The copy is complete before the old units are released. If it gets no memory, the temporary is
  // empty and this text becomes empty too, instead of keeping its old contents.
  if (this != &other) *this = BasicText(other);
  return *this;
}

template <typename Unit>
BasicText<Unit>& BasicText<Unit>::operator=(BasicText&& other) noexcept {
  // Without this check, moving a text onto itself would release its own units and leave it empty.
  if (this != &other) {
    releaseMemory(units_);
    units_ = other.units_;
    size_ = other.size_;
    // The source must forget the block, or both destructors would release it.
    other.units_ = nullptr;
    other.size_ = 0;
  }
  return *this;
}

template <typename Unit>
BasicText<Unit>::~BasicText() {
  releaseMemory(units_);
}

template <typename Unit>
BasicText<Unit> BasicText<Unit>::uninitialized(std::size_t count, bool* ok) {
  BasicText text;
  *ok = true;
  if (count == 0) return text;
  // For 16-bit units, a count above SIZE_MAX / 2 would wrap the byte size and yield a block that
  // is too small.
  if (count > SIZE_MAX / sizeof(Unit)) {
    *ok = false;
    return text;
  }
  text.units_ = static_cast<Unit*>(allocateMemory(count * sizeof(Unit), /*writtenAtOnce=*/true));
  if (!text.units_) {
    *ok = false;
    return text;
  }
  text.size_ = count;
  return text;
}

// The members defined above are instantiated only here, for the two unit types the header declares
// extern. A third unit type needs its own line in both places.
template class BasicText<std::uint8_t>;
template class BasicText<char16_t>;

ByteText byteText(std::string_view ascii) {
  return ByteText(reinterpret_cast<const std::uint8_t*>(ascii.data()), ascii.size());
}

WideText wideText(std::u16string_view units) { return WideText(units); }

std::string_view asChars(const ByteText& text) {
  // The view points into the text's own storage, so it must not outlive the text or be used after
  // the text is assigned to.
  return {reinterpret_cast<const char*>(text.data()), text.size()};
}

// --- Conversions -------------------------------------------------------------------------

WideText widenAnsi(const ByteText& text) {
  if (text.empty()) return {};
  // The first call has no buffer and only asks for the size; the second fills the block. The text
  // is then cut to the count really written, so no unfilled units remain at its end.
  const std::size_t n = platform::ansiToWide(text.data(), text.size(), nullptr, 0);
  if (n == 0) return {};
  bool ok;
  WideText result = WideText::uninitialized(n, &ok);
  if (!ok) return {};
  const std::size_t written = platform::ansiToWide(text.data(), text.size(), result.data(), n);
  if (written == 0) return {};
  result.shorten(written);
  return result;
}

ByteText narrowAnsi(const WideText& text) {
  if (text.empty()) return {};
  const std::size_t n = platform::wideToAnsi(text.data(), text.size(), nullptr, 0);
  if (n == 0) return {};
  bool ok;
  ByteText result = ByteText::uninitialized(n, &ok);
  if (!ok) return {};
  const std::size_t written = platform::wideToAnsi(text.data(), text.size(), result.data(), n);
  if (written == 0) return {};
  result.shorten(written);
  return result;
}

WideText decodeUtf8(const ByteText& bytes) {
  if (bytes.empty()) return {};
  // The length pass must agree exactly with the decoding pass: the block holds n units and the
  // result is not shortened afterwards.
  const std::size_t n = utf8::decodedLength(bytes.data(), bytes.size());
  bool ok;
  WideText result = WideText::uninitialized(n, &ok);
  if (!ok) return {};
  utf8::decode(bytes.data(), bytes.size(), result.data());
  return result;
}

ByteText encodeUtf8(const WideText& text) {
  if (text.empty()) return {};
  const std::size_t n = utf8::encodedLength(text.data(), text.size());
  bool ok;
  ByteText result = ByteText::uninitialized(n, &ok);
  if (!ok) return {};
  utf8::encode(text.data(), text.size(), result.data());
  return result;
}

// --- Search ------------------------------------------------------------------------------

namespace {

template <typename Unit>
bool matchesAt(const Unit* text, const BasicText<Unit>& pattern, std::size_t index) {
  // An empty pattern matches before memcmp can see its null storage. For any other pattern the
  // caller keeps index + size within the text.
  return pattern.empty() || std::memcmp(text + index, pattern.data(), pattern.size() * sizeof(Unit)) == 0;
}

// Positions are computed in 64 bits; a text too long for 32-bit positions answers only
// what fits.
inline std::int32_t toPosition(std::int64_t position) {
  return position > INT32_MAX ? 0 : static_cast<std::int32_t>(position);
}

const std::uint8_t* findByteBackward(const std::uint8_t* begin, std::size_t count, std::uint8_t b) {
  // Counting i from count down to 1 and reading i - 1 keeps the unsigned index from wrapping below
  // zero.
  for (std::size_t i = count; i > 0; --i) {
    if (begin[i - 1] == b) return begin + i - 1;
  }
  return nullptr;
}

template <typename Unit>
std::int32_t findGeneric(const BasicText<Unit>& text, const BasicText<Unit>& pattern,
                         std::int32_t start) {
  const std::int64_t length = static_cast<std::int64_t>(text.size());
  const std::int64_t m = static_cast<std::int64_t>(pattern.size());
  if (start == 0 || length == 0) return 0;
  if (start > 0) {
    if (start > length) return 0;
    for (std::int64_t i = start; i + m - 1 <= length; ++i) {
      if (matchesAt(text.data(), pattern, static_cast<std::size_t>(i - 1))) return toPosition(i);
    }
    return 0;
  }
  // A backward match must end at or before position e. For 'abcabc', 'bc' and -2, e is 6 + 1 - 2 =
  // 5, so the scan starts at 5 - 2 + 1 = 4 and finds 2; the match at 5 would end at 6.
  const std::int64_t e = length + 1 + start;
  if (e < 1) return 0;
  for (std::int64_t i = e - m + 1; i >= 1; --i) {
    if (matchesAt(text.data(), pattern, static_cast<std::size_t>(i - 1))) return toPosition(i);
  }
  return 0;
}

}  // namespace

std::int32_t findText(const ByteText& text, const ByteText& pattern, std::int32_t start) {
  if (pattern.size() != 1 || start == 0 || text.empty()) return findGeneric(text, pattern, start);
  // The one-byte search is the dictionary's line scan: a plain scan from the start, reading
  // nothing before it.
  const std::int64_t length = static_cast<std::int64_t>(text.size());
  if (start > 0) {
    if (start > length) return 0;
    const std::size_t from = static_cast<std::size_t>(start - 1);
    const void* hit = std::memchr(text.data() + from, pattern[0], text.size() - from);
    return hit ? toPosition(static_cast<const std::uint8_t*>(hit) - text.data() + 1) : 0;
  }
  const std::int64_t e = length + 1 + start;
  if (e < 1) return 0;
  // Passing e as the count makes the byte at position e the first one tried: in 'a.b.c' with start
  // -2, e is 4 and the answer is 4.
  const std::uint8_t* hit = findByteBackward(text.data(), static_cast<std::size_t>(e), pattern[0]);
  return hit ? toPosition(hit - text.data() + 1) : 0;
}

std::int32_t findText(const WideText& text, const WideText& pattern, std::int32_t start) {
  return findGeneric(text, pattern, start);
}

// --- Slices, tails, joins ----------------------------------------------------------------

namespace {

template <typename Unit>
BasicText<Unit> sliceGeneric(const BasicText<Unit>& text, std::int32_t start, std::int32_t length) {
  const std::int64_t size = static_cast<std::int64_t>(text.size());
  std::int64_t wanted = length;
  if (wanted < 0) {
    // A negative length gives a unit count taken from the whole text, not an end position. In
    // 'abcdef', length -1 means 5 units, so from position 3 it is clipped to the 4 available:
    // 'cdef'.
    wanted = size + wanted;
    if (wanted < 0) wanted = size;  // still negative: the slice runs to the end
  }
  if (start == 0) return {};
  std::int64_t first = start;
  if (first < 0) {
    first = size + 1 + first;
    if (first < 1) return {};
  }
  if (first > size || wanted == 0) return {};
  const std::int64_t available = size - first + 1;
  if (wanted > available) wanted = available;
  return BasicText<Unit>(text.data() + (first - 1), static_cast<std::size_t>(wanted));
}

template <typename Unit>
BasicText<Unit> concatGeneric(const BasicText<Unit>& left, const BasicText<Unit>& right) {
  // With one side empty the result is a plain copy of the other, whose constructor records any
  // lack of memory itself. It also keeps null storage away from memcpy.
  if (left.empty()) return right;
  if (right.empty()) return left;
  bool ok;
  BasicText<Unit> result = BasicText<Unit>::uninitialized(left.size() + right.size(), &ok);
  if (!ok) {
    recordError(kErrorOutOfMemory);
    return {};
  }
  std::memcpy(result.data(), left.data(), left.size() * sizeof(Unit));
  std::memcpy(result.data() + left.size(), right.data(), right.size() * sizeof(Unit));
  return result;
}

}  // namespace

ByteText sliceText(const ByteText& text, std::int32_t start, std::int32_t length) {
  return sliceGeneric(text, start, length);
}

WideText sliceText(const WideText& text, std::int32_t start, std::int32_t length) {
  return sliceGeneric(text, start, length);
}

ByteText tailText(const ByteText& text, std::int32_t count) {
  const std::int64_t size = static_cast<std::int64_t>(text.size());
  std::int64_t wanted = count;
  if (wanted < 0) {
    // A negative count drops that many units from the front: 'abcdef' with -2 keeps the last 4,
    // 'cdef'. Dropping more than there are returns the whole text, not the empty one.
    wanted = size + wanted;
    if (wanted < 0) return text;
  }
  if (wanted >= size) return text;
  if (wanted == 0) return {};
  return ByteText(text.data() + (size - wanted), static_cast<std::size_t>(wanted));
}

ByteText concatText(const ByteText& left, const ByteText& right) {
  return concatGeneric(left, right);
}

WideText concatText(const WideText& left, const WideText& right) {
  return concatGeneric(left, right);
}

Ordering compareText(const WideText& left, const WideText& right) {
  const std::size_t common = left.size() < right.size() ? left.size() : right.size();
  for (std::size_t i = 0; i < common; ++i) {
    // Units compare as unsigned numbers, without regard to case rules or language, and the first
    // difference decides whatever the lengths. Surrogates therefore sort below U+E000 to U+FFFF,
    // although the characters they encode have higher code points.
    if (left[i] != right[i]) return left[i] < right[i] ? Ordering::less : Ordering::greater;
  }
  // With the common part equal, the shorter text comes first.
  if (left.size() == right.size()) return Ordering::equal;
  return left.size() < right.size() ? Ordering::less : Ordering::greater;
}

// The result is exact for texts of fewer than 2^32 units.
std::uint32_t textLength(const ByteText& text) { return static_cast<std::uint32_t>(text.size()); }

std::uint32_t textLength(const WideText& text) { return static_cast<std::uint32_t>(text.size()); }

ByteText byteTextFromValues(std::initializer_list<std::uint8_t> values) {
  return ByteText(values.begin(), values.size());
}
