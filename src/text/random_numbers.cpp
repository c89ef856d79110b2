#include "text/random_numbers.h"

namespace {
std::uint32_t state = kGeneratorStartState;
}

std::int32_t randomInRange(std::int32_t a, std::int32_t b) {
  const std::int64_t low = a < b ? a : b;
  const std::int64_t high = a < b ? b : a;
  const std::uint64_t count = static_cast<std::uint64_t>(high - low + 1);  // 1 to 2^32
  state = state * 134775813u + 1u;
  const std::uint64_t k = state >> 1;  // the drawn fraction is k / 2^31
  // k * count < 2^63, and the shift floors toward minus infinity because it is added to low.
  return static_cast<std::int32_t>(low + static_cast<std::int64_t>((k * count) >> 31));
}

std::uint32_t generatorState() { return state; }

void setGeneratorState(std::uint32_t newState) { state = newState; }
