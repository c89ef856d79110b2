#include "dialogs/module_image.h"

#include <cstddef>
#include <cstdint>

namespace {

// The fields of ELF's headers where they lie in the file, for its two classes.
struct Layout {
  std::size_t headerSize, phoff, shoff, phentsize, phnum, shentsize, shnum, fieldSize;
  std::size_t segmentOffset, segmentFileSize, minimumPhentsize;
};

constexpr Layout kElf32{52, 0x1C, 0x20, 0x2A, 0x2C, 0x2E, 0x30, 4, 0x04, 0x10, 32};
constexpr Layout kElf64{64, 0x20, 0x28, 0x36, 0x38, 0x3A, 0x3C, 8, 0x08, 0x20, 56};
constexpr std::uint32_t kLoadedSegment = 1;  // PT_LOAD

class Reader {
 public:
  Reader(std::string_view bytes, bool bigEndian) : bytes_(bytes), bigEndian_(bigEndian) {}
  // The unsigned number of `size` bytes at `at`; the caller has made sure they are there.
  std::uint64_t number(std::size_t at, std::size_t size) const {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i) {
      const auto byte = static_cast<unsigned char>(bytes_[at + (bigEndian_ ? i : size - 1 - i)]);
      value = value << 8 | byte;
    }
    return value;
  }

 private:
  std::string_view bytes_;
  bool bigEndian_;
};

// Whether `count` entries of `size` bytes from `offset` lie within `total`, without overflow.
bool within(std::uint64_t offset, std::uint64_t size, std::uint64_t count, std::uint64_t total) {
  if (offset > total) return false;
  if (size != 0 && count > (total - offset) / size) return false;
  return true;
}

}  // namespace

bool elfImageWhole(std::string_view bytes) {
  if (bytes.size() < 16 || bytes.substr(0, 4) != std::string_view("\x7f" "ELF", 4)) return false;
  const char elfClass = bytes[4], encoding = bytes[5];
  if ((elfClass != 1 && elfClass != 2) || (encoding != 1 && encoding != 2)) return false;
  const Layout& layout = elfClass == 1 ? kElf32 : kElf64;
  if (bytes.size() < layout.headerSize) return false;
  const Reader read(bytes, encoding == 2);
  const std::uint64_t total = bytes.size();
  const std::uint64_t phoff = read.number(layout.phoff, layout.fieldSize);
  const std::uint64_t phentsize = read.number(layout.phentsize, 2);
  const std::uint64_t phnum = read.number(layout.phnum, 2);
  // A module with no segment to load is no module.
  if (phnum == 0 || phentsize < layout.minimumPhentsize || !within(phoff, phentsize, phnum, total)) return false;
  for (std::uint64_t i = 0; i < phnum; ++i) {
    const auto entry = static_cast<std::size_t>(phoff + i * phentsize);
    if (read.number(entry, 4) != kLoadedSegment) continue;
    const std::uint64_t offset = read.number(entry + layout.segmentOffset, layout.fieldSize);
    const std::uint64_t fileSize = read.number(entry + layout.segmentFileSize, layout.fieldSize);
    if (!within(offset, fileSize, 1, total)) return false;
  }
  const std::uint64_t shoff = read.number(layout.shoff, layout.fieldSize);
  if (shoff == 0) return true;
  const std::uint64_t shentsize = read.number(layout.shentsize, 2);
  // A count of 0 with a table present keeps the real count in the first entry: that one at least.
  const std::uint64_t shnum = read.number(layout.shnum, 2);
  return within(shoff, shentsize, shnum == 0 ? 1 : shnum, total);
}
