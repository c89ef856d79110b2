// The process's ANSI code page on POSIX: Windows-1252, the code page of a Western European
// Windows system, whatever the locale.
#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace platform {
namespace {

// Windows-1252: bytes 0x80 to 0x9F as Windows maps them, the five it leaves undefined to the
// C1 controls of the same value; every other byte is its own code point.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t widenByte(std::uint8_t byte) {
  return byte >= 0x80 && byte <= 0x9F ? kHighControls[byte - 0x80] : static_cast<char16_t>(byte);
}

std::uint8_t narrowUnit(char16_t unit) {
  if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return static_cast<std::uint8_t>(unit);
  for (int i = 0; i < 32; ++i) {
    if (kHighControls[i] == unit) return static_cast<std::uint8_t>(0x80 + i);
  }
  return '?';
}

}  // namespace

std::size_t ansiToWide(const std::uint8_t* bytes, std::size_t count, char16_t* out,
                       std::size_t capacity) {
  if (!out) return count;
  if (capacity < count) return 0;
  for (std::size_t i = 0; i < count; ++i) out[i] = widenByte(bytes[i]);
  return count;
}

std::size_t wideToAnsi(const char16_t* units, std::size_t count, std::uint8_t* out,
                       std::size_t capacity) {
  if (!out) return count;
  if (capacity < count) return 0;
  for (std::size_t i = 0; i < count; ++i) out[i] = narrowUnit(units[i]);
  return count;
}

}  // namespace platform
