// A model of the decimal reading of parseNumber, written with exact integer arithmetic: every
// product and the final multiplication or division rounded to a 64-bit significand, ties to
// even, as the x87 does under the program's control word. Shared by the unit test and the
// fuzzer that compare parseNumber with it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#ifdef __SIZEOF_INT128__

namespace number_model {

using u128 = unsigned __int128;

// value = sig x 2^exp, with the top bit of sig set (or sig = 0 for zero).
struct Model {
  std::uint64_t sig;
  long exp;
};

inline Model fromInteger(std::uint64_t v) {
  if (v == 0) return {0, 0};
  long exp = 0;
  while (!(v >> 63)) {
    v <<= 1;
    --exp;
  }
  return {v, exp};
}

// Rounds q + (remainder against half) to nearest, ties to even; q has exactly 64 bits.
inline Model roundQuotient(std::uint64_t q, int versusHalf, long exp) {
  if (versusHalf > 0 || (versusHalf == 0 && (q & 1))) {
    if (++q == 0) return {1ull << 63, exp + 1};
  }
  return {q, exp};
}

inline Model multiply(Model a, Model b) {
  if (a.sig == 0 || b.sig == 0) return {0, 0};
  const u128 p = static_cast<u128>(a.sig) * b.sig;  // 2^126 <= p < 2^128
  const int shift = (p >> 127) ? 64 : 63;
  const std::uint64_t q = static_cast<std::uint64_t>(p >> shift);
  const u128 rest = p & ((static_cast<u128>(1) << shift) - 1);
  const u128 half = static_cast<u128>(1) << (shift - 1);
  return roundQuotient(q, rest > half ? 1 : rest == half ? 0 : -1, a.exp + b.exp + shift);
}

inline Model divide(Model a, Model b) {
  if (a.sig == 0) return {0, 0};
  // a/b lies in (1/2, 2): take 64 quotient bits with one shift or the other.
  int shift = 64;
  u128 n = static_cast<u128>(a.sig) << shift;
  if (n / b.sig >> 64) {
    shift = 63;
    n = static_cast<u128>(a.sig) << shift;
  }
  const std::uint64_t q = static_cast<std::uint64_t>(n / b.sig);
  const u128 twiceRest = (n % b.sig) * 2;
  return roundQuotient(q, twiceRest > b.sig ? 1 : twiceRest == b.sig ? 0 : -1, a.exp - b.exp - shift);
}

// The extended values nearest to 10^(8 x 2^j).
inline const Model kLarge[10] = {
    {0xBEBC200000000000ull, -37},  {0x8E1BC9BF04000000ull, -10}, {0x9DC5ADA82B70B59Eull, 43},
    {0xC2781F49FFCFA6D5ull, 149},  {0x93BA47C980E98CE0ull, 362}, {0xAA7EEBFB9DF9DE8Eull, 787},
    {0xE319A0AEA60E91C7ull, 1637}, {0xC976758681750C17ull, 3338}, {0x9E8B3B5DC53D5DE5ull, 6740},
    {0xC46052028A20979Bull, 13543},
};

inline Model power(long k) {
  Model a = fromInteger(1);
  if (k > 4096) {
    a = kLarge[9];
    k -= 4096;
  }
  static const std::uint64_t small[8] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
  Model b = fromInteger(small[k % 8]);
  long bits = k / 8;
  for (int j = 0; bits; ++j, bits >>= 1) {
    if (bits & 1) b = multiply(b, kLarge[j]);
  }
  return multiply(a, b);
}

// The decimal part of the algorithm, restated.
// The value, or NaN where the model does not speak: results outside the normal range of the
// extended format, which the processor rounds by rules of its own.
inline long double model(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::uint64_t m = 0;
  long n = 0, p = 0;
  bool point = false, digit = false, significant = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      digit = true;
      if (c == '0' && !significant) {
        if (point) --p;
      } else {
        significant = true;
        if (n < 18) m = m * 10 + static_cast<std::uint64_t>(c - '0');
        ++n;
        if (!point) ++p;
      }
    } else {
      break;
    }
  }
  long exponent = 0;
  if (digit && i < text.size() && std::string("EeDd").find(text[i]) != std::string::npos) {
    ++i;
    bool minus = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) minus = text[i++] == '-';
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) exponent = std::min(exponent * 10 + (text[i] - '0'), 9999L);
    if (minus) exponent = -exponent;
  }
  long double value = 0;
  if (m != 0) {
    const long t = p + exponent;
    if (t >= 4933) {
      value = 0x1p127L;
    } else if (t > -4933) {
      const long s = t - std::min(n, 18L);
      const Model r = s >= 0 ? multiply(fromInteger(m), power(s)) : divide(fromInteger(m), power(-s));
      // 64 bits of significand: normal values have binary exponents -16382 to 16383.
      const long binary = r.exp + 63;
      if (binary < -16382 || binary > 16383 || s < -4931) return NAN;
      value = std::ldexp(static_cast<long double>(r.sig), static_cast<int>(r.exp));
    }
  }
  return negative ? -value : value;
}

}  // namespace number_model

#endif
