// The x87 and SSE floating-point state. nletter computes with the x87 extended format under
// its own control word, and every call into the system saves that state first and restores
// it after, whatever the system did to it in between.
#pragma once

#include <cstdint>

namespace platform {

// Extended precision (64-bit significand), round to nearest even, every exception masked.
inline constexpr std::uint16_t kProgramControlWord = 0x133F;

struct alignas(16) FloatState {
  unsigned char area[512];
};

// Bit 6 of the control word is reserved and reads back as 1 on current processors: compare
// words through this mask.
inline constexpr std::uint16_t kControlWordBits = 0x1F3F;

inline std::uint16_t x87ControlWord() {
  std::uint16_t word;
  asm volatile("fnstcw %0" : "=m"(word));
  return word;
}

inline void setX87ControlWord(std::uint16_t word) { asm volatile("fldcw %0" : : "m"(word)); }

// Saves the whole state and gives the processor its default settings, so that a system
// function runs as it expects to.
inline void saveFloatStateAndReset(FloatState& state) {
  const std::uint32_t defaultMxcsr = 0x1F80;
  asm volatile("fxsave %0\n\tfninit\n\tldmxcsr %1" : "=m"(state.area) : "m"(defaultMxcsr) : "memory");
}

inline void restoreFloatState(const FloatState& state) {
  asm volatile("fxrstor %0" : : "m"(state.area) : "memory");
}

// Keeps the caller's floating-point state across a scope that calls the system.
class FloatStateKeeper {
 public:
  FloatStateKeeper() { saveFloatStateAndReset(state_); }
  ~FloatStateKeeper() { restoreFloatState(state_); }
  FloatStateKeeper(const FloatStateKeeper&) = delete;
  FloatStateKeeper& operator=(const FloatStateKeeper&) = delete;

 private:
  FloatState state_;
};

}  // namespace platform
