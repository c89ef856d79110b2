// Large blocks on Windows. Large pages there need a privilege that ordinary users lack, so a
// block is made of ordinary pages; a reserved block grows in place all the same.
#include <windows.h>

#include <cstdlib>

#include "platform/platform.h"

namespace platform {

void* allocateFilledBlock(std::size_t bytes) { return std::malloc(bytes); }

void* reserveAddressSpace(std::size_t bytes) {
  if (bytes == 0) return nullptr;
  return VirtualAlloc(nullptr, bytes, MEM_RESERVE, PAGE_NOACCESS);
}

bool commitAddressSpace(void* block, std::size_t bytes) {
  // Committing pages that are committed already changes nothing.
  return VirtualAlloc(block, bytes, MEM_COMMIT, PAGE_READWRITE) != nullptr;
}

void releaseAddressSpace(void* block, std::size_t bytes) {
  (void)bytes;
  if (block) VirtualFree(block, 0, MEM_RELEASE);
}

std::size_t reservationGranule() { return std::size_t{64} << 10; }

}  // namespace platform
