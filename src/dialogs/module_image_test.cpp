#include "dialogs/module_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

void put(std::string& bytes, std::size_t at, std::uint64_t value, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
}

// A little-endian ELF64 file of 400 bytes: its header, two program headers at 64 (a loaded
// segment of 200 bytes at 176, a note), and a section header table of two entries at 272.
std::string smallImage() {
  std::string bytes(400, '\0');
  bytes.replace(0, 4, "\x7f" "ELF");
  bytes[4] = 2;  // 64 bits
  bytes[5] = 1;  // little-endian
  bytes[6] = 1;
  put(bytes, 0x20, 64, 8);  // program headers
  put(bytes, 0x28, 272, 8);  // section headers
  put(bytes, 0x36, 56, 2);
  put(bytes, 0x38, 2, 2);
  put(bytes, 0x3A, 64, 2);
  put(bytes, 0x3C, 2, 2);
  put(bytes, 64, 1, 4);  // PT_LOAD
  put(bytes, 64 + 0x08, 176, 8);
  put(bytes, 64 + 0x20, 200, 8);
  put(bytes, 120, 4, 4);  // PT_NOTE, its bytes not looked at
  put(bytes, 120 + 0x08, 5000, 8);
  return bytes;
}

TEST(ElfImageWhole, AWholeImage) { EXPECT_TRUE(elfImageWhole(smallImage())); }

// Every cut of the file short of its end leaves something its headers name outside it.
TEST(ElfImageWhole, EveryCutOffCopyIsRefused) {
  const std::string whole = smallImage();
  for (std::size_t size = 0; size < whole.size(); ++size) {
    EXPECT_FALSE(elfImageWhole(std::string_view(whole).substr(0, size))) << size;
  }
}

struct Damage {
  const char* name;
  std::size_t at;
  std::uint64_t value;
  std::size_t size;
};

class DamagedImage : public testing::TestWithParam<Damage> {};

INSTANTIATE_TEST_SUITE_P(
    Headers, DamagedImage,
    testing::Values(Damage{"notElf", 1, 'X', 1}, Damage{"noClass", 4, 0, 1}, Damage{"noSegments", 0x38, 0, 2},
                    Damage{"segmentPastTheEnd", 64 + 0x20, 225, 8},
                    Damage{"segmentOffsetOverflows", 64 + 0x08, ~std::uint64_t{0} - 10, 8},
                    Damage{"programHeadersPastTheEnd", 0x20, 380, 8}, Damage{"sectionsPastTheEnd", 0x3C, 3, 2},
                    Damage{"hugeSectionEntries", 0x3A, 0xFFFF, 2}),
    [](const testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

TEST_P(DamagedImage, IsRefused) {
  std::string bytes = smallImage();
  put(bytes, GetParam().at, GetParam().value, GetParam().size);
  EXPECT_FALSE(elfImageWhole(bytes));
}

}  // namespace
