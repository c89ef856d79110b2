/*
 * Checks the generator against fixed states and draws, so that a change to its arithmetic shows up
 * as a different sequence. Each test first resets the process-wide state, because draws made
 * earlier in the run would otherwise shift the numbers.
 */
#include "text/random_numbers.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<std::int32_t> drawsFromStart(int count, std::int32_t a, std::int32_t b) {
  setGeneratorState(kGeneratorStartState);
  std::vector<std::int32_t> draws;
  for (int i = 0; i < count; ++i) draws.push_back(randomInRange(a, b));
  return draws;
}

}  // namespace

TEST(RandomInRange, StatesAfterTheStartState) {
  setGeneratorState(kGeneratorStartState);
  std::vector<std::uint32_t> states;
  for (int i = 0; i < 6; ++i) {
    randomInRange(0, 0);
    states.push_back(generatorState());
  }
  EXPECT_EQ(states, (std::vector<std::uint32_t>{0xF7F77BFC, 0x33A35BED, 0x84FEFFA2, 0x21DA862B,
                                                 0xDFCACAD8, 0x064D5639}));
}

TEST(RandomInRange, KnownSequences) {
  using V = std::vector<std::int32_t>;
  EXPECT_EQ(drawsFromStart(10, 0, 9), (V{9, 2, 5, 1, 8, 0, 4, 9, 3, 7}));
  EXPECT_EQ(drawsFromStart(10, 9, 0), (V{9, 2, 5, 1, 8, 0, 4, 9, 3, 7}));
  EXPECT_EQ(drawsFromStart(10, 1, 6), (V{6, 2, 4, 1, 6, 1, 3, 6, 2, 5}));
  EXPECT_EQ(drawsFromStart(10, 0, 99), (V{96, 20, 51, 13, 87, 2, 47, 95, 31, 76}));
  EXPECT_EQ(drawsFromStart(8, -5, 5), (V{5, -3, 0, -4, 4, -5, 0, 5}));
  EXPECT_EQ(drawsFromStart(5, 4, 0), (V{4, 1, 2, 0, 4}));
  // Here the count is 2^32. The first k is 2080095742, so the offset is 2k = 4160191484, and
  // adding it to -2147483648 gives 2012707836.
  EXPECT_EQ(drawsFromStart(1, INT32_MIN, INT32_MAX), (V{2012707836}));
}

TEST(RandomInRange, EqualBoundsStillAdvanceTheState) {
  setGeneratorState(kGeneratorStartState);
  EXPECT_EQ(randomInRange(0, 0), 0);
  // The second state gives 2; had the equal bounds skipped the step, this draw would give 9.
  EXPECT_EQ(randomInRange(0, 9), 2);
  setGeneratorState(kGeneratorStartState);
}
