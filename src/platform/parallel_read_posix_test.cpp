#include "platform/parallel_read_posix.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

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

TEST(ReadInParts, GivesWhatOneReadInOrderGives) {
  // A file large enough to be read in parts, read from its start and from further on, asked
  // for all of it, for less and for more, through the system's read (as many parts as pay)
  // and in two, three, five and the most parts: the bytes, their count and the file pointer
  // after are those of an ordinary read.
  ScratchFolder folder;
  const std::size_t size = tuning::kReadInPartsFrom + (std::size_t{5} << 20) + 123;
  const std::string contents = patterned(size);
  writeWholeFile(folder / "big.bin", contents);
  const std::string path = (folder / "big.bin").string();
  const struct {
    std::size_t skip;
    std::size_t asked;
  } rows[] = {{0, size}, {0, size + 4096}, {100, size}, {4097, tuning::kReadInPartsFrom}, {0, size - 1},
              {size - 10, size}, {size, size}};
  for (const std::size_t parts : {std::size_t{0}, std::size_t{2}, std::size_t{3}, std::size_t{5}, tuning::kMostParts}) {
    for (const auto& row : rows) {
      const std::string what = "parts " + std::to_string(parts) + ", skip " + std::to_string(row.skip) + ", asked " +
                               std::to_string(row.asked);
      const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_GE(file, 0);
      ASSERT_EQ(lseek(file, static_cast<off_t>(row.skip), SEEK_SET), static_cast<off_t>(row.skip));
      std::vector<char> buffer(row.asked);
      std::size_t done = 0;
      if (parts == 0) {
        const platform::SystemHandle handle = static_cast<platform::SystemHandle>(file);
        ASSERT_TRUE(platform::realSystem().readFile(handle, buffer.data(), row.asked, &done)) << what;
      } else {
        ASSERT_EQ(platform::readInParts(file, buffer.data(), row.asked, parts, &done), 0) << what;
      }
      const std::size_t expected = std::min(row.asked, size - row.skip);
      ASSERT_EQ(done, expected) << what;
      EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(done),
                             contents.begin() + static_cast<std::ptrdiff_t>(row.skip)))
          << what;
      char after[16];
      const ssize_t more = read(file, after, sizeof(after));
      EXPECT_EQ(static_cast<std::size_t>(more), std::min(sizeof(after), size - row.skip - expected))
          << what << ": the file pointer follows the bytes read";
      if (more > 0) {
        EXPECT_EQ(after[0], contents[row.skip + expected]) << what;
      }
      close(file);
    }
  }
}

TEST(ReadInParts, LeavesAPipeToTheOrdinaryRead) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  std::vector<char> buffer(tuning::kReadInPartsFrom);
  std::size_t done = 7;
  EXPECT_EQ(platform::readInParts(ends[0], buffer.data(), buffer.size(), 2, &done), -1);
  EXPECT_EQ(done, 0u);
  close(ends[0]);
  close(ends[1]);
}
