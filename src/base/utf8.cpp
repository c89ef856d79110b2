/*
 * Converts between UTF-8 and UTF-16 in caller-supplied buffers: a length function measures, the
 * caller makes room, and the matching writer fills it without bounds checks. Whatever reads UTF-8
 * here steps by what nextSequence returns, at least one byte each time, so measuring, decoding,
 * checking and repairing agree on where an ill-formed subsequence ends. Encoding has no such
 * shared step: encodedLength and encodeUnits sort the units by the same tests separately, so a
 * change to one needs the same change in the other. A template flag separates text from names.
 */
#include "base/utf8.h"

#include <cstring>

namespace utf8 {
namespace {

struct Sequence {
  std::uint32_t length;     // bytes taken
  std::int32_t codePoint;   // -1 for a maximal ill-formed subsequence
};

// Reads one sequence at p (p < end). The ranges of the second byte follow the table of
// well-formed sequences, so overlong forms, encoded surrogates and values above U+10FFFF are
// caught at the first byte where they go wrong, and only the bytes up to there are taken.
inline Sequence nextSequence(const std::uint8_t* p, const std::uint8_t* end) {
  const std::uint8_t lead = p[0];
  if (lead < 0x80) return {1, lead};
  std::uint32_t trailing;
  std::uint32_t codePoint;
  // The range allowed for the next byte. A few leads narrow it for the second byte only; the loop
  // widens it again after that.
  std::uint8_t low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    trailing = 1;
    codePoint = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    trailing = 2;
    codePoint = lead & 0x0Fu;
    // E0 followed by 80..9F would spell a value below 0x800, and ED followed by A0..BF a
    // surrogate.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    trailing = 3;
    codePoint = lead & 0x07u;
    // F0 followed by 80..8F would spell a value below 0x10000, and F4 followed by 90..BF one above
    // 0x10FFFF.
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    // 80..C1 and F5..FF start no sequence, so the byte is taken alone.
    return {1, -1};
  }
  for (std::uint32_t i = 1; i <= trailing; ++i) {
    // The length i leaves out the byte that failed, which is then read afresh as a lead: E2 82 78
    // gives {2, -1}, and 78 comes next as a plain "x".
    if (p + i >= end || p[i] < low || p[i] > high) return {i, -1};
    // Each trailing byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    codePoint = (codePoint << 6) | (p[i] & 0x3Fu);
    low = 0x80;
    high = 0xBF;
  }
  return {trailing + 1, static_cast<std::int32_t>(codePoint)};
}

// The top bit of each of eight bytes. The test only asks whether one is set, so byte order doesn't
// matter.
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// The number of leading bytes below 0x80, found eight at a time.
inline std::size_t asciiPrefix(const std::uint8_t* p, std::size_t count) {
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    std::uint64_t word;
    // Copied rather than read through a cast pointer, since p + i may not be aligned for a 64-bit
    // read.
    std::memcpy(&word, p + i, 8);
    if (word & kHighBits) break;
  }
  while (i < count && p[i] < 0x80) ++i;
  return i;
}

}  // namespace

std::size_t decodedLength(const std::uint8_t* bytes, std::size_t count) {
  bool wellFormed;
  return decodedLength(bytes, count, &wellFormed);
}

std::size_t decodedLength(const std::uint8_t* bytes, std::size_t count, bool* wellFormed) {
  *wellFormed = true;
  const std::uint8_t* p = bytes;
  const std::uint8_t* end = bytes + count;
  std::size_t units = 0;
  while (p < end) {
    const std::size_t ascii = asciiPrefix(p, static_cast<std::size_t>(end - p));
    units += ascii;
    p += ascii;
    // nextSequence reads p[0] unconditionally, so it must not be called at the end.
    if (p == end) break;
    const Sequence s = nextSequence(p, end);
    // An ill-formed subsequence has code point -1 and so counts as one unit, its single U+FFFD.
    units += s.codePoint > 0xFFFF ? 2 : 1;
    if (s.codePoint < 0) *wellFormed = false;
    p += s.length;
  }
  return units;
}

namespace {

// Decoding, with the choice of what an ill-formed subsequence becomes: one U+FFFD for text,
// or one lone surrogate per byte for names (see decodeName).
template <bool kBytesAsSurrogates>
std::size_t decodeUnits(const std::uint8_t* bytes, std::size_t count, char16_t* out) {
  const std::uint8_t* p = bytes;
  const std::uint8_t* end = bytes + count;
  char16_t* o = out;
  while (p < end) {
    const Sequence s = nextSequence(p, end);
    if (s.codePoint < 0) {
      if constexpr (kBytesAsSurrogates) {
        // Byte E9 becomes U+DCE9. This writes s.length units where decodedLength counts one.
        for (std::uint32_t i = 0; i < s.length; ++i) *o++ = static_cast<char16_t>(kFirstByteSurrogate - 0x80 + p[i]);
      } else {
        *o++ = kReplacement;
      }
    } else if (s.codePoint > 0xFFFF) {
      // U+1F600 leaves v = 0xF600: the upper ten bits, 0x3D, give D83D, and the lower ten, 0x200,
      // give DE00.
      const std::uint32_t v = static_cast<std::uint32_t>(s.codePoint) - 0x10000;
      *o++ = static_cast<char16_t>(0xD800 + (v >> 10));
      *o++ = static_cast<char16_t>(0xDC00 + (v & 0x3FF));
    } else {
      *o++ = static_cast<char16_t>(s.codePoint);
    }
    p += s.length;
  }
  return static_cast<std::size_t>(o - out);
}

}  // namespace

std::size_t decode(const std::uint8_t* bytes, std::size_t count, char16_t* out) {
  return decodeUnits<false>(bytes, count, out);
}

// `out` needs room for `count` units, not decodedLength: a truncated E2 82 gives two units here
// but counts as one there.
std::size_t decodeName(const std::uint8_t* bytes, std::size_t count, char16_t* out) {
  return decodeUnits<true>(bytes, count, out);
}

namespace {
inline bool isHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool isLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
}  // namespace

std::size_t encodedLength(const char16_t* units, std::size_t count) {
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const char16_t u = units[i];
    if (u < 0x80) {
      bytes += 1;
    } else if (u < 0x800) {
      bytes += 2;
    } else if (isHighSurrogate(u) && i + 1 < count && isLowSurrogate(units[i + 1])) {
      bytes += 4;
      // The low half is already paid for in the four bytes.
      ++i;
    } else {
      bytes += 3;  // also an unpaired surrogate, written as U+FFFD
    }
  }
  return bytes;
}

namespace {

// Encoding, with the choice of what a lone surrogate becomes: U+FFFD for text, or for names
// the byte that decodeName made it from, when it is one of those.
template <bool kSurrogatesAsBytes>
std::size_t encodeUnits(const char16_t* units, std::size_t count, std::uint8_t* out) {
  std::uint8_t* o = out;
  for (std::size_t i = 0; i < count; ++i) {
    std::uint32_t c = units[i];
    if (c < 0x80) {
      *o++ = static_cast<std::uint8_t>(c);
      continue;
    }
    if (c < 0x800) {
      *o++ = static_cast<std::uint8_t>(0xC0 | (c >> 6));
      *o++ = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
      continue;
    }
    // Pairs are tested before the name bytes below, because the low half of a real pair may itself
    // lie in U+DC80..U+DCFF. decodeName writes no high surrogate without its low half, so a byte's
    // surrogate is never taken for part of a pair.
    if (isHighSurrogate(units[i]) && i + 1 < count && isLowSurrogate(units[i + 1])) {
      // The reverse of the split in decodeUnits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
      // 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00u);
      ++i;
      *o++ = static_cast<std::uint8_t>(0xF0 | (c >> 18));
      *o++ = static_cast<std::uint8_t>(0x80 | ((c >> 12) & 0x3F));
      *o++ = static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F));
      *o++ = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
      continue;
    }
    if constexpr (kSurrogatesAsBytes) {
      if (c >= kFirstByteSurrogate && c <= kLastByteSurrogate) {
        *o++ = static_cast<std::uint8_t>(c - kFirstByteSurrogate + 0x80);
        continue;
      }
    }
    // Must come before the three-byte form, which would otherwise spell the surrogate out as
    // ill-formed UTF-8.
    if (c >= 0xD800 && c <= 0xDFFF) c = kReplacement;
    *o++ = static_cast<std::uint8_t>(0xE0 | (c >> 12));
    *o++ = static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F));
    *o++ = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
  }
  return static_cast<std::size_t>(o - out);
}

}  // namespace

std::size_t encode(const char16_t* units, std::size_t count, std::uint8_t* out) {
  return encodeUnits<false>(units, count, out);
}

// The count returned is the real size; encodedLength counts three bytes for a surrogate that
// becomes one byte here.
std::size_t encodeName(const char16_t* units, std::size_t count, std::uint8_t* out) {
  return encodeUnits<true>(units, count, out);
}

bool isWellFormed(const std::uint8_t* bytes, std::size_t count) {
  const std::uint8_t* p = bytes;
  const std::uint8_t* end = bytes + count;
  while (p < end) {
    p += asciiPrefix(p, static_cast<std::size_t>(end - p));
    if (p == end) break;
    const Sequence s = nextSequence(p, end);
    if (s.codePoint < 0) return false;
    p += s.length;
  }
  return true;
}

std::size_t repairedLength(const std::uint8_t* bytes, std::size_t count) {
  const std::uint8_t* p = bytes;
  const std::uint8_t* end = bytes + count;
  std::size_t length = 0;
  while (p < end) {
    const Sequence s = nextSequence(p, end);
    // The result can be longer than the input: a lone C3 grows from one byte to three.
    length += s.codePoint < 0 ? 3 : s.length;
    p += s.length;
  }
  return length;
}

std::size_t repair(const std::uint8_t* bytes, std::size_t count, std::uint8_t* out) {
  const std::uint8_t* p = bytes;
  const std::uint8_t* end = bytes + count;
  std::uint8_t* o = out;
  while (p < end) {
    const Sequence s = nextSequence(p, end);
    if (s.codePoint < 0) {
      *o++ = 0xEF;
      *o++ = 0xBF;
      *o++ = 0xBD;
    } else {
      // A well-formed sequence would encode to the same bytes, so it is copied as it stands. `out`
      // must not overlap the input, as memcpy requires and replacements may outgrow what has been
      // read.
      std::memcpy(o, p, s.length);
      o += s.length;
    }
    p += s.length;
  }
  return static_cast<std::size_t>(o - out);
}

}  // namespace utf8
