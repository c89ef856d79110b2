#include "extraction/extraction_procedure.h"

#include <fstream>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <vector>

#include "dialogs/dialogs.h"
#include "extraction/failure_messages.h"
#include "files/default_opener.h"
#include "faulty_system.h"
#include "command_line/command_line.h"
#include "command_line/program_location.h"
#include "runtime/runtime_errors.h"
#include "runtime/runtime_errors_testing.h"
#include "runtime/runtime_memory.h"
#include "frame/startup.h"
#include "text/random_numbers.h"
#include "test_support.h"

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// A failure's message up to its reason: the advice after it is the failure messages' own test.
std::u16string withoutAdvice(const std::u16string& text) {
  const std::size_t reason = text.rfind(u"\r\n\r\n");
  const std::size_t end = reason == std::u16string::npos ? reason : text.find(u". ", reason);
  return end == std::u16string::npos ? text : text.substr(0, end + 1);
}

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
  WideText choose(const WideText& title) override {
    choices.push_back(str(title));
    return W(chosen);
  }
  bool showsWindows() override { return windows; }
  struct Shown {
    std::u16string text;
    std::uint32_t style;
    std::u16string title;
  };
  std::u16string answer = u"3";
  std::int32_t button = kIdYes;
  int questions = 0;
  std::vector<Shown> messages;
  std::u16string chosen;  // the file chosen in the Open dialog; empty: Cancel
  std::vector<std::u16string> choices;  // the titles of the Open dialogs shown
  bool windows = true;  // false: the questions are asked on a terminal
};

// The desktop's opener: records what it was given and opens it, or fails, as told.
struct DesktopOpener {
  static bool open(const WideText& path) {
    opened.push_back(str(path));
    return succeeds;
  }
  static inline std::vector<std::u16string> opened;
  static inline bool succeeds = false;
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
    DesktopOpener::opened.clear();
    DesktopOpener::succeeds = false;
    replaceDefaultOpenerForTesting(&DesktopOpener::open);
    // A list handed to the opener by an earlier test's run is no concern of this one's.
    platform::setEnvironmentValue("NLETTER_LIST_HANDED_OVER", u"");
    writeWholeFile(dictionaryPath(), dictionary);
    writeWholeFile(folder / "app" / "notes.txt", "the user's own notes");
    useDictionary(dictionaryPath());
  }
  void TearDown() override {
    answerDialogsForTesting(nullptr);
    replaceDefaultOpenerForTesting(nullptr);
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
  // file in the program's folder but the output.
  void expectOnlyTheOutputTouched(const fs::path& output) const {
    EXPECT_EQ(readWholeFile(dictionaryPath()), dictionary);
    EXPECT_EQ(readWholeFile(folder / "app" / "notes.txt"), "the user's own notes");
    for (const auto& entry : fs::directory_iterator(folder / "app")) {
      EXPECT_TRUE(entry.path().filename() == "notes.txt" || entry.path() == output) << entry.path();
    }
  }
  void expectOnlyTheOutputTouched() const { expectOnlyTheOutputTouched(outputFile()); }
  void removeOutputs() const {
    for (const auto& entry : fs::directory_iterator(folder / "app")) {
      if (entry.path().filename().string() != "notes.txt") fs::remove(entry.path());
    }
  }

  // Runs the whole run once to count the allocations it makes, then once with each of them
  // failing in turn, the user answering as `user` says; `check` is given the failing
  // allocation's number and the run's result. Returns the number of allocations.
  template <typename Check>
  std::uint64_t failEachAllocationInTurn(Check check) {
    ScriptedUser answers;
    answers.answer = user.answer;
    answers.button = user.button;
    failAllocationForTesting(0);
    {
      FaultySystem system;
      system.failCall(FaultySystem::kCreateProcess, platform::kErrorFileNotFound);
      run();
    }
    const std::uint64_t allocations = allocationCountForTesting();
    for (std::uint64_t n = 1; n <= allocations; ++n) {
      removeOutputs();
      user = answers;
      FaultySystem system;
      system.failCall(FaultySystem::kCreateProcess, platform::kErrorFileNotFound);
      failAllocationForTesting(n);
      const std::int32_t result = run();
      failAllocationForTesting(0);
      check(n, result);
    }
    return allocations;
  }

  // How a run asked for a list may end: 0 with the whole list, byte for byte, or 1 after an
  // error box, with no list at all. A list short of words, in another order or under another
  // name is a wrong answer given as a right one.
  void expectWholeListOrErrorBox(std::int32_t result, const fs::path& output, const std::string& list,
                                 const std::string& what) const {
    if (result == 1) {
      ASSERT_FALSE(user.messages.empty()) << what;
      EXPECT_EQ(user.messages.back().style, 0x10u) << what;
      EXPECT_EQ(user.messages.back().title, u"N letter words") << what;
      EXPECT_FALSE(fs::exists(output)) << what;
    } else {
      EXPECT_EQ(result, 0) << what;
      // (Not EXPECT_EQ: a sweep's every difference would print both lists whole.)
      const std::string written = readWholeFile(output);
      EXPECT_TRUE(written == list) << what << ": " << testing::PrintToString(written);
    }
  }

  // The same where memory may run out anywhere. Two texts the user gave may then be lost, and
  // the run ends quietly as if they had not been given, with 0 and no list: the dropped
  // dictionary's name (no argument: the hint alone) and the typed length (Cancel: nothing more
  // is shown).
  void expectWholeListOrErrorBoxOrNoText(std::int32_t result, const fs::path& output, const std::string& list,
                                         const std::string& what) const {
    if (result == 0 && !fs::exists(output)) {
      if (user.questions == 0) {
        ASSERT_EQ(user.messages.size(), 1u) << what;
        EXPECT_EQ(user.messages[0].text, u"Drag and drop scrabble dictionary (Unicode) on this program") << what;
      } else {
        EXPECT_EQ(user.questions, 1) << what;
        EXPECT_TRUE(user.messages.empty()) << what << ": " << str8(user.messages.front().text);
      }
      return;
    }
    expectWholeListOrErrorBox(result, output, list, what);
  }

  // Another dictionary in the usual one's place.
  void useWords(std::string words) {
    dictionary = std::move(words);
    writeWholeFile(dictionaryPath(), dictionary);
  }

  std::string dictionary = "LEX\ncat\ndog\nbird\n";
  ScratchFolder folder;
  WideText programPath;
  ScriptedUser user;
};

const std::string kExpectedOutput = "\xEF\xBB\xBF" "cat\ndog";

// Enough words of three letters that a list in any order but the shuffle's shows, with words of
// other lengths between them.
const std::string kManyWords =
    "LEX\nant\nbee\ncat\nbird\ndog\neel\nfox\ngnu\nhen\nibex\njay\nkoi\nlynx\nmole\nowl\npig\nram\nswan\nyak\n";
// The list they give for the length 3, in the order of the shuffle that starts from the same
// state in every run.
const std::string kManyWordsList = "\xEF\xBB\xBF" "fox\ndog\nhen\ncat\npig\nyak\ngnu\nant\nbee\nkoi\nowl\neel\njay\nram";

}  // namespace

TEST_F(WholeRun, YesWritesTheShuffledWordsAndOpensTheEditor) {
  FaultySystem system;
  system.failCall(FaultySystem::kCreateProcess, platform::kErrorFileNotFound);  // no editor here
  EXPECT_EQ(run(), 0);
  ASSERT_EQ(user.messages.size(), 2u);
  EXPECT_EQ(user.messages[0].text,
            u"2 3-letter words found !\r\nShuffle their index and dump to \"3_letter_wordsX19.txt\" ?");
  EXPECT_EQ(user.messages[0].style, 0x24u);
  EXPECT_EQ(user.messages[0].title, u"N letter words");
  EXPECT_EQ(readWholeFile(outputFile()), kExpectedOutput);
  ASSERT_EQ(system.commandLines.size(), 1u);
  EXPECT_EQ(system.commandLines[0], u"SciTE \"" + str(widePath(outputFile())) + u"\"");
  expectOnlyTheOutputTouched();
  // The editor could not be started: the user is told where the list is.
  ASSERT_EQ(user.messages.size(), 2u);
  EXPECT_EQ(user.messages[1].style, 0x40u);
  EXPECT_EQ(user.messages[1].text, u"The word list is in\r\n" + str(widePath(outputFile())) +
                                       u"\r\n\r\nSciTE could not be started. " + std::u16string(editorAdvice()));
}

// The shuffle starts from the same state in every run: the same dictionary and length give the
// same list, in the same order, run after run. (Two words are too few to tell: the shuffle
// leaves "cat" and "dog" in place.)
TEST_F(WholeRun, TheSameDictionaryGivesTheSameOrderEveryRun) {
  useWords(kManyWords);
  for (int round = 1; round <= 3; ++round) {
    FaultySystem system;
    system.failCall(FaultySystem::kCreateProcess, platform::kErrorFileNotFound);
    user = ScriptedUser();
    EXPECT_EQ(run(), 0) << "run " << round;
    ASSERT_FALSE(user.messages.empty());
    EXPECT_EQ(user.messages.front().text.substr(0, user.messages.front().text.find(u'\r')),
              u"14 3-letter words found !");
    EXPECT_EQ(readWholeFile(outputFile()), kManyWordsList) << "run " << round;
  }
  // Another length, from the same state: its own order.
  FaultySystem system;
  system.failCall(FaultySystem::kCreateProcess, platform::kErrorFileNotFound);
  user.answer = u"4";
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(readWholeFile(outputFile("4_letter_wordsX19.txt")), "\xEF\xBB\xBF" "mole\nibex\nlynx\nswan\nbird");
}

TEST_F(WholeRun, WithoutTheEditorTheListOpensWithTheDesktopsOpener) {
  const std::u16string list = str(widePath(outputFile()));
  const std::u16string missingEditor = u"The word list is in\r\n" + list + u"\r\n\r\nSciTE could not be started. " +
                                       std::u16string(editorAdvice());
  const struct {
    const char* what;
    bool windows, openerSucceeds;
    std::vector<std::u16string> commandLines, opened;
    std::u16string lastMessage;  // empty: the confirmation is the last box
  } rows[] = {
      {"the desktop's opener", true, true, {u"SciTE \"" + list + u"\""}, {list}, u""},
      {"neither", true, false, {u"SciTE \"" + list + u"\""}, {list}, missingEditor},
      // On a terminal a program with windows shows nothing: none is started.
      {"no display", false, true, {}, {}, u""},
  };
  for (const auto& row : rows) {
    // No editor is installed here (the black-box tests start one of their own).
    FaultySystem system;
    system.failCall(FaultySystem::kCreateProcess, platform::kErrorFileNotFound);
    user = ScriptedUser();
    user.windows = row.windows;
    DesktopOpener::opened.clear();
    DesktopOpener::succeeds = row.openerSucceeds;
    EXPECT_EQ(run(), 0) << row.what;
    EXPECT_EQ(readWholeFile(outputFile()), kExpectedOutput) << row.what;
    EXPECT_EQ(system.commandLines, row.commandLines) << row.what;
    EXPECT_EQ(DesktopOpener::opened, row.opened) << row.what;
    ASSERT_FALSE(user.messages.empty());
    if (row.lastMessage.empty()) {
      EXPECT_EQ(user.messages.size(), 1u) << row.what;
    } else {
      EXPECT_EQ(user.messages.back().text, row.lastMessage) << row.what;
    }
  }
}

// A system that opens text files with nletter itself starts a run on the list it was handed
// (as the launcher does, with --choose): that run tells where the list is and asks nothing,
// while a run on any other file, or one started without a list handed over, reads it.
TEST_F(WholeRun, ARunOnTheListHandedToTheDesktopTellsWhereItIs) {
  FaultySystem system;
  system.failCall(FaultySystem::kCreateProcess, platform::kErrorFileNotFound);
  DesktopOpener::succeeds = true;
  ASSERT_EQ(run(), 0);
  ASSERT_EQ(DesktopOpener::opened.size(), 1u);
  const std::u16string list = str(widePath(outputFile()));

  user = ScriptedUser();
  setArgumentText(W(u"--choose \"" + list + u"\""));
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(user.questions, 0);
  ASSERT_EQ(user.messages.size(), 1u);
  EXPECT_EQ(user.messages[0].text, u"The word list is in\r\n" + list +
                                       u"\r\n\r\nSciTE could not be started, and this system opens text files "
                                       u"with nletter itself. " +
                                       std::u16string(editorAdvice()) +
                                       u" Or choose a text editor as the application for text files.");
  EXPECT_EQ(readWholeFile(outputFile()), kExpectedOutput);

  // Another file is a dictionary as ever.
  user = ScriptedUser();
  user.button = kIdNo;
  useDictionary(dictionaryPath());
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(user.questions, 1);
}

// The shuffle is done while the question waits; an answer other than Yes takes its draws
// back, so that a run answered No leaves the generator as it found it, as one that never
// shuffled would.
TEST_F(WholeRun, NoLeavesTheGeneratorWhereItStood) {
  useWords(kManyWords);
  user.button = kIdNo;
  EXPECT_EQ(run(), 0);
  ASSERT_EQ(user.messages.size(), 1u);
  EXPECT_EQ(generatorState(), kGeneratorStartState);
  EXPECT_FALSE(fs::exists(outputFile()));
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

TEST_F(WholeRun, TheFirstArgumentSaysWhatTheRunIsOn) {
  const std::u16string dropped = str(widePath(dictionaryPath()));
  // A dictionary named like an option, read when named as a path.
  writeWholeFile(folder / "words" / "--help", dictionary);
  const std::u16string optionNamed = str(widePath(folder / "words" / "--help"));
  const struct {
    std::u16string arguments;
    std::u16string chosen;  // what the user chooses in the Open dialog, if it is shown
    bool chooserShown;
    const char* list;  // the list the run writes; nullptr: none
  } rows[] = {
      {u"\"" + dropped + u"\"", u"", false, "3_letter_wordsX19.txt"},
      // A launcher's file after its option: the run goes on as if the file had been dropped.
      {u"--choose \"" + dropped + u"\"", u"", false, "3_letter_wordsX19.txt"},
      // Started from the menu: the file chosen in the Open dialog; Cancel ends the run quietly.
      {u"--choose", dropped, true, "3_letter_wordsX19.txt"},
      {u"--choose", u"", true, nullptr},
      {u"\"" + optionNamed + u"\"", u"", false, "3_letter_wordselp.txt"},
  };
  for (const auto& row : rows) {
    FaultySystem system;
    system.failCall(FaultySystem::kCreateProcess, platform::kErrorFileNotFound);
    removeOutputs();
    setArgumentText(W(row.arguments));
    user = ScriptedUser();
    user.chosen = row.chosen;
    EXPECT_EQ(run(), 0) << str8(row.arguments);
    EXPECT_EQ(user.choices, row.chooserShown ? std::vector<std::u16string>{u"Choose a dictionary"}
                                             : std::vector<std::u16string>{})
        << str8(row.arguments);
    if (row.list) {
      EXPECT_EQ(readWholeFile(outputFile(row.list)), kExpectedOutput) << str8(row.arguments);
    } else {
      EXPECT_EQ(user.questions, 0);
      EXPECT_TRUE(user.messages.empty());
      EXPECT_FALSE(fs::exists(outputFile())) << "nothing written";
    }
  }
}

TEST_F(WholeRun, HelpAndVersionAreToldAndNothingElseHappens) {
  const struct {
    std::u16string argument;
    std::u16string begins;
  } rows[] = {
      {u"--help", u"nletter lists the words of one length"},
      {u"-h", u"nletter lists the words of one length"},
      {u"--version", u"nletter 1."},
  };
  for (const auto& row : rows) {
    setArgumentText(W(row.argument));
    user = ScriptedUser();
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(user.questions, 0);
    EXPECT_TRUE(user.choices.empty());
    ASSERT_EQ(user.messages.size(), 1u) << str8(row.argument);
    EXPECT_EQ(user.messages[0].text.rfind(row.begins, 0), 0u) << str8(user.messages[0].text);
    EXPECT_EQ(user.messages[0].style, 0x40u);
    EXPECT_EQ(user.messages[0].title, u"N letter words");
    expectOnlyTheOutputTouched();
  }
  // The help says where the lists go: the program's folder.
  setArgumentText(W(u"--help"));
  user = ScriptedUser();
  run();
  ASSERT_EQ(user.messages.size(), 1u);
  const std::u16string& help = user.messages[0].text;
  const std::u16string programFolderText = str(programFolder());
  EXPECT_EQ(help.substr(help.size() - programFolderText.size()), programFolderText) << str8(help);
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
  // Each allocation of a whole run failing in turn: the run goes on to its end, records 7 where
  // the failure is its to record, and leaves everything else alone. It ends with the whole list
  // in its order, or, where the dictionary or the list found no memory, with 1 after an error
  // box and no list.
  useWords(kManyWords);
  unsigned runsThatRecorded7 = 0;
  const std::uint64_t allocations = failEachAllocationInTurn([&](std::uint64_t n, std::int32_t result) {
    if (timesRecordedForTesting(7) > 0) ++runsThatRecorded7;
    expectWholeListOrErrorBoxOrNoText(result, outputFile(), kManyWordsList, "allocation " + std::to_string(n));
    expectOnlyTheOutputTouched();
  });
  EXPECT_GT(allocations, 10u);
  EXPECT_GT(runsThatRecorded7, allocations / 2);
}

// A dictionary whose words of one length take many steps of the list's growth: whichever
// allocation fails, the run either counts every word or ends with the error box before the
// question, and never writes a list short of words.
TEST_F(WholeRun, WordsThatDoNotFitInMemoryEndTheRunBeforeTheQuestion) {
  std::string many = "header\n";
  for (int i = 0; i < 5000; ++i) many += std::string(1, static_cast<char>('a' + i % 26)) + "\n";
  useWords(many);
  user.answer = u"1";
  const fs::path output = outputFile("1_letter_wordsX19.txt");
  const std::u16string unfit = u"The words of this length do not fit in memory:\r\n" + str(widePath(dictionaryPath())) +
                               u"\r\n\r\nUse a smaller dictionary or close other programs.";
  // The whole list, as a run with memory for everything writes it.
  {
    FaultySystem system;
    system.failCall(FaultySystem::kCreateProcess, platform::kErrorFileNotFound);
    ASSERT_EQ(run(), 0);
  }
  const std::string list = readWholeFile(output);
  ASSERT_EQ(list.size(), 3u + 5000 * 2 - 1);
  unsigned unfitRuns = 0;
  failEachAllocationInTurn([&](std::uint64_t n, std::int32_t result) {
    const std::string what = "allocation " + std::to_string(n);
    expectOnlyTheOutputTouched(output);
    expectWholeListOrErrorBoxOrNoText(result, output, list, what);
    if (user.messages.empty()) return;
    if (user.messages[0].text == unfit) {
      ++unfitRuns;
      EXPECT_EQ(user.messages.size(), 1u) << what << ": nothing more is asked";
    } else if (user.messages[0].style == 0x24u) {
      EXPECT_EQ(user.messages[0].text.substr(0, user.messages[0].text.find(u'\r')), u"5000 1-letter words found !")
          << what;
    }
  });
  EXPECT_GT(unfitRuns, 3u) << "the list grows in several steps, each of which may fail";
}

// The list would be the dictionary itself: nothing is deleted or written, whatever the names.
TEST_F(WholeRun, TheDictionaryIsNeverItsOwnOutput) {
  const std::string list = "\xEF\xBB\xBF" "cat\ndog\nemu\nfox";
  const struct {
    const char* what;
    fs::path dictionary;
    fs::path made;  // the entry made in the list's place, when it is not the dictionary
    bool hardLink;
  } rows[] = {
      {"the list itself, beside the program", outputFile(), {}, false},
#ifndef _WIN32
      {"a hard link to the dictionary in the list's place", dictionaryPath(), outputFile(), true},
      {"a symbolic link to the dictionary in the list's place", dictionaryPath(), outputFile(), false},
#endif
  };
  for (const auto& row : rows) {
    removeOutputs();
    user.messages.clear();
    writeWholeFile(row.dictionary, list);
    if (!row.made.empty()) {
      if (row.hardLink) {
        fs::create_hard_link(row.dictionary, row.made);
      } else {
        fs::create_symlink(row.dictionary, row.made);
      }
    }
    useDictionary(row.dictionary);
    FaultySystem system;
    EXPECT_EQ(run(), 1) << row.what;
    ASSERT_EQ(user.messages.size(), 2u) << row.what;
    EXPECT_EQ(user.messages[1].style, 0x10u);
    EXPECT_EQ(user.messages[1].text, u"The word list cannot be written:\r\n" + str(widePath(outputFile())) +
                                         u"\r\n\r\nIt would replace the dictionary. Copy or rename the dictionary, and use that.")
        << row.what;
    EXPECT_EQ(readWholeFile(row.dictionary), list) << row.what;
    EXPECT_EQ(readWholeFile(outputFile()), list) << row.what;
    EXPECT_TRUE(system.commandLines.empty()) << row.what;
  }
  removeOutputs();
  writeWholeFile(dictionaryPath(), dictionary);
}

// A tag with a character no Windows file name may hold ends the run before the length is asked
// and before anything is deleted or made, on every system: as a pattern it would match other lists, and a slash
// would lead into another folder.
TEST_F(WholeRun, ATagThatIsNoFileNameEndsTheRunBeforeAnythingIsDeleted) {
  fs::create_directories(folder / "app" / "3_letter_words");
  const char* const others[] = {"3_letter_wordsabc.txt", "3_letter_wordsxyz.txt"};
  for (const char* name : others) writeWholeFile(outputFile(name), "another list");
#ifdef _WIN32
  // Windows names hold none of these characters; its narrowing to code page 1252 makes them of
  // others by best fit: U+2329 '<', U+232A '>', U+02BA '"', U+2236 ':', U+2215 '/', U+2216 '\'.
  const std::u16string stems[] = {u"LEX\u2329\u2329\u2329", u"LEX\u232A\u232A\u232A", u"LEXa\u02BAb", u"LEXa\u2236b",
                                  u"LEXa\u2215b", u"LEXa\u2216b"};
#else
  // (A double quote cannot stand in the argument text made here, and no dictionary is read by a
  // name with a wildcard; a tag '?' comes of letters the code page lacks.)
  const std::u16string stems[] = {u"LEX<<<", u"LEX>>>", u"LEXa:b", u"LEXa|b", u"LEXa\\b", u"LEXa\tb", u"LEX\x1B]0"};
#endif
  for (const std::u16string& stem : stems) {
    const std::string shown = testing::PrintToString(stem);
    user.messages.clear();
    const fs::path named = folder / "words" / fs::path(stem + u".txt");
    writeWholeFile(named, dictionary);
    useDictionary(named);
    FaultySystem system;
    EXPECT_EQ(run(), 1) << shown;
    // Refused before the question: no length is asked in vain.
    EXPECT_EQ(user.questions, 0) << shown;
    ASSERT_EQ(user.messages.size(), 1u) << shown;
    EXPECT_EQ(user.messages[0].style, 0x10u) << shown;
    EXPECT_EQ(user.messages[0].text, u"No word list can be named after this dictionary:\r\n" + str(widePath(named)) +
                                         u"\r\n\r\nThe last letters of its name cannot be part of a file name "
                                         u"here. Rename the dictionary so that its name ends with letters or "
                                         u"digits, such as words-en1.txt.")
        << shown;
    EXPECT_EQ(system.callsOf(FaultySystem::kFindFirst) + system.callsOf(FaultySystem::kDelete), 0) << shown;
    EXPECT_TRUE(system.commandLines.empty()) << shown;
    for (const char* name : others) EXPECT_EQ(readWholeFile(outputFile(name)), "another list") << shown;
    EXPECT_TRUE(fs::is_empty(folder / "app" / "3_letter_words")) << shown;
    fs::remove(named);
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(folder / "app"), fs::directory_iterator()), 4)
      << "nothing made beside the program";
}

TEST_F(WholeRun, EveryGuardedCallMayFail) {
  useWords(kManyWords);
  const int calls = countSystemCalls();
  ASSERT_GT(calls, 8);
  for (std::uint32_t code : {platform::kErrorFileNotFound, platform::kErrorAccessDenied,
                             platform::kErrorSharingViolation, platform::kErrorDiskFull}) {
    for (int n = 1; n <= calls; ++n) {
      removeOutputs();
      user.messages.clear();
      FaultySystem system;
      system.failCall(FaultySystem::kCreateProcess, platform::kErrorFileNotFound);
      system.failNthCall(n, code);
      // The whole list, or a failure the user is told of, which ends the run with 1 and leaves
      // no list behind.
      const std::int32_t result = run();
      expectWholeListOrErrorBox(result, outputFile(), kManyWordsList,
                                "call " + std::to_string(n) + " failing with " + std::to_string(code));
      expectOnlyTheOutputTouched();
    }
  }
}

namespace {

// A system on which every open of one name fails with a code (none when it is 0), whatever
// the access asked for: a file of another user's, say.
class RefusedOpen : public FaultySystem {
 public:
  RefusedOpen(std::u16string name, std::uint32_t code) : name_(std::move(name)), code_(code) {}
  platform::SystemHandle createFile(const char16_t* name, std::uint32_t access, std::uint32_t share,
                                    platform::FileCreation creation) override {
    if (code_ != 0 && name_ == name) {
      setLastError(code_);
      return platform::kInvalidHandle;
    }
    return FaultySystem::createFile(name, access, share, creation);
  }

 private:
  std::u16string name_;
  std::uint32_t code_;
};

}  // namespace

// A dictionary that cannot be read ends the run at once: an error box names its full path and
// the reason, no length is asked, nothing is created or written, and the exit code is 1.
TEST_F(WholeRun, ADictionaryThatCannotBeReadEndsTheRunWithAMessage) {
  fs::create_directories(folder / "words" / "folder.txt");
  const fs::path held = folder / "words" / "held.txt";
  writeWholeFile(held, "LEX\ncat\n");
  const platform::SystemHandle holder =
      platform::realSystem().createFile(str(widePath(held)).c_str(), platform::kGenericRead, 0);
  ASSERT_NE(holder, platform::kInvalidHandle);
  const struct {
    const char* what;
    fs::path dictionary;
    std::uint32_t refusal;  // every open of it fails with this code; 0: the real system answers
    std::u16string reason;
  } rows[] = {
      {"a missing file", folder / "words" / "absent.txt", 0, u"There is no such file."},
      {"a missing folder", folder / "words" / "gone" / "absent.txt", 0, u"A folder on its path does not exist."},
      {"a folder", folder / "words" / "folder.txt", 0, u"It is a folder, not a file."},
      {"a file held by another program", held, 0, u"Another program is using it."},
      {"a file of another user's", dictionaryPath(), platform::kErrorAccessDenied, u"Access is denied."},
      {"no memory for it", dictionaryPath(), platform::kErrorNotEnoughMemory, u"It is too large to fit in memory."},
      {"a name with a wildcard", folder / "words" / "a*b.txt", 0, u"The system does not accept this name."},
  };
  for (const auto& row : rows) {
    user.messages.clear();
    user.questions = 0;
    useDictionary(row.dictionary);
    RefusedOpen system(str(widePath(row.dictionary)), row.refusal);
    EXPECT_EQ(run(), 1) << row.what;
    EXPECT_EQ(user.questions, 0) << row.what;
    ASSERT_EQ(user.messages.size(), 1u) << row.what;
    EXPECT_EQ(user.messages[0].style, 0x10u) << row.what;
    EXPECT_EQ(user.messages[0].title, u"N letter words");
    EXPECT_EQ(withoutAdvice(user.messages[0].text),
              u"The dictionary cannot be read:\r\n" + str(widePath(row.dictionary)) + u"\r\n\r\n" + row.reason)
        << row.what;
    EXPECT_FALSE(fs::exists(outputFile())) << row.what;
    expectOnlyTheOutputTouched();
  }
  EXPECT_FALSE(fs::exists(folder / "words" / "absent.txt")) << "the dictionary is never created";
  EXPECT_FALSE(fs::exists(folder / "words" / "gone"));
  EXPECT_TRUE(fs::is_directory(folder / "words" / "folder.txt"));
  platform::realSystem().closeHandle(holder);
}

namespace {

// A dictionary that a writer saves again while it is read: the file on disk really changes
// between the program's first look at it and the end of its read.
class RewrittenWhileRead : public FaultySystem {
 public:
  RewrittenWhileRead(std::filesystem::path path, std::string contents)
      : path_(std::move(path)), contents_(std::move(contents)) {}
  bool readFile(platform::SystemHandle file, void* buffer, std::size_t count, std::size_t* done) override {
    if (!rewritten_) {
      writeWholeFile(path_, contents_);
      rewritten_ = true;
    }
    return FaultySystem::readFile(file, buffer, count, done);
  }

 private:
  std::filesystem::path path_;
  std::string contents_;
  bool rewritten_ = false;
};

}  // namespace

#ifndef _WIN32
// A dictionary still being written gives no count: a half line would be counted as a word, and
// a dictionary cut shorter would lose words without a sign. (On Windows the open without
// sharing keeps every writer out while the dictionary is read.)
TEST_F(WholeRun, ADictionaryThatChangesWhileReadIsRefused) {
  const struct {
    const char* what;
    std::string contents;
  } rows[] = {
      {"grown by part of a line", dictionary + "abc"},
      {"grown by lines", dictionary + "defgh\nxyz"},
      {"cut shorter", "LEX\ncat\n"},
  };
  const std::string original = dictionary;
  for (const auto& row : rows) {
    writeWholeFile(dictionaryPath(), original);
    user.messages.clear();
    user.questions = 0;
    RewrittenWhileRead system(dictionaryPath(), row.contents);
    EXPECT_EQ(run(), 1) << row.what;
    EXPECT_EQ(user.questions, 0) << row.what;
    ASSERT_EQ(user.messages.size(), 1u) << row.what;
    EXPECT_EQ(withoutAdvice(user.messages[0].text), u"The dictionary cannot be read:\r\n" +
                                                        str(widePath(dictionaryPath())) +
                                                        u"\r\n\r\nIt changed while it was read.")
        << row.what;
    EXPECT_FALSE(fs::exists(outputFile())) << row.what;
  }
  writeWholeFile(dictionaryPath(), original);
}
#endif

// A dictionary saved again while it was read, at its old size or within one tick of the clock,
// reads to its end without a sign of it: only its size and time at the end of the read, against
// those at the start, tell. Its words are never counted, on either system.
TEST_F(WholeRun, ADictionaryWhoseSizeOrTimeChangedDuringTheReadIsRefused) {
  const struct {
    const char* what;
    std::int64_t sizeChange;
  } rows[] = {{"saved again at the same size", 0}, {"cut shorter", -4}, {"grown", 3}};
  for (const auto& row : rows) {
    user.messages.clear();
    user.questions = 0;
    FaultySystem system;
    system.changeStamp(2, row.sizeChange);  // the look after the read
    EXPECT_EQ(run(), 1) << row.what;
    EXPECT_EQ(user.questions, 0) << row.what;
    ASSERT_EQ(user.messages.size(), 1u) << row.what;
    EXPECT_EQ(user.messages[0].style, 0x10u) << row.what;
    EXPECT_EQ(withoutAdvice(user.messages[0].text), u"The dictionary cannot be read:\r\n" +
                                                        str(widePath(dictionaryPath())) +
                                                        u"\r\n\r\nIt changed while it was read.")
        << row.what;
    expectOnlyTheOutputTouched(fs::path());
  }
}

TEST_F(WholeRun, AnEmptyDictionaryHasNoWords) {
  writeWholeFile(dictionaryPath(), "");
  user.button = kIdNo;
  EXPECT_EQ(run(), 0);
  ASSERT_EQ(user.messages.size(), 1u);
  EXPECT_EQ(user.messages[0].text.substr(0, user.messages[0].text.find(u'\r')), u"0 3-letter words found !");
}

// A word list that cannot be written whole ends the run with a message naming its full path and
// the reason, starts no editor and gives exit code 1. A file this run created is removed again;
// one that was there before stays as it was.
TEST_F(WholeRun, AWordListThatCannotBeWrittenEndsTheRunWithAMessage) {
  const struct {
    const char* what;
    FaultySystem::Call failing;  // kCreateFile: every open of the output fails
    int ordinal;                 // of the failing call among the calls of its kind
    std::uint32_t code;
    std::u16string reason;
  } rows[] = {
      {"a full disk at the byte-order mark", FaultySystem::kWrite, 1, platform::kErrorDiskFull, u"The disk is full."},
      {"a full disk in the middle of the words", FaultySystem::kWrite, 2, platform::kErrorHandleDiskFull,
       u"The disk is full."},
      {"a move that fails", FaultySystem::kMove, 1, platform::kErrorSharingViolation, u"Another program is using it."},
      {"a write-protected disk", FaultySystem::kCreateFile, 2, platform::kErrorWriteProtect,
       u"The disk is write-protected."},
      {"a name the system refuses", FaultySystem::kCreateFile, 2, platform::kErrorInvalidName,
       u"The system does not accept this name."},
      {"a draft held by another program", FaultySystem::kCreateFile, 2, platform::kErrorSharingViolation,
       u"Another program is using it."},
      {"a code without words of ours", FaultySystem::kWrite, 2, 1117, u"The system reported error 1117."},
  };
  for (const auto& row : rows) {
    user.messages.clear();
    FaultySystem system;
    system.failCall(row.failing, row.code, row.ordinal);
    EXPECT_EQ(run(), 1) << row.what;
    ASSERT_EQ(user.messages.size(), 2u) << row.what;
    EXPECT_EQ(user.messages[1].style, 0x10u) << row.what;
    EXPECT_EQ(withoutAdvice(user.messages[1].text),
              u"The word list cannot be written:\r\n" + str(widePath(outputFile())) + u"\r\n\r\n" + row.reason)
        << row.what;
    EXPECT_TRUE(system.commandLines.empty()) << row.what << ": no editor";
    EXPECT_FALSE(fs::exists(outputFile())) << row.what << ": no list cut short";
    expectOnlyTheOutputTouched();
  }
}

// A write that the system reports done but that moved fewer bytes than asked (a network share,
// a full quota): the run ends as on a full disk, starts no editor, and the short draft never
// takes the earlier list's place.
TEST_F(WholeRun, AListWrittenShortNeverReplacesTheEarlierOne) {
  const struct {
    const char* what;
    int ordinal;  // of the short write among the run's writes
  } rows[] = {{"the byte-order mark written short", 1}, {"the words written short", 2}};
  for (const auto& row : rows) {
    writeWholeFile(outputFile(), "an earlier list");
    user.messages.clear();
    FaultySystem system;
    system.failCall(FaultySystem::kCreateProcess, platform::kErrorFileNotFound);
    system.shortenWrite(row.ordinal);
    EXPECT_EQ(run(), 1) << row.what;
    ASSERT_EQ(user.messages.size(), 2u) << row.what;
    EXPECT_EQ(user.messages[1].style, 0x10u) << row.what;
    EXPECT_EQ(withoutAdvice(user.messages[1].text),
              u"The word list cannot be written:\r\n" + str(widePath(outputFile())) + u"\r\n\r\nThe disk is full.")
        << row.what;
    EXPECT_TRUE(system.commandLines.empty()) << row.what << ": no editor";
    EXPECT_EQ(readWholeFile(outputFile()), "an earlier list") << row.what;
    expectOnlyTheOutputTouched();
  }
}

TEST_F(WholeRun, AnEarlierOutputThatCannotBeReplacedStaysAsItWas) {
  fs::create_directories(outputFile("4_letter_wordsX19.txt"));
  writeWholeFile(outputFile(), "an earlier list");
  const struct {
    const char* what;
    std::int32_t length;
    std::u16string reason;
  } rows[] = {
      // Neither deleted nor opened for writing: the open falls back to reading, the write fails.
      {"a read-only earlier output", 3, u"Access is denied."},
      {"a folder in the output's place", 4, u"It is a folder, not a file."},
  };
  for (const auto& row : rows) {
    user.messages.clear();
    user.answer = row.length == 3 ? u"3" : u"4";
    const fs::path output = outputFile(row.length == 3 ? "3_letter_wordsX19.txt" : "4_letter_wordsX19.txt");
    FaultySystem system;
    if (row.length == 3) {
      system.failCall(FaultySystem::kDelete, platform::kErrorAccessDenied);
      system.failCall(FaultySystem::kCreateFile, platform::kErrorAccessDenied, 2);
    }
    EXPECT_EQ(run(), 1) << row.what;
    ASSERT_EQ(user.messages.size(), 2u) << row.what;
    EXPECT_EQ(withoutAdvice(user.messages[1].text),
              u"The word list cannot be written:\r\n" + str(widePath(output)) + u"\r\n\r\n" + row.reason)
        << row.what;
    EXPECT_TRUE(system.commandLines.empty()) << row.what;
  }
  EXPECT_EQ(readWholeFile(outputFile()), "an earlier list");
  EXPECT_TRUE(fs::is_directory(outputFile("4_letter_wordsX19.txt")));
}

TEST_F(WholeRun, AProgramFolderThatIsGoneIsNamedInTheMessage) {
  const WideText gone = widePath(folder / "gone" / "nletter");
  overrideProgramPathForTesting(&gone);
  EXPECT_EQ(run(), 1);
  ASSERT_EQ(user.messages.size(), 2u);
  EXPECT_EQ(user.messages[1].text, u"The word list cannot be written:\r\n" +
                                       str(widePath(folder / "gone" / "3_letter_wordsX19.txt")) +
                                       u"\r\n\r\nA folder on its path does not exist. Put nletter in a "
                                       u"folder of your own that you may write to.");
  EXPECT_FALSE(fs::exists(folder / "gone"));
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
