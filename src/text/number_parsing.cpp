/*
 * Turns the bytes of a text into an extended number, in two grammars chosen by the first byte
 * after the blanks: '&' starts a binary, octal or hexadecimal integer, and anything else is read
 * as a decimal. Both readers stop at the first byte that does not fit and work with what came
 * before it. The decimal reader collects an integer of up to 18 digits and scales it once by a
 * power of ten, built from two tables. Because each product there is rounded, the order of the
 * multiplications is part of the result.
 */
#include "text/number_parsing.h"

namespace {

// Powers of ten that the extended format holds exactly...
constexpr Extended kSmallPowers[8] = {1.0L, 10.0L, 100.0L, 1000.0L, 10000.0L, 100000.0L,
                                      1000000.0L, 10000000.0L};
// ...and 10^(8*2^j), each the extended value nearest to it, written out exactly so that no
// build computes them differently.
constexpr Extended kLargePowers[10] = {
    0x5F5E100p+0L,                  // 10^8
    0x2386F26FC10000p+0L,           // 10^16
    0x1.3B8B5B5056E16B3Cp+106L,     // 10^32
    0x1.84F03E93FF9F4DAAp+212L,     // 10^64
    0x1.27748F9301D319C0p+425L,     // 10^128
    0x1.54FDD7F73BF3BD1Cp+850L,     // 10^256
    0x1.C633415D4C1D238Ep+1700L,    // 10^512
    0x1.92ECEB0D02EA182Ep+3401L,    // 10^1024
    0x1.3D1676BB8A7ABBCAp+6803L,    // 10^2048
    0x1.88C0A40514412F36p+13606L,   // 10^4096
};

constexpr Extended kOverflowValue = 0x1p+127L;
constexpr int kSignificantLimit = 18;
constexpr int kExponentLimit = 9999;
constexpr int kDecimalRange = 4933;

// k must not be negative. Once 4096 is split off a larger k, the low three bits pick a small power
// and each higher bit a large one: k = 20 gives 10^4 x 10^16.
Extended powerOfTen(std::int64_t k) {
  Extended a = 1.0L;
  std::int64_t rest = k;
  if (k > 4096) {
    a = kLargePowers[9];
    rest = k - 4096;
  }
  Extended b = kSmallPowers[rest % 8];
  std::int64_t bits = rest / 8;
  for (int j = 0; bits != 0 && j < 10; ++j, bits >>= 1) {
    if (bits & 1) b = b * kLargePowers[j];
  }
  return a * b;
}

bool isBlank(std::uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool isDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }

// The digits are read as 0.d1d2... x 10^position. For '123.45' m is 12345 and position 3, so s = 3
// - 5 = -2 and the value is 12345 / 100.
Extended parseDecimal(const std::uint8_t* p, const std::uint8_t* end) {
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  std::uint64_t m = 0;
  std::int64_t significant = 0;  // n
  std::int64_t position = 0;     // P
  bool anyDigit = false, seenPoint = false, started = false;
  for (; p < end; ++p) {
    const std::uint8_t c = *p;
    if (isDigit(c)) {
      anyDigit = true;
      if (!started && c == '0') {
        if (seenPoint) --position;  // a zero between the point and the first significant digit
        continue;
      }
      started = true;
      if (significant < kSignificantLimit) m = m * 10 + static_cast<std::uint64_t>(c - '0');
      ++significant;
      if (!seenPoint) ++position;
    } else if (c == '.' && !seenPoint) {
      seenPoint = true;
    } else {
      break;
    }
  }
  std::int64_t exponent = 0;
  if (anyDigit && p < end && (*p == 'E' || *p == 'e' || *p == 'D' || *p == 'd')) {
    ++p;
    bool exponentNegative = false;
    if (p < end && (*p == '+' || *p == '-')) {
      exponentNegative = *p == '-';
      ++p;
    }
    for (; p < end && isDigit(*p); ++p) {
      exponent = exponent * 10 + (*p - '0');
      // Capping inside the loop keeps a long run of exponent digits from overflowing: '65540' ends
      // as 9999.
      if (exponent > kExponentLimit) exponent = kExponentLimit;
    }
    if (exponentNegative) exponent = -exponent;
  }
  Extended value = 0.0L;
  if (anyDigit && m != 0) {
    const std::int64_t t = position + exponent;
    if (t >= kDecimalRange) {
      value = kOverflowValue;
    } else if (t > -kDecimalRange) {
      const std::int64_t s = t - (significant < kSignificantLimit ? significant : kSignificantLimit);
      const Extended mantissa = static_cast<Extended>(m);
      value = s >= 0 ? mantissa * powerOfTen(s) : mantissa / powerOfTen(-s);
    }
  }
  return negative ? -value : value;
}

int digitValue(std::uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  return 99;
}

// p stands just after the '&'. The reading depends on size, a leading zero and the suffix: FFFF is
// -1, but 0FFFF and FFFF& are 65535.
Extended parseRadix(const std::uint8_t* p, const std::uint8_t* end) {
  int base = 8, shift = 3;
  if (p < end) {
    switch (*p) {
      case 'B': case 'b': base = 2; shift = 1; ++p; break;
      case 'H': case 'h': base = 16; shift = 4; ++p; break;
      case 'O': case 'o': case 'Q': case 'q': ++p; break;
      default: break;  // any other byte is read as the first digit of an octal number
    }
  }
  std::uint64_t u = 0;
  bool anyDigit = false, firstIsZero = false;
  for (; p < end; ++p) {
    const int v = digitValue(*p);
    if (v >= base) break;
    if (!anyDigit) firstIsZero = *p == '0';
    anyDigit = true;
    // Tested before the shift, because the shift would lose the top bits.
    if ((u >> (64 - shift)) != 0) return 0.0L;  // more than 64 bits: the number is rejected
    u = (u << shift) | static_cast<std::uint64_t>(v);
  }
  if (!anyDigit) return 0.0L;
  int ampersands = 0, questionMarks = 0;
  if (p < end) {
    if (*p == '&') {
      ampersands = (p + 1 < end && p[1] == '&') ? 2 : 1;
    } else if (*p == '?') {
      while (questionMarks < 3 && p + questionMarks < end && p[questionMarks] == '?') ++questionMarks;
    }
  }
  constexpr std::uint64_t k2to15 = 1ull << 15, k2to16 = 1ull << 16, k2to31 = 1ull << 31,
                          k2to32 = 1ull << 32, k2to63 = 1ull << 63;
  // Two's complement without an out-of-range conversion: for x = 2^64 - 1, ~x is 0 and the result
  // -1.
  const auto asSigned = [](std::uint64_t x) {
    return x >= k2to63 ? -static_cast<std::int64_t>(~x) - 1 : static_cast<std::int64_t>(x);
  };
  std::int64_t result;
  if (questionMarks > 0) {
    result = u >= k2to63 ? 0 : static_cast<std::int64_t>(u);
  } else if (firstIsZero || u >= k2to32) {
    result = asSigned(u);
  } else if (ampersands == 2) {
    result = static_cast<std::int64_t>(u);
  } else if (u >= k2to31) {
    // Bit 31 is the sign here, even with one '&': FFFFFFFF& gives -1.
    result = static_cast<std::int64_t>(u) - static_cast<std::int64_t>(k2to32);
  } else if (u >= k2to16) {
    result = static_cast<std::int64_t>(u);
  } else if (ampersands == 1) {
    result = static_cast<std::int64_t>(u);
  } else {
    result = u >= k2to15 ? static_cast<std::int64_t>(u) - static_cast<std::int64_t>(k2to16)
                         : static_cast<std::int64_t>(u);
  }
  return static_cast<Extended>(result);
}

}  // namespace

// start is 1-based, and values below 1 count as 1. A sign is handled only by the decimal reader,
// so '-&H7' stops at the '&' and gives minus zero.
Extended parseNumber(const ByteText& text, std::int32_t start) {
  if (start < 1) start = 1;
  if (static_cast<std::size_t>(start) > text.size()) return 0.0L;
  const std::uint8_t* p = text.data() + (start - 1);
  const std::uint8_t* end = text.data() + text.size();
  while (p < end && isBlank(*p)) ++p;
  if (p == end) return 0.0L;
  if (*p == '&') return parseRadix(p + 1, end);
  return parseDecimal(p, end);
}
