#include "frame/runtime_memory.h"

#include <cstdlib>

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
  return std::malloc(bytes == 0 ? 1 : bytes);
}

void releaseMemory(void* block) { std::free(block); }

void failAllocationForTesting(std::uint64_t ordinal, bool andAfter) {
  allocationCount = 0;
  failingOrdinal = ordinal;
  failLaterToo = andAfter;
}

std::uint64_t allocationCountForTesting() { return allocationCount; }
