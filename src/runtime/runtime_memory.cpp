#include "runtime/runtime_memory.h"

#include <cstdlib>

#include "platform/platform.h"

namespace {
std::uint64_t allocationCount = 0;
std::uint64_t failingOrdinal = 0;
bool failLaterToo = false;
}  // namespace

void* allocateMemory(std::size_t bytes, bool writtenAtOnce) {
  ++allocationCount;
  if (failingOrdinal != 0 &&
      (allocationCount == failingOrdinal || (failLaterToo && allocationCount > failingOrdinal))) {
    return nullptr;
  }
  // A dictionary of hundreds of megabytes is read into one buffer; below this size the
  // ordinary allocator does as well.
  constexpr std::size_t kLargeBlock = std::size_t{32} << 20;
  if (writtenAtOnce && bytes >= kLargeBlock) return platform::allocateFilledBlock(bytes);
  return std::malloc(bytes == 0 ? 1 : bytes);
}

void releaseMemory(void* block) { std::free(block); }

void failAllocationForTesting(std::uint64_t ordinal, bool andAfter) {
  allocationCount = 0;
  failingOrdinal = ordinal;
  failLaterToo = andAfter;
}

std::uint64_t allocationCountForTesting() { return allocationCount; }
