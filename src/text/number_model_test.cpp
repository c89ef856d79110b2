// parseNumber against a model of its algorithm written here with exact integer arithmetic:
// every product and the final multiplication or division rounded to a 64-bit significand,
// ties to even, as the x87 does under the program's control word.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "test_support.h"
#include "text/number_parsing.h"

#include "number_model.h"

#ifdef __SIZEOF_INT128__

TEST(ParseNumberModel, AgreesOnRandomDigitStrings) {
  std::mt19937 random(4242);
  for (int round = 0; round < 200000; ++round) {
    std::string text;
    if (random() % 4 == 0) text += random() % 2 ? '-' : '+';
    const int digits = 1 + static_cast<int>(random() % 30);
    const int pointAt = random() % 3 == 0 ? -1 : static_cast<int>(random() % (digits + 1));
    const int leadingZeros = random() % 4 == 0 ? static_cast<int>(random() % 5) : 0;
    for (int z = 0; z < leadingZeros; ++z) text += '0';
    for (int d = 0; d < digits; ++d) {
      if (d == pointAt) text += '.';
      text += static_cast<char>('0' + random() % 10);
    }
    if (pointAt == digits) text += '.';
    if (random() % 2) {
      text += "eEdD"[random() % 4];
      if (random() % 2) text += random() % 2 ? '-' : '+';
      text += std::to_string(random() % 420);
    }
    const long double expected = number_model::model(text);
    const long double got = parseNumber(B(text), 1);
    ASSERT_EQ(got, expected) << text;
    ASSERT_EQ(std::signbit(got), std::signbit(expected)) << text;
  }
}

#endif
