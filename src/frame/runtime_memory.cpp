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

void* allocateMemory(std::size_t bytes, bool writtenAtOnce) {
  ++allocationCount;
  if (failingOrdinal != 0 &&
      (allocationCount == failingOrdinal || (failLaterToo && allocationCount > failingOrdinal))) {
    return nullptr;
  }
#ifndef __linux__
  (void)writtenAtOnce;
#else
  // A dictionary of hundreds of megabytes is read into one buffer. Backing it in one call
  // spares the tens of thousands of page faults the read would take one by one. (Huge pages
  // would spare more, but where the kernel compacts memory for them on demand the first
  // run can take twice as long.) Kernels before 5.14 refuse the advice, which changes nothing.
  constexpr std::size_t kLargeBlock = std::size_t{32} << 20;
  constexpr int kPopulateWrite = 23;  // MADV_POPULATE_WRITE, newer than some system headers
  if (writtenAtOnce && bytes >= kLargeBlock) {
    void* block = nullptr;
    if (posix_memalign(&block, 4096, bytes) != 0) return nullptr;
    madvise(block, bytes, kPopulateWrite);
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
