#include "extraction/extraction_procedure.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <vector>

#include "dialogs/dialogs.h"
#include "faulty_system.h"
#include "command_line/command_line.h"
#include "command_line/program_location.h"
#include "runtime/runtime_errors.h"
#include "runtime/runtime_errors_testing.h"
#include "runtime/runtime_memory.h"
#include "frame/startup.h"
#include "test_support.h"

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// The user: types the given answer into the input box, answers every question with the given
// button, and remembers what was shown.
class ScriptedUser : public DialogAnswers {
 public:
  WideText ask(const WideText&, const WideText&, const WideText&) override {
    ++questions;
    return W(answer);
  }
  std::int32_t message(const WideText& text, std::uint32_t style, const WideText& title) override {
    messages.push_back({str(text), style, str(title)});
    return button;
  }
  struct Shown {
    std::u16string text;
    std::uint32_t style;
    std::u16string title;
  };
  std::u16string answer = u"3";
  std::int32_t button = kIdYes;
  int questions = 0;
  std::vector<Shown> messages;
};

// One installation: the program in app/, the dictionary in words/, a file of the user's
// beside the program that no run may touch.
class WholeRun : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(folder / "app");
    fs::create_directories(folder / "words");
    programPath = widePath(folder / "app" / "nletter");
    overrideProgramPathForTesting(&programPath);
    answerDialogsForTesting(&user);
    writeWholeFile(dictionaryPath(), dictionary);
    writeWholeFile(folder / "app" / "notes.txt", "the user's own notes");
    useDictionary(dictionaryPath());
  }
  void TearDown() override {
    answerDialogsForTesting(nullptr);
    overrideProgramPathForTesting(nullptr);
    setArgumentText(WideText());
  }

  fs::path dictionaryPath() const { return folder / "words" / "LEX19.txt"; }
  fs::path outputFile(std::string_view name = "3_letter_wordsX19.txt") const { return folder / "app" / name; }
  void useDictionary(const fs::path& path) { setArgumentText(W(u"\"" + str(widePath(path)) + u"\"")); }

  std::int32_t run() {
    setStartValues();
    return runExtraction();
  }

  // The number of calls a whole run makes through the system (the editor being absent).
  int countSystemCalls() {
    FaultySystem system;
    system.failCall(FaultySystem::kCreateProcess, platform::kErrorFileNotFound);
    run();
    return system.callCount();
  }

  // Everything a run may not change is as it was: the dictionary, the user's file, and no
  // file in the program's folder but an output. (When memory for the tag runs out, the tag
  // comes out empty or cut, and the output is named accordingly.)
  void expectOnlyTheOutputTouched() const {
    EXPECT_EQ(readWholeFile(dictionaryPath()), dictionary);
    EXPECT_EQ(readWholeFile(folder / "app" / "notes.txt"), "the user's own notes");
    for (const auto& entry : fs::directory_iterator(folder / "app")) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name == "notes.txt" || (name.rfind("3_letter_words", 0) == 0 && name.size() >= 18 &&
                                          name.substr(name.size() - 4) == ".txt"))
          << name;
    }
  }
  void removeOutputs() const {
    for (const auto& entry : fs::directory_iterator(folder / "app")) {
      if (entry.path().filename().string() != "notes.txt") fs::remove(entry.path());
    }
  }

  const std::string dictionary = "LEX\ncat\ndog\nbird\n";
  ScratchFolder folder;
  WideText programPath;
  ScriptedUser user;
};

const std::string kExpectedOutput = "\xEF\xBB\xBF" "cat\ndog";

}  // namespace

TEST_F(WholeRun, YesWritesTheShuffledWordsAndOpensTheEditor) {
  FaultySystem system;
  system.failCall(FaultySystem::kCreateProcess, platform::kErrorFileNotFound);  // no editor here
  EXPECT_EQ(run(), 0);
  ASSERT_EQ(user.messages.size(), 1u);
  EXPECT_EQ(user.messages[0].text,
            u"2 3-letter words found !\r\nShuffle their index and dump to \"3_letter_wordsX19.txt\" ?");
  EXPECT_EQ(user.messages[0].style, 0x24u);
  EXPECT_EQ(user.messages[0].title, u"N letter words");
  EXPECT_EQ(readWholeFile(outputFile()), kExpectedOutput);
  ASSERT_EQ(system.commandLines.size(), 1u);
  EXPECT_EQ(system.commandLines[0], u"SciTE \"" + str(widePath(outputFile())) + u"\"");
  expectOnlyTheOutputTouched();
}

TEST_F(WholeRun, WithoutADictionaryOnlyTheHint) {
  setArgumentText(WideText());
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(user.questions, 0);
  ASSERT_EQ(user.messages.size(), 1u);
  EXPECT_EQ(user.messages[0].text, u"Drag and drop scrabble dictionary (Unicode) on this program");
  EXPECT_EQ(user.messages[0].style, 0x40u);
  EXPECT_FALSE(fs::exists(outputFile()));
}

TEST_F(WholeRun, TheAnswerDecidesTheLength) {
  const struct {
    std::u16string answer;
    std::u16string firstLine;  // empty: the run ends after the question
  } rows[] = {
      {u"3", u"2 3-letter words found !"},   {u" 7", u"0 7-letter words found !"},
      {u"+7", u"0 7-letter words found !"},  {u"7.5", u"0 8-letter words found !"},
      {u"6.5", u"0 6-letter words found !"}, {u"&H7", u"0 7-letter words found !"},
      {u"4", u"1 4-letter words found !"},   {u"-3", u"0 -3-letter words found !"},
      {u"4294967299", u"2 3-letter words found !"},  // only the low 32 bits count
      {u"", u""}, {u"abc", u""}, {u"0", u""}, {u"0.4", u""}, {u"-0.5", u""}, {u"0.5", u""},
      {u"1e400", u""},  // beyond the 64-bit range: the top bit alone, low 32 bits zero
  };
  for (const auto& row : rows) {
    user.messages.clear();
    user.answer = row.answer;
    user.button = kIdNo;
    EXPECT_EQ(run(), 0);
    if (row.firstLine.empty()) {
      EXPECT_TRUE(user.messages.empty()) << testing::PrintToString(row.answer);
    } else {
      ASSERT_EQ(user.messages.size(), 1u) << testing::PrintToString(row.answer);
      EXPECT_EQ(user.messages[0].text.substr(0, user.messages[0].text.find(u'\r')), row.firstLine);
    }
  }
  EXPECT_FALSE(fs::exists(outputFile())) << "No writes nothing";
}

TEST_F(WholeRun, ASecondRunReplacesTheEarlierOutputByteForByte) {
  writeWholeFile(outputFile(), "an older and much longer output that must not keep its tail");
  FaultySystem system;
  system.failCall(FaultySystem::kCreateProcess, platform::kErrorFileNotFound);
  run();
  EXPECT_EQ(readWholeFile(outputFile()), kExpectedOutput);
  system.failCall(FaultySystem::kCreateProcess, platform::kErrorFileNotFound, 2);
  run();
  EXPECT_EQ(readWholeFile(outputFile()), kExpectedOutput);
}

TEST_F(WholeRun, EveryAllocationMayFail) {
  // How many allocations a whole run makes...
  failAllocationForTesting(0);
  {
    FaultySystem system;
    system.failCall(FaultySystem::kCreateProcess, platform::kErrorFileNotFound);
    run();
  }
  const std::uint64_t allocations = allocationCountForTesting();
  ASSERT_GT(allocations, 10u);
  // ...then each of them failing in turn: the run goes on to its end, records 7 where the
  // failure is its to record, and leaves everything else alone.
  unsigned runsThatRecorded7 = 0;
  for (std::uint64_t n = 1; n <= allocations; ++n) {
    removeOutputs();
    FaultySystem system;
    system.failCall(FaultySystem::kCreateProcess, platform::kErrorFileNotFound);
    failAllocationForTesting(n);
    const std::int32_t result = run();
    failAllocationForTesting(0);
    EXPECT_EQ(result, 0) << "allocation " << n;
    if (timesRecordedForTesting(7) > 0) ++runsThatRecorded7;
    expectOnlyTheOutputTouched();
    if (fs::exists(outputFile())) {
      // Whatever found no memory is missing (the byte-order mark, a word, the whole text);
      // nothing else is.
      const std::string written = readWholeFile(outputFile());
      const std::string text = written.rfind("\xEF\xBB\xBF", 0) == 0 ? written.substr(3) : written;
      EXPECT_TRUE(text.empty() || text == "cat" || text == "dog" || text == "cat\ndog")
          << "allocation " << n << ": " << testing::PrintToString(written);
    }
  }
  EXPECT_GT(runsThatRecorded7, allocations / 2);
}

TEST_F(WholeRun, EveryGuardedCallMayFail) {
  const int calls = countSystemCalls();
  ASSERT_GT(calls, 8);
  for (std::uint32_t code : {platform::kErrorFileNotFound, platform::kErrorAccessDenied,
                             platform::kErrorSharingViolation, platform::kErrorDiskFull}) {
    for (int n = 1; n <= calls; ++n) {
      fs::remove(outputFile());
      FaultySystem system;
      system.failCall(FaultySystem::kCreateProcess, platform::kErrorFileNotFound);
      system.failNthCall(n, code);
      EXPECT_EQ(run(), 0) << "call " << n << " failing with " << code;
      expectOnlyTheOutputTouched();
    }
  }
}

#ifndef _WIN32
// A fatal system error ends the program at once with 255 wherever it is recorded. Some
// failures are not recorded: the first open of a file that then opens for reading alone, the
// file kind that is taken from the call's result. (Windows runs each death test in a fresh
// process, which makes this sweep too slow there; one case of it runs below.)
TEST_F(WholeRun, AFatalSystemErrorEndsTheProgramWith255) {
  const int calls = countSystemCalls();
  int fatalEndings = 0;
  for (int n = 1; n <= calls; ++n) {
    bool recorded;
    {
      removeOutputs();
      FaultySystem system;
      system.failCall(FaultySystem::kCreateProcess, platform::kErrorFileNotFound);
      system.failNthCall(n, 1117);  // a code of its own, translated to 75
      run();
      recorded = timesRecordedForTesting(75) > 0;
    }
    for (std::uint32_t code : {platform::kErrorArenaTrashed, platform::kErrorInvalidBlock, platform::kErrorBadEnvironment}) {
      removeOutputs();
      const pid_t child = fork();
      if (child == 0) {
        FaultySystem system;
        system.failCall(FaultySystem::kCreateProcess, platform::kErrorFileNotFound);
        system.failNthCall(n, code);
        run();
        _exit(0);
      }
      int status = 0;
      waitpid(child, &status, 0);
      ASSERT_TRUE(WIFEXITED(status)) << "call " << n << " failing with " << code;
      EXPECT_EQ(WEXITSTATUS(status), recorded ? 255 : 0) << "call " << n << " failing with " << code;
      if (WEXITSTATUS(status) == 255) ++fatalEndings;
      expectOnlyTheOutputTouched();
    }
  }
  EXPECT_GT(fatalEndings, calls);
}
#else
TEST_F(WholeRun, AFatalSystemErrorEndsTheProgramWith255) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        FaultySystem system;
        system.failCall(FaultySystem::kWrite, platform::kErrorArenaTrashed);
        run();
        std::exit(0);
      },
      testing::ExitedWithCode(255), "");
}
#endif
