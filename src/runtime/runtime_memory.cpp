#include "runtime/runtime_memory.h"

#include <cstdlib>

#include "base/tuning.h"
#include "platform/platform.h"

namespace {
std::uint64_t allocationCount = 0;
std::uint64_t failingOrdinal = 0;
bool failLaterToo = false;

bool failsNow() {
  ++allocationCount;
  return failingOrdinal != 0 &&
         (allocationCount == failingOrdinal || (failLaterToo && allocationCount > failingOrdinal));
}
}  // namespace

void* allocateMemory(std::size_t bytes, bool writtenAtOnce) {
  if (failsNow()) return nullptr;
  // A block filled at once and of a few large pages or more (the dictionary, the output text)
  // is worth the system's large pages; below that size the ordinary allocator does as well.
  if (writtenAtOnce && bytes >= tuning::kLargePagesFrom) return platform::allocateFilledBlock(bytes);
  return std::malloc(bytes == 0 ? 1 : bytes);
}

void releaseMemory(void* block) { std::free(block); }

void* reserveMemory(std::size_t bytes) {
  if (failsNow()) return nullptr;
  return platform::reserveAddressSpace(bytes);
}

std::size_t commitMemory(void* block, std::size_t bytes, std::size_t reserved) {
  // Below one step the block is committed as asked (the system rounds up to its pages): a
  // small list is not worth a large page.
  const std::size_t granule = platform::reservationGranule();
  std::size_t rounded = reserved;
  if (bytes < granule) {
    rounded = bytes < reserved ? bytes : reserved;
  } else if (bytes < reserved && reserved - bytes >= granule) {
    rounded = (bytes + granule - 1) / granule * granule;
  }
  return platform::commitAddressSpace(block, rounded) ? rounded : 0;
}

void releaseReservedMemory(void* block, std::size_t reserved) { platform::releaseAddressSpace(block, reserved); }

void failAllocationForTesting(std::uint64_t ordinal, bool andAfter) {
  allocationCount = 0;
  failingOrdinal = ordinal;
  failLaterToo = andAfter;
}

std::uint64_t allocationCountForTesting() { return allocationCount; }
