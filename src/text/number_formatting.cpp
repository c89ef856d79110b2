#include "text/number_formatting.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "text/big_integer.h"

namespace {

using big_integer::BigInteger;

// num = q * den + remainder; tooLarge when q does not fit in 64 bits.
std::uint64_t quotientOf(const BigInteger& num, const BigInteger& den, BigInteger& remainder, bool& tooLarge) {
  BigInteger quotient;
  big_integer::divide(num, den, quotient, remainder);
  tooLarge = quotient.size() > 2;
  return big_integer::lowU64(quotient);
}

// 5^k, kept once computed: the tests ask for every exponent of the extended range.
const BigInteger& powerOfFive(std::size_t k) {
  static std::vector<BigInteger> powers{BigInteger{1}};
  while (powers.size() <= k) {
    BigInteger next = powers.back();
    big_integer::multiplySmall(next, 5);
    powers.push_back(std::move(next));
  }
  return powers[k];
}

constexpr std::uint64_t kTenTo17 = 100000000000000000ull;
constexpr std::uint64_t kTenTo18 = 1000000000000000000ull;

}  // namespace

DecimalDigits significantDigits18(Extended magnitude) {
  // magnitude = significand x 2^binaryExponent, exactly.
  int binary;
  const Extended fraction = std::frexp(magnitude, &binary);  // [0.5, 1)
  const std::uint64_t significand = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
  const long binaryExponent = binary - 64;
  // E, the number of digits before the point, first estimated, then corrected by the
  // exact quotient.
  int decimal = static_cast<int>(std::floor(binary * 0.30102999566398119521)) + 1;
  std::uint64_t q = 0;
  BigInteger remainder, den;
  for (int attempt = 0; attempt < 8; ++attempt) {
    const long fives = 18 - decimal;
    const long twos = binaryExponent + fives;
    BigInteger num = big_integer::fromU64(significand);
    den = BigInteger{1};
    if (fives >= 0) {
      num = big_integer::multiply(num, powerOfFive(static_cast<std::size_t>(fives)));
    } else {
      den = powerOfFive(static_cast<std::size_t>(-fives));
    }
    if (twos >= 0) {
      big_integer::shiftLeft(num, static_cast<std::size_t>(twos));
    } else {
      big_integer::shiftLeft(den, static_cast<std::size_t>(-twos));
    }
    bool tooLarge;
    q = quotientOf(num, den, remainder, tooLarge);
    if (tooLarge || q >= kTenTo18) {
      ++decimal;
    } else if (q < kTenTo17) {
      --decimal;
    } else {
      break;
    }
  }
  // Round to nearest, ties to even, on the exact remainder.
  BigInteger twice = remainder;
  big_integer::add(twice, remainder);
  const int half = big_integer::compare(twice, den);
  if (half > 0 || (half == 0 && (q & 1))) ++q;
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
  if (biased == 0x7FFF && (significand << 1) != 0) return byteText("0");  // NaN
  if (biased == 0x7FFF) {
    std::memset(digits, '9', precision);
    count = precision;
    exponent = 999;
  } else {
    const DecimalDigits exact = significantDigits18(negative ? -value : value);
    std::memcpy(digits, exact.digits, 18);
    exponent = exact.exponent;
    // Round to 15 digits by the 16th digit alone.
    const int next = digits[precision] - '0';
    const bool up = next > 5 || (next == 5 && ((digits[precision - 1] - '0') & 1));
    count = precision;
    if (up) {
      int i = precision - 1;
      while (i >= 0 && digits[i] == '9') digits[i--] = '0';
      if (i >= 0) {
        ++digits[i];
      } else {
        digits[0] = '1';
        ++exponent;
      }
    }
    while (count > 1 && digits[count - 1] == '0') --count;
  }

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
  if (exponent >= count) {
    if (exponent <= precision) {
      for (int i = 0; i < count; ++i) out[n++] = digits[i];
      for (int i = count; i < exponent; ++i) out[n++] = '0';
    } else {
      exponentForm();
    }
  } else if (count - exponent <= precision) {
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
