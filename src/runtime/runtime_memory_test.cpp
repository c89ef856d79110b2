#include "runtime/runtime_memory.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(ReservedMemory, GrowsWhereItLiesAndKeepsWhatItHolds) {
  constexpr std::size_t kReserved = std::size_t{64} << 20;
  failAllocationForTesting(0);
  auto* block = static_cast<unsigned char*>(reserveMemory(kReserved));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(allocationCountForTesting(), 1u) << "a reservation counts as an allocation";
  std::size_t usable = 0;
  for (const std::size_t asked : {std::size_t{1}, std::size_t{5000}, std::size_t{3} << 20, kReserved - 1, kReserved}) {
    const std::size_t now = commitMemory(block, asked, kReserved);
    ASSERT_GE(now, asked) << asked;
    ASSERT_LE(now, kReserved) << asked;
    // What was written before the block grew is still there, and the new part is usable.
    const auto mark = [](std::size_t i) { return static_cast<unsigned char>(i / 4096 + i % 4096); };
    for (std::size_t i = 0; i < usable; i += 4096) ASSERT_EQ(block[i], mark(i)) << i;
    ASSERT_EQ(block[usable - (usable > 0)], mark(usable - (usable > 0)));
    for (std::size_t i = (usable + 4095) / 4096 * 4096; i < now; i += 4096) block[i] = mark(i);
    block[now - 1] = mark(now - 1);
    usable = now;
  }
  releaseReservedMemory(block, kReserved);
}

TEST(ReservedMemory, ARefusalCanBeInjected) {
  failAllocationForTesting(1);
  EXPECT_EQ(reserveMemory(1 << 20), nullptr);
  void* block = reserveMemory(1 << 20);
  failAllocationForTesting(0);
  EXPECT_NE(block, nullptr) << "only the first one is refused";
  releaseReservedMemory(block, 1 << 20);
}

TEST(FilledBlocks, LargeBlocksAreOrdinaryMemory) {
  // Large blocks come from the system's large pages where it has them; they are written,
  // read and released like any other.
  for (const std::size_t bytes : {std::size_t{100}, std::size_t{5} << 20, (std::size_t{9} << 20) + 3}) {
    auto* block = static_cast<unsigned char*>(allocateMemory(bytes, /*writtenAtOnce=*/true));
    ASSERT_NE(block, nullptr) << bytes;
    std::memset(block, 0xA5, bytes);
    EXPECT_EQ(block[bytes - 1], 0xA5);
    releaseMemory(block);
  }
}
