// Large blocks on Linux: transparent huge pages where the system offers them, so that a block
// of a few hundred megabytes costs a few hundred page faults instead of tens of thousands.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

namespace platform {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr int kPopulateWrite = 23;  // MADV_POPULATE_WRITE, newer than some system headers
constexpr int kHugePageAdvice = 14;  // MADV_HUGEPAGE

// Whether the kernel gives huge pages to a region that asks for them ("always" or "madvise").
bool hugePagesOffered() {
  static const bool offered = [] {
    std::FILE* setting = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "r");
    if (!setting) return false;
    char text[128] = {};
    const std::size_t length = std::fread(text, 1, sizeof(text) - 1, setting);
    std::fclose(setting);
    text[length] = '\0';
    return std::strstr(text, "[always]") != nullptr || std::strstr(text, "[madvise]") != nullptr;
  }();
  return offered;
}

std::size_t pageSize() {
  static const std::size_t size = [] {
    const long value = sysconf(_SC_PAGESIZE);
    return value > 0 ? static_cast<std::size_t>(value) : std::size_t{4096};
  }();
  return size;
}

// A reservation spans whole granules, so that its slack can be given back exactly.
std::size_t reservedSize(std::size_t bytes) {
  const std::size_t granule = reservationGranule();
  return bytes > SIZE_MAX - granule ? 0 : (bytes + granule - 1) & ~(granule - 1);
}

}  // namespace

void* allocateFilledBlock(std::size_t bytes) {
  void* block = nullptr;
  if (hugePagesOffered()) {
    // Aligned to a huge page, so that every huge page of the block can be one. The pages are
    // taken as the block is filled: asking for them all at once would not make them cheaper.
    if (posix_memalign(&block, kHugePage, bytes) != 0) return nullptr;
    madvise(block, bytes, kHugePageAdvice);
    return block;
  }
  // Small pages only: backing the block in one call spares the page faults a fill would take
  // one by one. Kernels before 5.14 refuse the advice, which changes nothing.
  if (posix_memalign(&block, pageSize(), bytes) != 0) return nullptr;
  madvise(block, bytes, kPopulateWrite);
  return block;
}

void* reserveAddressSpace(std::size_t bytes) {
  // PROT_NONE address space costs no memory and is not counted against the commit limit; the
  // block is aligned to a huge page so that its committed part can be made of them.
  const std::size_t granule = reservationGranule();
  bytes = reservedSize(bytes);
  if (bytes == 0 || bytes > SIZE_MAX - granule) return nullptr;
  void* mapped = mmap(nullptr, bytes + granule, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + granule - 1) & ~(std::uintptr_t{granule} - 1);
  if (aligned > start) munmap(mapped, aligned - start);
  const std::size_t after = granule - (aligned - start);
  if (after > 0) munmap(reinterpret_cast<void*>(aligned + bytes), after);
  if (hugePagesOffered()) madvise(reinterpret_cast<void*>(aligned), bytes, kHugePageAdvice);
  return reinterpret_cast<void*>(aligned);
}

bool commitAddressSpace(void* block, std::size_t bytes) {
  const std::size_t page = pageSize();
  const std::size_t rounded = (bytes + page - 1) & ~(page - 1);
  return mprotect(block, rounded, PROT_READ | PROT_WRITE) == 0;
}

void releaseAddressSpace(void* block, std::size_t bytes) {
  if (block) munmap(block, reservedSize(bytes));
}

std::size_t reservationGranule() { return hugePagesOffered() ? kHugePage : pageSize(); }

}  // namespace platform
