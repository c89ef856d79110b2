// Unsigned integers of any size, for the exact decimal digits of an extended value: as many
// 32-bit limbs as needed, little-endian, without leading zero limbs (zero is the empty
// vector). Every step uses 32-bit limbs and 64-bit intermediates, so that every build
// computes the same digits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace big_integer {

using Limb = std::uint32_t;
using BigInteger = std::vector<Limb>;

BigInteger fromU64(std::uint64_t value);
// The low 64 bits.
std::uint64_t lowU64(const BigInteger& a);

// -1, 0 or 1 as a is below, equal to or above b.
int compare(const BigInteger& a, const BigInteger& b);

void add(BigInteger& a, const BigInteger& b);
void multiplySmall(BigInteger& a, Limb factor);
BigInteger multiply(const BigInteger& a, const BigInteger& b);
void shiftLeft(BigInteger& a, std::size_t bits);

// Long division (Knuth's algorithm D): numerator = quotient x denominator + remainder, with
// the remainder below the denominator. The denominator must not be zero.
void divide(const BigInteger& numerator, const BigInteger& denominator, BigInteger& quotient,
            BigInteger& remainder);

}  // namespace big_integer
