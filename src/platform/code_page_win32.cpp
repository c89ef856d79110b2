// The process's ANSI code page on Windows: the system's own conversions.
#include <windows.h>

#include <climits>

#include "platform/platform.h"

namespace platform {

std::size_t ansiToWide(const std::uint8_t* bytes, std::size_t count, char16_t* out,
                       std::size_t capacity) {
  // The Windows call takes int lengths. A larger count could turn negative in the cast, and -1
  // would make the call read up to a terminating zero.
  if (count > INT_MAX || capacity > INT_MAX) return 0;
  const int n = MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, reinterpret_cast<LPCCH>(bytes),
                                    static_cast<int>(count), reinterpret_cast<LPWSTR>(out),
                                    static_cast<int>(capacity));
  // With capacity 0 the call returns the units needed; it returns 0 on failure, such as a buffer
  // that is too small.
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

std::size_t wideToAnsi(const char16_t* units, std::size_t count, std::uint8_t* out,
                       std::size_t capacity) {
  if (count > INT_MAX || capacity > INT_MAX) return 0;
  // The null default character leaves the choice of replacement to the system.
  const int n = WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWCH>(units), static_cast<int>(count),
                                    reinterpret_cast<LPSTR>(out), static_cast<int>(capacity), nullptr,
                                    nullptr);
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

}  // namespace platform
