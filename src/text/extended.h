// The program's number format, the x87 extended format, and its conversion to an integer.
// Reading and writing numbers (number_parsing.h, number_formatting.h) both work on it, and
// give the same results on every build.
#pragma once

#include <cstdint>
#include <limits>

using Extended = long double;
static_assert(std::numeric_limits<Extended>::digits == 64,
              "Extended must be the x87 80-bit format with its 64-bit significand");

// Rounds to the nearest 64-bit integer, ties to even, as the processor converts: a value
// outside the 64-bit range, and NaN, give the pattern with only the top bit set.
inline std::int64_t roundToInt64(Extended value) {
  // The x87 store converts under the control word's rounding (to nearest, ties to even) and
  // stores the integer indefinite, 0x8000000000000000, for anything it cannot represent.
  std::int64_t result;
  asm("fistpll %0" : "=m"(result) : "t"(value) : "st");
  return result;
}
