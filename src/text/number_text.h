// Numbers in text: reading the word length the user typed, and writing counts and lengths for
// messages and file names. Both work on the x87 extended format and give the same results on
// every build: the reading follows nletter's fixed algorithm (not a correctly rounded
// conversion), and the writing derives its digits by exact integer arithmetic.
#pragma once

#include <cstdint>
#include <limits>

#include "text/text.h"

using Extended = long double;
static_assert(std::numeric_limits<Extended>::digits == 64,
              "Extended must be the x87 80-bit format with its 64-bit significand");

// Reads one number from `text` at the 1-based byte position `start`; 0 when there is none.
Extended parseNumber(const ByteText& text, std::int32_t start);

// The decimal text of `value` with at most 15 significant digits: '7', '-1', '-.25', '1E+15'.
ByteText formatNumber(Extended value);

// Rounds to the nearest 64-bit integer, ties to even, as the processor converts: a value
// outside the 64-bit range, and NaN, give the pattern with only the top bit set.
std::int64_t roundToInt64(Extended value);

// The correctly rounded first 18 significant digits of a finite, normal, non-zero value, and
// its decimal exponent E (value = 0.d1d2...d18 x 10^E). Exposed for the tests that check it
// against an independent reference.
struct DecimalDigits {
  char digits[19];  // 18 digits and a terminator
  int exponent;
};
DecimalDigits significantDigits18(Extended magnitude);
