// Writing a number as text: counts and lengths for messages and file names. The digits are
// derived by exact integer arithmetic, so every build writes the same text.
#pragma once

#include "text/extended.h"
#include "text/text.h"

// The decimal text of `value` with at most 15 significant digits: '7', '-1', '-.25', '1E+15'.
ByteText formatNumber(Extended value);

// The correctly rounded first 18 significant digits of a finite, normal, non-zero value, and
// its decimal exponent E (value = 0.d1d2...d18 x 10^E). Exposed for the tests that check it
// against an independent reference.
struct DecimalDigits {
  char digits[19];  // 18 digits and a terminator
  int exponent;
};
DecimalDigits significantDigits18(Extended magnitude);
