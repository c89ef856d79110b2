// The kernel every other one falls back on, and the rule the tests hold them to: line by line,
// each line found by a search for its line feed and measured on its own.
#include <cstring>

#include "extraction/selection/kernels.h"

namespace {

bool hasHighByte(const std::uint8_t* p, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (p[i] >= 0x80) return true;
  }
  return false;
}

}  // namespace

bool selectPlain(const SelectionRange& range, WordSink& words) {
  std::size_t start = range.begin;
  while (true) {
    const void* feed = start < range.end ? std::memchr(range.data + start, '\n', range.end - start) : nullptr;
    if (!feed) {
      return !range.endsData ||
             selectPiece(range.data, start, range.end, range.n, !hasHighByte(range.data + start, range.end - start), words);
    }
    const std::size_t end = static_cast<std::size_t>(static_cast<const std::uint8_t*>(feed) - range.data);
    if (!selectPiece(range.data, start, end, range.n, !hasHighByte(range.data + start, end - start), words)) return false;
    start = end + 1;
  }
}

const SelectionKernel kPlainKernel{"plain", 0, selectPlain};
