/*
 * Reads numbers from text and writes them as text, in the x87 extended format. The reading half
 * picks a decimal or an '&' radix reader, gathers an integer and, for decimals, scales it by a
 * power of ten. In the writing half significantDigits18 turns the value into a quotient of big
 * integers and corrects the exponent until the quotient has 18 digits; formatNumber then rounds to
 * 15 and chooses a layout. The big-integer helpers share one rule, that the top limb is not zero,
 * so zero is an empty vector.
 */
#include "text/number_text.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// --- Reading --------------------------------------------------------------------------------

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
// Eighteen digits stay below 10^18, so m fits in 64 bits and converts to the extended format
// without rounding.
constexpr int kSignificantLimit = 18;
constexpr int kExponentLimit = 9999;
constexpr int kDecimalRange = 4933;

// Builds 10^k from the tables, for k >= 0. Each product is rounded to the format, so changing the
// order of multiplication can change the last bit. For k = 4107, a is 10^4096, rest is 11, and b
// becomes 10^3 x 10^8.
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

// Reads sign, digits, point and exponent in one pass and leaves the floating-point work to the
// end. For '.05' position is -1, m is 5 and s = -1 - 1 = -2, so the result is 5 / 100.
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
      // Dividing by a positive power keeps small scales exact until the last step: 7.6 is 76 / 10,
      // rounded once, where 0.1 itself has no exact binary form.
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
  const auto asSigned = [](std::uint64_t x) {
    return x >= k2to63 ? -static_cast<std::int64_t>(~x) - 1 : static_cast<std::int64_t>(x);
  };
  // The order of these tests matters: '?' wins over size, then a leading zero or more than 32 bits
  // gives a 64-bit signed reading, and only the rest depends on '&'. So 8000 is -32768, 8000& is
  // 32768 and 80000000& is still negative.
  std::int64_t result;
  if (questionMarks > 0) {
    result = u >= k2to63 ? 0 : static_cast<std::int64_t>(u);
  } else if (firstIsZero || u >= k2to32) {
    result = asSigned(u);
  } else if (ampersands == 2) {
    result = static_cast<std::int64_t>(u);
  } else if (u >= k2to31) {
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

// --- Writing: exact digits by big-integer arithmetic -----------------------------------------

using Limb = std::uint32_t;
using Big = std::vector<Limb>;  // little-endian, no leading zero limbs

void trim(Big& a) {
  while (!a.empty() && a.back() == 0) a.pop_back();
}

Big fromU64(std::uint64_t v) {
  Big a{static_cast<Limb>(v), static_cast<Limb>(v >> 32)};
  trim(a);
  return a;
}

// limb * factor + carry is at most (2^32 - 1) x 2^32, so 64 bits hold it. Nothing is trimmed here;
// a factor of 0 would leave zero limbs behind.
void multiplySmall(Big& a, Limb factor) {
  std::uint64_t carry = 0;
  for (Limb& limb : a) {
    const std::uint64_t product = static_cast<std::uint64_t>(limb) * factor + carry;
    limb = static_cast<Limb>(product);
    carry = product >> 32;
  }
  if (carry) a.push_back(static_cast<Limb>(carry));
}

Big multiply(const Big& a, const Big& b) {
  if (a.empty() || b.empty()) return {};
  Big result(a.size() + b.size(), 0);
  for (std::size_t i = 0; i < a.size(); ++i) {
    std::uint64_t carry = 0;
    for (std::size_t j = 0; j < b.size(); ++j) {
      const std::uint64_t t = static_cast<std::uint64_t>(a[i]) * b[j] + result[i + j] + carry;
      result[i + j] = static_cast<Limb>(t);
      carry = t >> 32;
    }
    // No earlier row has reached this limb, so it is assigned, not added to.
    result[i + b.size()] = static_cast<Limb>(carry);
  }
  trim(result);
  return result;
}

void shiftLeft(Big& a, std::size_t bits) {
  // Zero must return early: inserted limbs would turn the empty vector into a non-empty zero.
  if (a.empty() || bits == 0) return;
  const std::size_t limbs = bits / 32, rest = bits % 32;
  a.insert(a.begin(), limbs, 0);
  if (rest) {
    Limb carry = 0;
    for (std::size_t i = limbs; i < a.size(); ++i) {
      const Limb next = a[i] >> (32 - rest);
      a[i] = (a[i] << rest) | carry;
      carry = next;
    }
    if (carry) a.push_back(carry);
  }
}

Big shiftedRight(const Big& a, std::size_t bits) {
  const std::size_t limbs = bits / 32, rest = bits % 32;
  if (limbs >= a.size()) return {};
  Big result(a.begin() + static_cast<std::ptrdiff_t>(limbs), a.end());
  if (rest) {
    for (std::size_t i = 0; i < result.size(); ++i) {
      const Limb high = i + 1 < result.size() ? result[i + 1] : 0;
      result[i] = (result[i] >> rest) | (high << (32 - rest));
    }
  }
  trim(result);
  return result;
}

int compare(const Big& a, const Big& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (std::size_t i = a.size(); i > 0; --i) {
    if (a[i - 1] != b[i - 1]) return a[i - 1] < b[i - 1] ? -1 : 1;
  }
  return 0;
}

void add(Big& a, const Big& b) {
  if (a.size() < b.size()) a.resize(b.size(), 0);
  std::uint64_t carry = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const std::uint64_t t = static_cast<std::uint64_t>(a[i]) + (i < b.size() ? b[i] : 0) + carry;
    a[i] = static_cast<Limb>(t);
    carry = t >> 32;
  }
  if (carry) a.push_back(static_cast<Limb>(carry));
}

// The low 64 bits (the caller knows the value fits).
std::uint64_t toU64(const Big& a) {
  std::uint64_t v = 0;
  if (a.size() > 0) v |= a[0];
  if (a.size() > 1) v |= static_cast<std::uint64_t>(a[1]) << 32;
  return v;
}

// Long division of big integers with 32-bit digits and 64-bit intermediates, so that every
// build computes it the same way (Knuth's algorithm D). den must not be zero.
void divideBig(const Big& num, const Big& den, Big& quotient, Big& remainder) {
  quotient.clear();
  remainder.clear();
  // Also guarantees num.size() >= n, so m below cannot wrap around.
  if (compare(num, den) < 0) {
    remainder = num;
    return;
  }
  const std::size_t n = den.size();
  // One-limb divisors go apart because the general loop reads v[n - 2]. rest stays below den[0],
  // so each partial quotient fits in a limb.
  if (n == 1) {
    quotient.assign(num.size(), 0);
    std::uint64_t rest = 0;
    for (std::size_t i = num.size(); i > 0; --i) {
      const std::uint64_t part = (rest << 32) | num[i - 1];
      quotient[i - 1] = static_cast<Limb>(part / den[0]);
      rest = part % den[0];
    }
    trim(quotient);
    remainder = fromU64(rest);
    return;
  }
  const std::size_t m = num.size() - n;
  int shift = 0;
  // Scaling both numbers until the divisor's top bit is set keeps the guess qhat at most two too
  // large. The quotient is unchanged, and the remainder is scaled back at the end.
  for (Limb top = den.back(); !(top & 0x80000000u); top <<= 1) ++shift;
  Big v = den, u = num;
  shiftLeft(v, static_cast<std::size_t>(shift));
  shiftLeft(u, static_cast<std::size_t>(shift));
  // shiftLeft adds a limb only when bits spill over, but the loop reads u[m + n] in its first
  // round, so the extra limb must exist.
  u.resize(num.size() + 1, 0);
  quotient.assign(m + 1, 0);
  constexpr std::uint64_t base = 1ull << 32;
  for (std::size_t j = m + 1; j-- > 0;) {
    const std::uint64_t top = (static_cast<std::uint64_t>(u[j + n]) << 32) | u[j + n - 1];
    std::uint64_t qhat = top / v[n - 1];
    std::uint64_t rhat = top % v[n - 1];
    // Checks the guess against the divisor's second limb. Once rhat reaches 2^32 the second test
    // can no longer succeed, and rhat << 32 would overflow, hence the break.
    while (qhat >= base || qhat * v[n - 2] > ((rhat << 32) | u[j + n - 2])) {
      --qhat;
      rhat += v[n - 1];
      if (rhat >= base) break;
    }
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint64_t product = qhat * v[i];
      const std::int64_t t = static_cast<std::int64_t>(u[i + j]) - borrow -
                             static_cast<std::int64_t>(product & 0xFFFFFFFFu);
      u[i + j] = static_cast<Limb>(t);
      borrow = static_cast<std::int64_t>(product >> 32) - (t >> 32);
    }
    const std::int64_t t = static_cast<std::int64_t>(u[j + n]) - borrow;
    u[j + n] = static_cast<Limb>(t);
    if (t < 0) {  // qhat was one too large: add the divisor back
      --qhat;
      std::uint64_t carry = 0;
      for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t sum = static_cast<std::uint64_t>(u[i + j]) + v[i] + carry;
        u[i + j] = static_cast<Limb>(sum);
        carry = sum >> 32;
      }
      // The carry out of this limb is lost in the cast; it cancels the borrow that made t
      // negative.
      u[j + n] = static_cast<Limb>(u[j + n] + carry);
    }
    quotient[j] = static_cast<Limb>(qhat);
  }
  trim(quotient);
  u.resize(n);
  trim(u);
  remainder = shiftedRight(u, static_cast<std::size_t>(shift));
}

// num = q * den + remainder; tooLarge when q does not fit in 64 bits.
std::uint64_t divide(const Big& num, const Big& den, Big& remainder, bool& tooLarge) {
  Big quotient;
  divideBig(num, den, quotient, remainder);
  tooLarge = quotient.size() > 2;
  return toU64(quotient);
}

// 5^k, kept once computed: the tests ask for every exponent of the extended range.
const Big& powerOfFive(std::size_t k) {
  // powers[k] is 5^k, grown one step at a time. The returned reference points into the vector, so
  // a later call with a larger k can invalidate it; the caller must use or copy it first.
  static std::vector<Big> powers{Big{1}};
  while (powers.size() <= k) {
    Big next = powers.back();
    multiplySmall(next, 5);
    powers.push_back(std::move(next));
  }
  return powers[k];
}

constexpr std::uint64_t kTenTo17 = 100000000000000000ull;
constexpr std::uint64_t kTenTo18 = 1000000000000000000ull;

}  // namespace

// Finds E so that q = magnitude x 10^(18 - E) has 18 digits, with 10^f split into 5^f x 2^f. For
// 1, significand is 2^63, binaryExponent -63, fives 17 and twos -46, so q = 2^63 x 5^17 / 2^46 =
// 10^17 and E is 1. magnitude must be positive, finite and normal.
DecimalDigits significantDigits18(Extended magnitude) {
  // magnitude = significand x 2^binaryExponent, exactly.
  int binary;
  const Extended fraction = std::frexp(magnitude, &binary);  // [0.5, 1)
  // The fraction has at most 64 bits, so scaling by 2^64 gives an integer in [2^63, 2^64) and the
  // cast loses nothing.
  const std::uint64_t significand = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
  const long binaryExponent = binary - 64;
  // E, the number of digits before the point, first estimated, then corrected by the
  // exact quotient.
  int decimal = static_cast<int>(std::floor(binary * 0.30102999566398119521)) + 1;
  std::uint64_t q = 0;
  Big remainder, den;
  for (int attempt = 0; attempt < 8; ++attempt) {
    const long fives = 18 - decimal;
    const long twos = binaryExponent + fives;
    Big num = fromU64(significand);
    den = Big{1};
    if (fives >= 0) {
      num = multiply(num, powerOfFive(static_cast<std::size_t>(fives)));
    } else {
      den = powerOfFive(static_cast<std::size_t>(-fives));
    }
    if (twos >= 0) {
      shiftLeft(num, static_cast<std::size_t>(twos));
    } else {
      shiftLeft(den, static_cast<std::size_t>(-twos));
    }
    bool tooLarge;
    q = divide(num, den, remainder, tooLarge);
    // tooLarge comes first because q then holds only the low 64 bits. For 9, binary is 4 and the
    // first guess 2 gives 9 x 10^16, too small, so the next round uses 1.
    if (tooLarge || q >= kTenTo18) {
      ++decimal;
    } else if (q < kTenTo17) {
      --decimal;
    } else {
      break;
    }
  }
  // Round to nearest, ties to even, on the exact remainder.
  Big twice = remainder;
  add(twice, remainder);
  const int half = compare(twice, den);
  if (half > 0 || (half == 0 && (q & 1))) ++q;
  // Rounding 999...9 up makes a 19-digit number; the digits become 100...0 and the exponent takes
  // the extra place.
  if (q == kTenTo18) {
    q = kTenTo17;
    ++decimal;
  }
  DecimalDigits result;
  for (int i = 17; i >= 0; --i) {
    result.digits[i] = static_cast<char>('0' + q % 10);
    q /= 10;
  }
  result.digits[18] = 0;
  result.exponent = decimal;
  return result;
}

std::int64_t roundToInt64(Extended value) {
  // The x87 store converts under the control word's rounding (to nearest, ties to even) and
  // stores the integer indefinite, 0x8000000000000000, for anything it cannot represent.
  std::int64_t result;
  // The instruction takes the value from the top of the x87 stack and pops it; the st clobber
  // tells the compiler so.
  asm("fistpll %0" : "=m"(result) : "t"(value) : "st");
  return result;
}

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

// Rejected encodings return early; the rest become digits, count and exponent, read as 0.d1d2... x
// 10^exponent, and the layout depends on the last two alone. 123.5 has digits 1235, count 4 and
// exponent 3, so the point goes after the third digit.
ByteText formatNumber(Extended value) {
  constexpr int precision = 15;
  char digits[20];
  int exponent;
  int count;
  // Classified by the bits of the format itself: the library's classification takes the
  // pseudo-denormals (biased exponent 0, integer bit set) for normal numbers, and knows
  // nothing of unnormals (integer bit clear), which the processor rejects like NaN.
  std::uint64_t significand;
  std::uint16_t signAndExponent;
  std::memcpy(&significand, &value, 8);
  std::memcpy(&signAndExponent, reinterpret_cast<const unsigned char*>(&value) + 8, 2);
  const bool negative = (signAndExponent & 0x8000) != 0;
  const unsigned biased = signAndExponent & 0x7FFFu;
  const bool integerBit = (significand >> 63) != 0;
  if (biased == 0 || !integerBit) return byteText("0");  // zero, below the normal range, unnormal
  // The shift drops the integer bit; with all other bits clear, what remains is infinity.
  if (biased == 0x7FFF && (significand << 1) != 0) return byteText("0");  // NaN
  if (biased == 0x7FFF) {
    // Infinity is written as 9.99999999999999E+998, since the exponent shown is one less than 999.
    std::memset(digits, '9', precision);
    count = precision;
    exponent = 999;
  } else {
    const DecimalDigits exact = significantDigits18(negative ? -value : value);
    std::memcpy(digits, exact.digits, 18);
    exponent = exact.exponent;
    // Round to 15 digits by the 16th digit alone.
    const int next = digits[precision] - '0';
    // A 5 goes up only when the 15th digit is odd; the 17th and 18th digits are not looked at.
    const bool up = next > 5 || (next == 5 && ((digits[precision - 1] - '0') & 1));
    count = precision;
    if (up) {
      int i = precision - 1;
      while (i >= 0 && digits[i] == '9') digits[i--] = '0';
      if (i >= 0) {
        ++digits[i];
      } else {
        // Here all 15 digits were nines and are now zeros: 999999999999999.5 becomes 1 with
        // exponent 16.
        digits[0] = '1';
        ++exponent;
      }
    }
    while (count > 1 && digits[count - 1] == '0') --count;
  }

  // The longest text has 23 bytes: sign, 15 digits, point, E, sign and a four-digit exponent.
  char out[48];
  int n = 0;
  if (negative) out[n++] = '-';
  const auto exponentForm = [&] {
    out[n++] = digits[0];
    if (count > 1) {
      out[n++] = '.';
      for (int i = 1; i < count; ++i) out[n++] = digits[i];
    }
    out[n++] = 'E';
    const int shown = exponent - 1;
    out[n++] = shown >= 0 ? '+' : '-';
    char reversed[8];
    int r = 0;
    for (int v = shown >= 0 ? shown : -shown; r == 0 || v != 0; v /= 10) reversed[r++] = static_cast<char>('0' + v % 10);
    while (r > 0) out[n++] = reversed[--r];
  };
  // No decimals are needed. 100000 has count 1 and exponent 6, so five zeros follow; 1e15 has
  // exponent 16 and takes the E form.
  if (exponent >= count) {
    if (exponent <= precision) {
      for (int i = 0; i < count; ++i) out[n++] = digits[i];
      for (int i = count; i < exponent; ++i) out[n++] = '0';
    } else {
      exponentForm();
    }
  } else if (count - exponent <= precision) {
    // At most 15 decimals are needed here. No zero is written before the point: 0.05 has exponent
    // -1, so one zero goes between the point and the 5.
    if (exponent > 0) {
      for (int i = 0; i < exponent; ++i) out[n++] = digits[i];
      out[n++] = '.';
      for (int i = exponent; i < count; ++i) out[n++] = digits[i];
    } else {
      out[n++] = '.';
      for (int i = 0; i < -exponent; ++i) out[n++] = '0';
      for (int i = 0; i < count; ++i) out[n++] = digits[i];
    }
  } else {
    exponentForm();
  }
  return byteText(std::string_view(out, static_cast<std::size_t>(n)));
}
