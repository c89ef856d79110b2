/*
 * Does schoolbook arithmetic on limb vectors, carrying the upper half of each 64-bit intermediate
 * into the next limb. Operands must come without leading zero limbs, because compare goes by
 * length before it looks at a limb, and divide relies on compare and on a nonzero top limb. For a
 * divisor of two or more limbs, divide scales both operands with shiftLeft, works out one quotient
 * limb per round and scales the remainder back with shiftedRight.
 */
#include "text/big_integer.h"

namespace big_integer {
namespace {

void trim(BigInteger& a) {
  while (!a.empty() && a.back() == 0) a.pop_back();
}

BigInteger shiftedRight(const BigInteger& a, std::size_t bits) {
  const std::size_t limbs = bits / 32, rest = bits % 32;
  if (limbs >= a.size()) return {};
  BigInteger result(a.begin() + static_cast<std::ptrdiff_t>(limbs), a.end());
  // A shift by whole limbs must skip this, as shifting a 32-bit limb by 32 is undefined. Going
  // upwards reads each higher limb before it is changed: {0, 3} shifted by 1 gives {0x80000000,
  // 1}.
  if (rest) {
    for (std::size_t i = 0; i < result.size(); ++i) {
      const Limb high = i + 1 < result.size() ? result[i + 1] : 0;
      result[i] = (result[i] >> rest) | (high << (32 - rest));
    }
  }
  trim(result);
  return result;
}

}  // namespace

BigInteger fromU64(std::uint64_t v) {
  BigInteger a{static_cast<Limb>(v), static_cast<Limb>(v >> 32)};
  trim(a);
  return a;
}

std::uint64_t lowU64(const BigInteger& a) {
  std::uint64_t v = 0;
  if (a.size() > 0) v |= a[0];
  if (a.size() > 1) v |= static_cast<std::uint64_t>(a[1]) << 32;
  return v;
}

int compare(const BigInteger& a, const BigInteger& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (std::size_t i = a.size(); i > 0; --i) {
    if (a[i - 1] != b[i - 1]) return a[i - 1] < b[i - 1] ? -1 : 1;
  }
  return 0;
}

void add(BigInteger& a, const BigInteger& b) {
  if (a.size() < b.size()) a.resize(b.size(), 0);
  std::uint64_t carry = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const std::uint64_t t = static_cast<std::uint64_t>(a[i]) + (i < b.size() ? b[i] : 0) + carry;
    a[i] = static_cast<Limb>(t);
    carry = t >> 32;
  }
  if (carry) a.push_back(static_cast<Limb>(carry));
}

void multiplySmall(BigInteger& a, Limb factor) {
  std::uint64_t carry = 0;
  for (Limb& limb : a) {
    const std::uint64_t product = static_cast<std::uint64_t>(limb) * factor + carry;
    limb = static_cast<Limb>(product);
    carry = product >> 32;
  }
  if (carry) a.push_back(static_cast<Limb>(carry));
}

BigInteger multiply(const BigInteger& a, const BigInteger& b) {
  if (a.empty() || b.empty()) return {};
  BigInteger result(a.size() + b.size(), 0);
  for (std::size_t i = 0; i < a.size(); ++i) {
    std::uint64_t carry = 0;
    for (std::size_t j = 0; j < b.size(); ++j) {
      // Cannot overflow: with every term at its largest, the sum is exactly 2^64 - 1.
      const std::uint64_t t = static_cast<std::uint64_t>(a[i]) * b[j] + result[i + j] + carry;
      result[i + j] = static_cast<Limb>(t);
      carry = t >> 32;
    }
    // A plain store is enough, since earlier rows end one limb below this one.
    result[i + b.size()] = static_cast<Limb>(carry);
  }
  trim(result);
  return result;
}

void shiftLeft(BigInteger& a, std::size_t bits) {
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

// The results are cleared first, so neither may be the same object as an operand.
void divide(const BigInteger& num, const BigInteger& den, BigInteger& quotient, BigInteger& remainder) {
  quotient.clear();
  remainder.clear();
  if (compare(num, den) < 0) {
    remainder = num;
    return;
  }
  const std::size_t n = den.size();
  // The long division below reads the divisor's second limb from the top, so a single limb needs
  // its own way. The rest stays below the divisor, so each partial quotient fits a limb.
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
  // Scales the divisor until its top bit is set, which keeps the trial quotients close to the true
  // ones; a top limb of 0x20000000 gives 2. A zero top limb would never end the loop.
  for (Limb top = den.back(); !(top & 0x80000000u); top <<= 1) ++shift;
  BigInteger v = den, u = num;
  shiftLeft(v, static_cast<std::size_t>(shift));
  shiftLeft(u, static_cast<std::size_t>(shift));
  // The shift may or may not have added a limb, but the first round reads u[m + n], one past the
  // numerator's own limbs.
  u.resize(num.size() + 1, 0);
  quotient.assign(m + 1, 0);
  constexpr std::uint64_t base = 1ull << 32;
  for (std::size_t j = m + 1; j-- > 0;) {
    const std::uint64_t top = (static_cast<std::uint64_t>(u[j + n]) << 32) | u[j + n - 1];
    std::uint64_t qhat = top / v[n - 1];
    std::uint64_t rhat = top % v[n - 1];
    // Lowers the trial while the next limb proves it too large. 0x80000000FFFFFFFE over 0x80000000
    // starts at base + 1 and comes down to base - 1 in two steps. Once rhat reaches base the test
    // can no longer hold, and shifting rhat would overflow.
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
      // A negative t shifts to -1 and so adds one to the borrow: 0 minus 1 stores 0xFFFFFFFF and
      // borrows 1 more.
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
      // The carry wraps the top limb back to 0 and cancels the borrow. {3, 0, 0x80000000} over {1,
      // 0, 0x20000000} comes this way: the trial 4 becomes 3, and the remainder is {0, 0,
      // 0x20000000}.
      u[j + n] = static_cast<Limb>(u[j + n] + carry);
    }
    quotient[j] = static_cast<Limb>(qhat);
  }
  trim(quotient);
  u.resize(n);
  trim(u);
  // The scaling left the quotient alone but multiplied the remainder, so only that is shifted
  // back.
  remainder = shiftedRight(u, static_cast<std::size_t>(shift));
}

}  // namespace big_integer
