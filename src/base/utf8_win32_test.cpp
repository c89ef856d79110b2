/*
 * Checks the codec against MultiByteToWideChar on random well-formed text: units are built by
 * hand, encoded by the codec, then decoded by both, and both results must match.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "base/utf8.h"

TEST(Utf8OnWindows, AgreesWithTheSystemOnWellFormedInput) {
  std::mt19937 random(99);
  for (int round = 0; round < 5000; ++round) {
    // Random code points of every length class, surrogates left out.
    std::u16string units;
    const int count = 1 + static_cast<int>(random() % 12);
    for (int i = 0; i < count; ++i) {
      std::uint32_t c;
      switch (random() % 4) {
        case 0: c = random() % 0x80; break;
        case 1: c = 0x80 + random() % (0x800 - 0x80); break;
        case 2: c = 0x800 + random() % (0x10000 - 0x800); break;
        default: c = 0x10000 + random() % (0x110000 - 0x10000); break;
      }
      // A surrogate would be encoded as U+FFFD and not come back, so "A" stands in for it.
      if (c >= 0xD800 && c <= 0xDFFF) c = 0x41;
      if (c >= 0x10000) {
        units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
        units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
      } else {
        units += static_cast<char16_t>(c);
      }
    }
    std::string bytes(utf8::encodedLength(units.data(), units.size()), '\0');
    utf8::encode(units.data(), units.size(), reinterpret_cast<std::uint8_t*>(bytes.data()));
    // UTF-8 never decodes to more units than it has bytes, so this is room enough.
    std::u16string system(bytes.size(), u'\0');
    // With the length given, a U+0000 among the characters is converted like the rest and no
    // terminator is added. A failure returns 0, which leaves `system` empty and fails the
    // comparison, since `units` never is.
    const int n = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()),
                                      reinterpret_cast<LPWSTR>(system.data()), static_cast<int>(system.size()));
    system.resize(static_cast<std::size_t>(n));
    std::u16string ours(utf8::decodedLength(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), u'\0');
    utf8::decode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), ours.data());
    ASSERT_EQ(ours, system);
    ASSERT_EQ(ours, units);
  }
}
