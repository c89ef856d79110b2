/*
 * Checks the big-integer arithmetic in two ways. Where the compiler has a 128-bit type, results
 * for small operands are compared with the built-in operators. Larger divisions are checked by
 * multiplying back and adding the remainder, which leans on multiply and add being right, and
 * those are tested against the built-in type. The random generators have fixed seeds, so a failing
 * round comes up again in the next run.
 */
#include "text/big_integer.h"

#include <gtest/gtest.h>

#include <random>

using big_integer::BigInteger;

namespace {

// Limbs that drive the long division into its rare corrections: all ones, the top bit alone,
// zero.
BigInteger randomNumber(std::mt19937& random, std::size_t limbs) {
  BigInteger a(limbs);
  for (auto& limb : a) {
    // A quarter of the limbs are all ones, an eighth have the top bit alone, an eighth are zero
    // and half are plain random values.
    switch (random() % 4) {
      case 0: limb = 0xFFFFFFFFu; break;
      case 1: limb = random() % 2 ? 0x80000000u : 0; break;
      default: limb = static_cast<big_integer::Limb>(random()); break;
    }
  }
  while (!a.empty() && a.back() == 0) a.pop_back();
  // Dropping leading zero limbs can leave fewer than asked for, even none, so callers must check a
  // divisor for zero.
  return a;
}

// The division checked by its definition: numerator = quotient x denominator + remainder,
// remainder below the denominator, and neither result with a leading zero limb.
void expectDivision(const BigInteger& num, const BigInteger& den) {
  BigInteger quotient, remainder;
  big_integer::divide(num, den, quotient, remainder);
  BigInteger back = big_integer::multiply(quotient, den);
  big_integer::add(back, remainder);
  EXPECT_EQ(back, num) << testing::PrintToString(num) << " / " << testing::PrintToString(den);
  // Multiplying back does not settle it alone: 7 over 3 as 1 with remainder 4 would pass too. The
  // bound on the remainder makes the quotient unique.
  EXPECT_LT(big_integer::compare(remainder, den), 0);
  EXPECT_TRUE(quotient.empty() || quotient.back() != 0);
  EXPECT_TRUE(remainder.empty() || remainder.back() != 0);
}

}  // namespace

#ifdef __SIZEOF_INT128__

namespace {

using U128 = unsigned __int128;

// Holds four limbs at most; the top ones of a longer number would be shifted out unnoticed.
U128 wide(const BigInteger& a) {
  U128 v = 0;
  for (std::size_t i = a.size(); i > 0; --i) v = (v << 32) | a[i - 1];
  return v;
}

}  // namespace

TEST(BigInteger, DivisionAgreesWithBuiltIn128BitArithmetic) {
  // The first three are the classic cases of the algorithm's corrections: a trial quotient
  // one too large that only the full subtraction shows, and the divisor added back.
  const struct {
    BigInteger num, den;
  } rows[] = {
      {{0, 0xFFFFFFFEu, 0x80000000u}, {0xFFFFFFFFu, 0x80000000u}},
      {{3, 0, 0x80000000u}, {1, 0, 0x20000000u}},
      {{0, 0, 0x80000000u, 0x7FFFFFFFu}, {1, 0, 0x80000000u}},
      {{0, 0, 0, 0x80000000u}, {0xFFFFFFFFu, 0xFFFFFFFFu}},
      {{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}, {0xFFFFFFFFu, 1}},
      {{7}, {7}},
      {{6}, {7}},
      {{5, 1}, {0, 1}},
      {{}, {3}},
      {{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}, {0x10}},  // one limb: the short division
  };
  // The plain rows take the short ways through divide: 6 over 7 and 0 over 3 return at the first
  // comparison, and 7 over 7 has a one-limb divisor. {5, 1} over {0, 1} is the smallest long
  // division, a single round giving 1 with remainder 5.
  for (const auto& row : rows) {
    BigInteger quotient, remainder;
    big_integer::divide(row.num, row.den, quotient, remainder);
    EXPECT_TRUE(wide(quotient) == wide(row.num) / wide(row.den)) << testing::PrintToString(row.num);
    EXPECT_TRUE(wide(remainder) == wide(row.num) % wide(row.den)) << testing::PrintToString(row.num);
    expectDivision(row.num, row.den);
  }
  std::mt19937 random(77);
  for (int round = 0; round < 100000; ++round) {
    // One to four limbs, the most that wide can hold.
    const BigInteger num = randomNumber(random, 1 + random() % 4);
    const BigInteger den = randomNumber(random, 1 + random() % 4);
    if (den.empty()) continue;
    BigInteger quotient, remainder;
    big_integer::divide(num, den, quotient, remainder);
    ASSERT_TRUE(wide(quotient) == wide(num) / wide(den)) << testing::PrintToString(num) << " / " << testing::PrintToString(den);
    ASSERT_TRUE(wide(remainder) == wide(num) % wide(den)) << testing::PrintToString(num) << " / " << testing::PrintToString(den);
  }
}

TEST(BigInteger, ProductsAndShiftsAgreeWithBuiltIn128BitArithmetic) {
  std::mt19937 random(78);
  for (int round = 0; round < 20000; ++round) {
    // At most two limbs each, so that the product and a shift by up to 63 bits still fit into 128
    // bits.
    const BigInteger a = randomNumber(random, random() % 3);
    const BigInteger b = randomNumber(random, random() % 3);
    EXPECT_TRUE(wide(big_integer::multiply(a, b)) == wide(a) * wide(b));
    BigInteger sum = a;
    big_integer::add(sum, b);
    EXPECT_TRUE(wide(sum) == wide(a) + wide(b));
    const auto factor = static_cast<big_integer::Limb>(random());
    BigInteger scaled = a;
    big_integer::multiplySmall(scaled, factor);
    EXPECT_TRUE(wide(scaled) == wide(a) * factor);
    // Covers no shift at all, shifts within a limb, exactly one limb (32) and a limb with bits
    // left over (33 to 63).
    const std::size_t bits = random() % 64;
    BigInteger shifted = a;
    big_integer::shiftLeft(shifted, bits);
    EXPECT_TRUE(wide(shifted) == wide(a) << bits);
    EXPECT_EQ(big_integer::compare(a, b), wide(a) < wide(b) ? -1 : wide(a) == wide(b) ? 0 : 1);
  }
  EXPECT_EQ(big_integer::fromU64(0), BigInteger{});
  // The braces make one limb with the value 5, not five zero limbs.
  EXPECT_EQ(big_integer::fromU64(5), BigInteger{5});
  // Passes through the limbs {0x9ABCDEF0, 0x12345678}, low half first.
  EXPECT_EQ(big_integer::lowU64(big_integer::fromU64(0x123456789ABCDEF0ull)), 0x123456789ABCDEF0ull);
}

#endif

TEST(BigInteger, LongDivisionOfLargeNumbersByItsDefinition) {
  std::mt19937 random(79);
  for (int round = 0; round < 20000; ++round) {
    // Up to 39 limbs over up to 20, far beyond the built-in type. The numerator may be zero or the
    // shorter of the two, which must give a zero quotient.
    const BigInteger num = randomNumber(random, random() % 40);
    const BigInteger den = randomNumber(random, 1 + random() % 20);
    if (den.empty()) continue;
    expectDivision(num, den);
  }
}
