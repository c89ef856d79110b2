#include "text/number_formatting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iomanip>
#include <random>

#include "test_support.h"

TEST(FormatNumber, Table) {
  const struct {
    Extended value;
    const char* expected;
  } rows[] = {
      {7, "7"},  {-1, "-1"},  {0, "0"},  {-0.0L, "0"},  {2147483647, "2147483647"},
      {-2147483648.0L, "-2147483648"},  {100000, "100000"},  {999999999999999, "999999999999999"},
      {1e15L, "1E+15"},  {1234567890123456, "1.23456789012346E+15"},  {0.5L, ".5"},
      {-0.25L, "-.25"},  {123.5L, "123.5"},  {1e-15L, ".000000000000001"},  {1e-16L, "1E-16"},
      {1.5e-20L, "1.5E-20"},  {INFINITY, "9.99999999999999E+998"},
      {-INFINITY, "-9.99999999999999E+998"},  {NAN, "0"},  {0x1p-16440L, "0"},
      {0x1p127L, "1.70141183460469E+38"},  {12, "12"},  {-3, "-3"},
      {999999999999999.5L, "1E+15"},  {0.1L, ".1"},  {7.6L, "7.6"},
      // A tie at the sixteenth significant digit goes to the even fifteenth, either way.
      {1234567890123425, "1.23456789012342E+15"},  {1234567890123435, "1.23456789012344E+15"},
      {-1234567890123425, "-1.23456789012342E+15"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(str(formatNumber(row.value)), row.expected) << std::setprecision(21) << row.value;
  }
}

TEST(FormatNumber, EighteenDigitsAgreeWithAnExactReference) {
  // glibc's printf converts long double exactly and rounds to nearest even, so its first 18
  // digits are the reference for ours, across the whole range of normal values.
  std::mt19937_64 random(2026);
  for (int round = 0; round < 200000; ++round) {
    // Setting the top bit gives a normalized 64-bit significand, which the extended format holds
    // without rounding.
    const std::uint64_t significand = random() | (1ull << 63);
    const int exponent = static_cast<int>(random() % 32765) - 16382 - 63;
    const Extended value = std::ldexp(static_cast<Extended>(significand), exponent);
    if (!std::isnormal(value)) continue;
    char reference[64];
    std::snprintf(reference, sizeof reference, "%.17Le", value);
    std::string digits = std::string(1, reference[0]) + std::string(reference + 2, 17);
    // printf writes d.ddd and DecimalDigits means 0.ddd, so the exponents differ by one: 1 prints
    // with e+00 but has exponent 1 here.
    const int referenceExponent = std::atoi(std::strchr(reference, 'e') + 1) + 1;
    const DecimalDigits ours = significantDigits18(value);
    ASSERT_EQ(std::string(ours.digits), digits) << reference;
    ASSERT_EQ(ours.exponent, referenceExponent) << reference;
  }
}

TEST(FormatNumber, EncodingsTheProcessorRejectsOrCallsTiny) {
  // Found by fuzzing: the library takes a pseudo-denormal for a normal number.
  const struct {
    std::uint64_t significand;
    std::uint16_t signAndExponent;
  } rows[] = {
      {0xBFFF800000000001ull, 0x0000},  // pseudo-denormal: biased exponent 0, integer bit set
      {0x4000000000000000ull, 0x3FFF},  // unnormal: integer bit clear
      {0x0000000000000000ull, 0x7FFF},  // pseudo-infinity
      {0xC000000000000000ull, 0xFFFF},  // NaN
      {0x0000000000000001ull, 0x0000},  // denormal
  };
  for (const auto& row : rows) {
    Extended value = 0;
    std::memcpy(&value, &row.significand, 8);
    std::memcpy(reinterpret_cast<unsigned char*>(&value) + 8, &row.signAndExponent, 2);
    EXPECT_EQ(str(formatNumber(value)), "0") << std::hex << row.significand << " " << row.signAndExponent;
  }
}
