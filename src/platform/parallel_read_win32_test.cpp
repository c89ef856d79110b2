#include "platform/parallel_read_win32.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/tuning.h"
#include "test_support.h"

TEST(ReadInPartsOnWindows, GivesWhatOneReadInOrderGives) {
  // As on POSIX: a file large enough for parts, read from its start and from further on, asked
  // for all of it, for less and for more, in two, three, five and the most parts: the bytes,
  // their count and the file pointer after are those of an ordinary read. A pipe is left to the
  // ordinary read.
  ScratchFolder folder;
  const std::size_t size = tuning::kReadInPartsFrom + (std::size_t{5} << 20) + 123;
  std::string contents(size, '\0');
  std::uint32_t state = 1;
  for (char& c : contents) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 24);
  }
  writeWholeFile(folder / "big.bin", contents);
  const std::wstring path = (folder / "big.bin").wstring();
  const struct {
    std::size_t skip;
    std::size_t asked;
  } rows[] = {{0, size}, {0, size + 4096}, {100, size}, {4097, tuning::kReadInPartsFrom}, {size - 10, size}};
  for (const std::size_t parts : {std::size_t{2}, std::size_t{3}, std::size_t{5}, tuning::kMostParts}) {
    for (const auto& row : rows) {
      const std::string what = "parts " + std::to_string(parts) + ", skip " + std::to_string(row.skip);
      const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      ASSERT_NE(file, INVALID_HANDLE_VALUE);
      LARGE_INTEGER skip{};
      skip.QuadPart = static_cast<LONGLONG>(row.skip);
      ASSERT_TRUE(SetFilePointerEx(file, skip, nullptr, FILE_BEGIN));
      std::vector<char> buffer(row.asked);
      std::size_t done = 0;
      ASSERT_EQ(platform::readInParts(file, buffer.data(), row.asked, parts, &done), 1) << what;
      const std::size_t expected = std::min(row.asked, size - row.skip);
      ASSERT_EQ(done, expected) << what;
      EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(done),
                             contents.begin() + static_cast<std::ptrdiff_t>(row.skip)))
          << what;
      char after[16];
      DWORD more = 0;
      ASSERT_TRUE(ReadFile(file, after, sizeof(after), &more, nullptr));
      EXPECT_EQ(static_cast<std::size_t>(more), std::min(sizeof(after), size - row.skip - expected))
          << what << ": the file pointer follows the bytes read";
      if (more > 0) {
        EXPECT_EQ(after[0], contents[row.skip + expected]) << what;
      }
      CloseHandle(file);
    }
  }
  HANDLE reading = nullptr, writing = nullptr;
  ASSERT_TRUE(CreatePipe(&reading, &writing, nullptr, 0));
  std::vector<char> buffer(tuning::kReadInPartsFrom);
  std::size_t done = 7;
  EXPECT_EQ(platform::readInParts(reading, buffer.data(), buffer.size(), 2, &done), -1);
  EXPECT_EQ(done, 0u);
  CloseHandle(reading);
  CloseHandle(writing);
}
