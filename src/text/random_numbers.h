// The generator behind the shuffle: one process-wide 32-bit state that starts every run at
// 0xFFFFFFFF and is never reseeded, so that a dictionary and a length always give the same
// order.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t kGeneratorStartState = 0xFFFFFFFFu;

// A whole number between the two bounds, both included, in either order. Advances the state
// by one step.
std::int32_t randomInRange(std::int32_t a, std::int32_t b);

std::uint32_t generatorState();
void setGeneratorState(std::uint32_t state);
