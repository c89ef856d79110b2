// findText, sliceText and tailText against plain models of their rules, for any text and any
// starts, lengths and counts.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "text/text.h"

namespace {

// Takes a start, a length and a pattern size off the front of the input, splits the rest into
// pattern and text, and aborts where a text operation differs from its model. The models count
// positions from 1 and compute in 64 bits, so that extreme 32-bit arguments cannot overflow.
std::int32_t take32(const std::uint8_t*& data, std::size_t& size) {
  std::int32_t v = 0;
  if (size >= 4) {
    std::memcpy(&v, data, 4);
    data += 4;
    size -= 4;
  }
  // Mostly small numbers, around the text's length, sometimes anything.
  return (v & 0x40000000) ? v : v % 40;
}

std::int64_t modelFind(const std::string& t, const std::string& p, std::int64_t start) {
  const std::int64_t L = static_cast<std::int64_t>(t.size()), m = static_cast<std::int64_t>(p.size());
  if (start == 0 || L == 0) return 0;
  if (start > 0) {
    for (std::int64_t i = start; i + m - 1 <= L; ++i) {
      if (t.compare(static_cast<std::size_t>(i - 1), p.size(), p) == 0) return i;
    }
    return 0;
  }
  // The last position a match may cover: with L = 5, m = 2 and start = -2, e is 4 and the search
  // goes down from i = 3.
  const std::int64_t e = L + 1 + start;
  for (std::int64_t i = e - m + 1; i >= 1; --i) {
    if (i + m - 1 <= e && t.compare(static_cast<std::size_t>(i - 1), p.size(), p) == 0) return i;
  }
  return 0;
}

std::string modelSlice(const std::string& t, std::int64_t start, std::int64_t length) {
  const std::int64_t L = static_cast<std::int64_t>(t.size());
  // A negative length leaves that many off: with L = 5, -2 becomes 3, while -7 goes past the whole
  // text and becomes 5.
  if (length < 0) length = L + length < 0 ? L : L + length;
  if (start == 0) return "";
  // Counts from the end: -1 is the last position, L.
  if (start < 0) start = L + 1 + start;
  if (start < 1 || start > L || length == 0) return "";
  return t.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(std::min(length, L - start + 1)));
}

std::string modelTail(const std::string& t, std::int64_t count) {
  const std::int64_t L = static_cast<std::int64_t>(t.size());
  if (count < 0) count = L + count < 0 ? L : L + count;
  if (count >= L) return t;
  return t.substr(static_cast<std::size_t>(L - count));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::int32_t start = take32(data, size);
  const std::int32_t length = take32(data, size);
  const std::size_t patternSize = size ? data[0] % 4 : 0;
  if (size) {
    ++data;
    --size;
  }
  // The input may end before the pattern does; the pattern is then shorter and the text empty.
  const std::size_t split = std::min(patternSize, size);
  const std::string pattern(reinterpret_cast<const char*>(data), split);
  const std::string text(reinterpret_cast<const char*>(data + split), size - split);
  const ByteText t = byteText(text), p = byteText(pattern);
  // An empty pattern is left out of the comparison.
  if (!pattern.empty() && findText(t, p, start) != modelFind(text, pattern, start)) std::abort();
  if (asChars(sliceText(t, start, length)) != modelSlice(text, start, length)) std::abort();
  if (asChars(tailText(t, length)) != modelTail(text, length)) std::abort();
  if (asChars(concatText(t, p)) != text + pattern) std::abort();
  return 0;
}
