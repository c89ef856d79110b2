/*
 * Checks the translation of system codes, the recording of failures with its fatal exit, the
 * guarded system call and the nesting of watches. The guarded-call tests install a fake system
 * that merely stores the last-error value and the error mode, so a test can set both beforehand,
 * change them inside the call and read them afterwards. Error state is per thread and outlives a
 * test, so the tests that look at it clear it first.
 */
#include "runtime/runtime_errors.h"

#include <gtest/gtest.h>

#include "base/float_state.h"

TEST(TranslateSystemError, WholeTable) {
  const struct {
    std::uint32_t code;
    ErrorNumber expected;
  } rows[] = {
      {1, 75},  {2, 53},  {3, 76},  {4, 67},  {5, 70},  {6, 51},  {7, 241}, {8, 7},
      {9, 241}, {10, 241}, {11, 51}, {12, 51}, {13, 51}, {14, 7},  {15, 68}, {16, 75},
      {17, 74}, {18, 53}, {19, 70}, {20, 68}, {21, 71}, {22, 51}, {23, 72}, {24, 51},
      {25, 72}, {26, 72}, {27, 72}, {28, 72}, {29, 72}, {30, 72}, {31, 72}, {32, 70},
      {33, 70}, {34, 72}, {35, 72}, {36, 70}, {37, 75}, {38, 62}, {39, 61}, {40, 75},
      {50, 75}, {87, 5},  {112, 61}, {183, 75}, {0xFFFFFFFFu, 75},
  };
  // The rows take codes 1 to 39 one by one, then 40 as the first code past the table. 87 and 112
  // are the two codes beyond it with a translation of their own; the others, up to the largest
  // 32-bit value, fall through to 75.
  for (const auto& row : rows) {
    EXPECT_EQ(translateSystemError(row.code), row.expected) << "system code " << row.code;
  }
}

TEST(RecordError, ZeroIsStoredAs51AndTheLastFailureWins) {
  clearErrorState();
  EXPECT_EQ(currentErrorState(), 0);
  recordError(0);
  EXPECT_EQ(currentErrorState(), 51);
  recordError(70);
  recordError(53);
  EXPECT_EQ(currentErrorState(), 53);
  // 240 is the highest number that does not end the process.
  recordError(240);
  EXPECT_EQ(currentErrorState(), 240);
  clearErrorState();
}

TEST(RecordErrorDeathTest, FatalNumbersEndTheProcessWith255) {
  // This style runs the test program anew for each child process instead of carrying on from a
  // bare fork, so threads that already exist cannot disturb it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The first fatal number, one in between, and the largest that an ErrorNumber can hold.
  for (int number : {241, 250, 255}) {
    EXPECT_EXIT(recordError(static_cast<ErrorNumber>(number)), testing::ExitedWithCode(255), "")
        << number;
  }
}

namespace {

// A system whose calls this test drives directly: it leaves a chosen last-error value.
class LastErrorSystem : public platform::SystemInterface {
 public:
  std::uint32_t lastError() override { return last; }
  void setLastError(std::uint32_t code) override { last = code; }
  // Must hand back the mode it replaces: the guard keeps that value and sets it again when it
  // ends.
  std::uint32_t setErrorMode(std::uint32_t m) override {
    const std::uint32_t previous = mode;
    mode = m;
    modesSeen.push_back(m);
    return previous;
  }
  // From here on the interface is filled in with fixed answers; the guarded calls below use none
  // of them.
  platform::SystemHandle createFile(const char16_t*, std::uint32_t, std::uint32_t,
                                    platform::FileCreation) override {
    return 0;
  }
  platform::FileKind fileType(platform::SystemHandle) override { return platform::FileKind::disk; }
  bool seekToStart(platform::SystemHandle) override { return true; }
  std::uint64_t fileSize(platform::SystemHandle) override { return 0; }
  bool fileStamp(platform::SystemHandle, platform::FileStamp*) override { return true; }
  bool readFile(platform::SystemHandle, void*, std::size_t, std::size_t*) override { return true; }
  bool writeFile(platform::SystemHandle, const void*, std::size_t, std::size_t*) override { return true; }
  bool truncateFile(platform::SystemHandle) override { return true; }
  bool closeHandle(platform::SystemHandle) override { return true; }
  platform::SystemHandle findFirstFile(const char16_t*, platform::FoundEntry*) override { return -1; }
  bool findNextFile(platform::SystemHandle, platform::FoundEntry*) override { return false; }
  bool findClose(platform::SystemHandle) override { return true; }
  bool deleteFile(const char16_t*) override { return true; }
  bool moveFileReplacing(const char16_t*, const char16_t*) override { return true; }
  bool deleteUnusedFile(const char16_t*) override { return true; }
  bool createProcess(char16_t*, std::uint16_t, bool, platform::StartedProcess*) override { return false; }
  void waitForProcess(platform::SystemHandle) override {}
  bool exitCodeOfProcess(platform::SystemHandle, std::uint32_t*) override { return false; }

  std::uint32_t last = 0;
  std::uint32_t mode = 0;
  std::vector<std::uint32_t> modesSeen;
};

class GuardedSystemCall : public testing::Test {
 protected:
  void SetUp() override { platform::replaceSystemForTesting(&system); }
  // The fake is a member of the fixture, so its address must not stay installed once the test is
  // over.
  void TearDown() override { platform::replaceSystemForTesting(nullptr); }
  LastErrorSystem system;
};

}  // namespace

TEST_F(GuardedSystemCall, VerdictRestsOnTheLastErrorValueAlone) {
  system.last = 99;  // cleared before the call
  auto ok = guardedSystemCall([] { return -1; });  // a failure result without a last error
  EXPECT_FALSE(ok.failed);
  EXPECT_EQ(ok.result, -1);
  EXPECT_EQ(ok.error, 0);

  auto failed = guardedSystemCall([this] {
    system.last = 32;
    return 7;  // a success result with a last error
  });
  EXPECT_TRUE(failed.failed);
  EXPECT_EQ(failed.result, 7);
  EXPECT_EQ(failed.code, 32u);
  // The translation of 32, from the table.
  EXPECT_EQ(failed.error, 70);
}

TEST_F(GuardedSystemCall, RunsQuietlyAndRestoresTheErrorMode) {
  system.mode = 5;
  std::uint32_t modeDuringCall = 0;
  // The lambda runs while the guard is alive, so it sees the mode set by the guard's constructor.
  // The guard is gone when the statement ends.
  guardedSystemCall([&] { return modeDuringCall = system.mode; });
  EXPECT_EQ(modeDuringCall, 0x8001u);
  // The guard's destructor has put back the 5 that setErrorMode returned to its constructor.
  EXPECT_EQ(system.mode, 5u);
}

TEST_F(GuardedSystemCall, KeepsTheProgramControlWordWhateverTheCallDoes) {
  // A known word to start from, so that the last check can tell that it came back.
  platform::setX87ControlWord(platform::kProgramControlWord);
  std::uint16_t wordDuringCall = 0;
  guardedSystemCall([&] {
    wordDuringCall = platform::x87ControlWord();
    platform::setX87ControlWord(0x0C7F);  // round toward zero, single precision
    return 0;
  });
  // The mask 0x0F3F keeps the rounding field, the precision field and the six exception masks.
  // Within it, 0x033F means round to nearest, a 64-bit significand and all exceptions masked.
  EXPECT_EQ(wordDuringCall & 0x0F3F, 0x033F) << "the call runs with the default settings";
  // finishCall has restored the saved state over the 0x0C7F that the call left behind.
  EXPECT_EQ(platform::x87ControlWord() & platform::kControlWordBits, platform::kProgramControlWord);
}

TEST(FailureWatch, KeepsTheFirstFailureRecordedWhileItLives) {
  clearErrorState();
  recordError(70, 5);  // before any watch: seen by none
  FailureWatch outer;
  EXPECT_FALSE(outer.first());
  recordError(76, platform::kErrorPathNotFound);
  {
    FailureWatch inner;
    EXPECT_FALSE(inner.first()) << "a new watch starts clean";
    // Goes to both watches: inner takes it as its first failure, while outer already holds 76 and
    // ignores it.
    recordError(kErrorBadFileNumber);
    recordError(70, platform::kErrorSharingViolation);
    EXPECT_EQ(inner.first().number, kErrorBadFileNumber);
    // The 0 is the default argument of recordError; the sharing violation recorded second has not
    // replaced it.
    EXPECT_EQ(inner.first().systemCode, 0u);
  }
  // The cause stays first; the consequences recorded after it change nothing.
  EXPECT_EQ(outer.first().number, 76);
  EXPECT_EQ(outer.first().systemCode, platform::kErrorPathNotFound);
  {
    // Inner has unlinked itself by now, so this watch is chained directly to outer.
    FailureWatch later;
    recordError(0);
    EXPECT_EQ(later.first().number, kErrorUnspecified) << "0 is recorded as 51";
  }
  clearErrorState();
}
