#include "frame/runtime_memory.h"

#include <cstdlib>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {
std::uint64_t allocationCount = 0;
std::uint64_t failingOrdinal = 0;
bool failLaterToo = false;
}  // namespace

void* allocateMemory(std::size_t bytes) {
  ++allocationCount;
  if (failingOrdinal != 0 &&
      (allocationCount == failingOrdinal || (failLaterToo && allocationCount > failingOrdinal))) {
    return nullptr;
  }
#ifdef __linux__
  // A dictionary of hundreds of megabytes is read into one buffer: in huge pages the kernel
  // takes a few hundred faults to back it instead of tens of thousands.
  constexpr std::size_t kHugePage = std::size_t{2} << 20;
  if (bytes >= 16 * kHugePage) {
    void* block = nullptr;
    if (posix_memalign(&block, kHugePage, bytes) != 0) return nullptr;
    madvise(block, bytes, MADV_HUGEPAGE);
    return block;
  }
#endif
  return std::malloc(bytes == 0 ? 1 : bytes);
}

void releaseMemory(void* block) { std::free(block); }

void failAllocationForTesting(std::uint64_t ordinal, bool andAfter) {
  allocationCount = 0;
  failingOrdinal = ordinal;
  failLaterToo = andAfter;
}

std::uint64_t allocationCountForTesting() { return allocationCount; }
