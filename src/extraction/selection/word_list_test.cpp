#include "extraction/selection/word_list.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "test_support.h"

TEST(WordCells, KeepOffsetsOfEveryDictionarySizeAndTheLengthsThatFit) {
  // A record of one cell serves a dictionary of any size: offsets far beyond 4 GiB come back
  // whole, beside the longest length a record holds and the ill-formed mark.
  const ByteText unused;
  const struct {
    std::uint64_t offset;
    std::size_t length;
    bool illFormed;
  } rows[] = {
      {1, 0, false},
      {1, 5, true},
      {(std::uint64_t{1} << 31) - 1, 3, false},
      {std::uint64_t{1} << 31, 3, true},
      {(std::uint64_t{1} << 32) + 7, WordCells::kLengthUnknown - 1, false},
      {(std::uint64_t{1} << 40) + 12345, 63, true},
      {WordCells::kOffsetMask, WordCells::kLengthUnknown - 1, true},
  };
  for (const auto& row : rows) {
    if (row.offset > SIZE_MAX) continue;  // a 32-bit build holds no such dictionary
    const std::uint64_t cell = WordCells::make(static_cast<std::size_t>(row.offset), row.length, row.illFormed);
    EXPECT_EQ(WordCells::offset(cell), row.offset) << row.offset;
    EXPECT_EQ(WordCells::length(cell, unused), row.length) << row.offset;
    EXPECT_EQ(WordCells::illFormed(cell), row.illFormed) << row.offset;
  }
}

TEST(WordCells, ALengthThatDoesNotFitIsFoundAgainInTheText) {
  // Up to the next line feed, or to the end of a dictionary without a final one.
  const std::size_t longest = WordCells::kLengthUnknown;
  const std::string bytes = "h\n" + std::string(longest, 'a') + "\n" + std::string(longest + 9, 'b');
  const ByteText dictionary = B(bytes);
  const std::size_t second = 2 + longest + 1;
  const struct {
    std::size_t offset;
    std::size_t length;
  } rows[] = {{2, longest}, {second, longest + 9}};
  for (const auto& row : rows) {
    for (const bool illFormed : {false, true}) {
      const std::uint64_t cell = WordCells::make(row.offset, row.length, illFormed);
      EXPECT_EQ(WordCells::length(cell, dictionary), row.length) << row.offset;
      EXPECT_EQ(WordCells::offset(cell), row.offset);
      EXPECT_EQ(WordCells::illFormed(cell), illFormed);
    }
  }
}
