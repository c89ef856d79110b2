/*
 * Checks that reading a large file in two halves can't be told from one ordinary read. The first
 * test writes a patterned file and reads it through the system interface, comparing the bytes,
 * their count and the position left behind. The second calls readInHalves directly on a pipe,
 * which has no position to read from.
 */
#include "platform/parallel_read_posix.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/tuning.h"
#include "platform/platform.h"
#include "test_support.h"

namespace {

std::string patterned(std::size_t bytes) {
  std::string text(bytes, '\0');
  std::uint32_t state = 1;
  for (char& c : text) {
    state = state * 1103515245u + 12345u;
    // The top byte is taken because the low bits of such a generator repeat after short periods,
    // which could hide a piece read from the wrong offset.
    c = static_cast<char>(state >> 24);
  }
  return text;
}

}  // namespace

TEST(ReadInHalves, GivesWhatOneReadInOrderGives) {
  // A file large enough to be read in halves, read from its start and from further on, asked
  // for all of it, for less and for more: the bytes, their count and the file pointer after
  // are those of an ordinary read.
  ScratchFolder folder;
  const std::size_t size = tuning::kReadInHalvesFrom + (std::size_t{3} << 20) + 123;
  const std::string contents = patterned(size);
  writeWholeFile(folder / "big.bin", contents);
  platform::SystemInterface& system = platform::realSystem();
  const struct {
    std::size_t skip;
    std::size_t asked;
  } rows[] = {{0, size}, {0, size + 4096}, {100, size}, {4097, tuning::kReadInHalvesFrom}, {0, size - 1}};
  for (const auto& row : rows) {
    const WideText name = widePath(folder / "big.bin");
    std::u16string zeroTerminated(name.view());
    const platform::SystemHandle file = system.createFile(zeroTerminated.c_str(), platform::kGenericRead, 0);
    ASSERT_NE(file, platform::kInvalidHandle);
    // One spare byte keeps the vector from being empty when nothing is skipped.
    std::vector<char> skipped(row.skip + 1);
    std::size_t done = 0;
    ASSERT_TRUE(system.readFile(file, skipped.data(), row.skip, &done));
    ASSERT_EQ(done, row.skip);
    std::vector<char> buffer(row.asked);
    ASSERT_TRUE(system.readFile(file, buffer.data(), row.asked, &done));
    const std::size_t expected = std::min(row.asked, size - row.skip);
    ASSERT_EQ(done, expected) << "skip " << row.skip << ", asked " << row.asked;
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(done),
                           contents.begin() + static_cast<std::ptrdiff_t>(row.skip)))
        << "skip " << row.skip << ", asked " << row.asked;
    char after[16];
    ASSERT_TRUE(system.readFile(file, after, sizeof(after), &done));
    // Asking for all but one byte leaves 1 to read here; asking up to or past the end leaves 0.
    EXPECT_EQ(done, std::min(sizeof(after), size - row.skip - expected)) << "the file pointer follows the bytes read";
    if (done > 0) {
      EXPECT_EQ(after[0], contents[row.skip + expected]);
    }
    system.closeHandle(file);
  }
}

TEST(ReadInHalves, LeavesAPipeToTheOrdinaryRead) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  std::vector<char> buffer(tuning::kReadInHalvesFrom);
  // Starts at 7 to show that the count is cleared even when nothing is read.
  std::size_t done = 7;
  EXPECT_EQ(platform::readInHalves(ends[0], buffer.data(), buffer.size(), &done), -1);
  EXPECT_EQ(done, 0u);
  close(ends[0]);
  close(ends[1]);
}
