/*
 * Feeds literal texts to parseNumber and compares the results exactly, with no tolerance, since
 * the reader is meant to give the same value in each build. One table covers decimals, one the '&'
 * forms, and a third test covers texts without a number and the start position. A failed table row
 * shows its text and the value at 21 digits.
 */
#include "text/number_parsing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "test_support.h"

namespace {

// 21 significant digits are enough to tell two extended values with 64-bit significands apart.
std::string describe(Extended v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.21Lg", v);
  return buffer;
}

}  // namespace

TEST(ParseNumber, DecimalTable) {
  // For the 24-digit row: the reader keeps 18 digits and multiplies by 10^6, so the expected value
  // is built by the same single product.
  const Extended tenTo6 = 1000000.0L;
  const struct {
    std::string_view text;
    Extended expected;
  } rows[] = {
      {"7", 7},       {" 7", 7},       {"\t7", 7},      {"\r\n7", 7},   {"7abc", 7},
      {"7 8", 7},     {"7,5", 7},      {"7%", 7},       {"+7", 7},      {"-3", -3},
      {"7.6", 7.6L},  {"7.", 7},       {"007", 7},      {"7.000", 7},   {".5", 0.5L},
      {"+.5", 0.5L},  {"1.2.3", 1.2L}, {"1e1", 10},     {"1E1", 10},    {"1d1", 10},
      {"1D+1", 10},   {"100e-1", 10},  {"1e", 1},       {"1e+", 1},     {"1e-", 1},
      {"1e 2", 1},    {"1.5e3", 1500}, {"0x10", 0},     {"7.5", 7.5L},  {".05", 0.05L},
      {"123456789012345678901234", 123456789012345678.0L * tenTo6},
      {"1e4932", 0x1p127L},  {"1e65540", 0x1p127L}, {"1e-4934", 0},
      {"\v7", 0},  // only space, TAB, CR and LF are blanks
  };
  for (const auto& row : rows) {
    EXPECT_EQ(parseNumber(B(row.text), 1), row.expected)
        << "'" << row.text << "' gave " << describe(parseNumber(B(row.text), 1));
  }
}

TEST(ParseNumber, TextsWithoutANumberGiveZeroAndASignKeepsItsZero) {
  for (std::string_view text : {"", "   ", "abc", ".", "+", "+-7", "e5", "-", "-&H7"}) {
    const Extended v = parseNumber(B(text), 1);
    // Minus zero equals 0 here, so the sign needs the separate signbit check.
    EXPECT_EQ(v, 0) << "'" << text << "'";
    EXPECT_EQ(std::signbit(v), text.front() == '-') << "'" << text << "'";
  }
  EXPECT_EQ(parseNumber(B("12"), 3), 0) << "a start beyond the end";
  EXPECT_EQ(parseNumber(B("x 42"), 2), 42);
}

// Several rows differ only in suffix or leading zero, because these decide between a signed
// 16-bit, 32-bit or 64-bit reading.
TEST(ParseNumber, RadixTable) {
  const struct {
    std::string_view text;
    Extended expected;
  } rows[] = {
      {"&H7", 7},  {"&h7", 7},  {"&7", 7},  {"&O7", 7},  {"&Q7", 7},  {"&B111", 7},  {"&o17", 15},
      {"&HFF", 255},  {"&HFFFF", -1},  {"&HFFFF&", 65535},  {"&H0FFFF", 65535},
      {"&HFFFF?", 65535},  {"&H8000", -32768},  {"&HFFFFFFFF", -1},  {"&HFFFFFFFF&", -1},
      {"&HFFFFFFFF&&", 4294967295.0L},  {"&H0FFFFFFFF", 4294967295.0L},  {"&H10000", 65536},
      {"&H0FFFFFFFFFFFFFFFF", -1},  {"&HFFFFFFFFFFFFFFFF?", 0},  {"&H1FFFFFFFFFFFFFFFF", 0},
      {"&HFFFFFFFFFFFFFFFF", -1},  {"&H7FFFFFFFFFFFFFFF?", 9223372036854775807.0L},
      {"&", 0},  {"&H", 0},  {"&HG", 0},  {"&8", 0},  {"& 7", 0},  {"&H-7", 0},  {"&H7.5", 7},
      {"  &H10", 16},  {"&B2", 0},  {"&HZZ", 0},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(parseNumber(B(row.text), 1), row.expected)
        << "'" << row.text << "' gave " << describe(parseNumber(B(row.text), 1));
  }
}
