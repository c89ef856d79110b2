// Deterministic dictionaries for the benchmarks: a header line, then words of 2 to 15
// letters, one in twenty holding one non-ASCII letter (two UTF-8 bytes), lines ended by LF.
#pragma once

#include <cstdint>
#include <string>

inline std::string generateDictionary(std::size_t lines, std::uint32_t seed = 20261214) {
  std::string text = "GENERATED WORD LIST\n";
  text.reserve(lines * 9 + 32);
  std::uint32_t state = seed;
  const auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  for (std::size_t i = 0; i < lines; ++i) {
    const unsigned length = 2 + next() % 7 + next() % 8;  // 2 to 15, most around 8
    const bool accented = next() % 20 == 0;
    const unsigned accentAt = accented ? next() % length : length;
    for (unsigned k = 0; k < length; ++k) {
      if (k == accentAt) {
        text += "\xC3\xA9";  // é
      } else {
        text += static_cast<char>('a' + next() % 26);
      }
    }
    text += '\n';
  }
  return text;
}
