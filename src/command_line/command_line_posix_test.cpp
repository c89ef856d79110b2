/*
 * Checks that arguments survive the trip through the kept argument text. Byte strings are joined
 * by argumentTextFromArgv, stored by setArgumentText, read back by commandArgument and turned into
 * bytes again for the comparison. Because that text is shared by the whole process, ArgvScope sets
 * it for one row or round and empties it afterwards. The last test covers quotedArgument instead,
 * whose result must split back into the same path as part of a command line.
 */
#include "command_line/command_line_posix.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "command_line/command_line.h"
#include "base/utf8_strings.h"
#include "base/windows_argv.h"
#include "test_support.h"

namespace {

// Keeps the argument text that argv gives for one test.
struct ArgvScope {
  // The first entry only fills the program's place, since joining starts at argv[1]. The pointers
  // borrow the caller's strings and are used up before the constructor returns.
  explicit ArgvScope(const std::vector<std::string>& arguments) {
    std::vector<const char*> argv{"nletter"};
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    setArgumentText(argumentTextFromArgv(static_cast<int>(argv.size()), argv.data()));
  }
  ~ArgvScope() { setArgumentText(WideText()); }
};

// Argument n as the bytes it names on the system.
std::string argumentBytes(std::int32_t n) { return utf8::encodeSystemName(commandArgument(n).view()); }

}  // namespace

TEST(ArgumentTextFromArgv, SplitsBackIntoTheSameArguments) {
  const std::vector<std::vector<std::string>> rows = {
      {"/home/me/My Dicts/lex 6.txt"},
      {"/home/me/My", "Dicts.txt", "", "caf\xC3\xA9"},  // an empty argument is one too
      {"a \"b c"},
      {"\"quoted.txt"},
      {"sp dir/a\"b c.txt"},
      {"back\\\"slash.txt", "tail\\", "sp tail\\\\", "\\\\\""},
      {"tab\there.txt", "\t"},
      {"lat\xE9X19.txt", "\xFF/\x80\xC3"},
      {},
  };
  for (const auto& row : rows) {
    ArgvScope scope(row);
    for (std::size_t i = 0; i < row.size(); ++i) {
      EXPECT_EQ(argumentBytes(static_cast<std::int32_t>(i + 1)), row[i])
          << testing::PrintToString(row) << " argument " << i + 1 << " of text "
          << testing::PrintToString(argumentBytes(0));
    }
    // One past the last argument must be empty; the row without arguments asks here for argument 1
    // of an empty text.
    EXPECT_EQ(argumentBytes(static_cast<std::int32_t>(row.size() + 1)), "") << testing::PrintToString(row);
    EXPECT_EQ(argumentBytes(-1), "");
  }
}

TEST(ArgumentTextFromArgv, ArgumentZeroIsTheWholeText) {
  ArgvScope scope({"/home/me/My Dicts/lex 6.txt", "plain", "say \"hi\""});
  // The blanks put the first and third arguments between quotes, the inner quotes gain a backslash
  // each, and the second needs neither and stays bare.
  EXPECT_EQ(str(commandArgument(0)), u"\"/home/me/My Dicts/lex 6.txt\" plain \"say \\\"hi\\\"\"");
}

TEST(ArgumentTextFromArgv, RandomByteStringsComeBackWhole) {
  // Any bytes but the zero that ends a C string, weighted towards those the rules treat
  // specially: blanks, quotes, backslashes, and bytes that are not UTF-8.
  std::mt19937 random(2024);
  const char special[] = " \t\"\\\x80\xC3\xA9\xE2\xFF";
  for (int round = 0; round < 5000; ++round) {
    std::vector<std::string> arguments(random() % 5);
    for (std::string& argument : arguments) {
      const std::size_t length = random() % 9;
      for (std::size_t i = 0; i < length; ++i) {
        // The index runs from 0 to 8, which leaves out the array's own terminating zero, and the
        // other branch gives 1 to 255, so c_str() cuts no argument short.
        argument += random() % 2 ? special[random() % (sizeof(special) - 1)] : static_cast<char>(1 + random() % 255);
      }
    }
    // Made anew each round; a failing ASSERT leaves the test at once, and the destructor still
    // empties the kept text.
    ArgvScope scope(arguments);
    for (std::size_t i = 0; i < arguments.size(); ++i) {
      ASSERT_EQ(argumentBytes(static_cast<std::int32_t>(i + 1)), arguments[i]) << testing::PrintToString(arguments);
    }
    ASSERT_EQ(argumentBytes(static_cast<std::int32_t>(arguments.size() + 1)), "") << testing::PrintToString(arguments);
  }
}

TEST(QuotedArgument, OnPosixTheLaunchSplitsBackAnyPath) {
  const std::vector<std::u16string> paths = {
      u"/home/me/3_letter_wordsX19.txt",
      u"/home/me/My Words/3_letter_wordsX19.txt",
      u"/home/a\"b/3_letter_wordsX19.txt",
      u"/home/\"q\\\"/3_letter_wordsX19.txt",
      u"/home/\xDCFF/3_letter_wordsX19.txt",
  };
  for (const std::u16string& path : paths) {
    // A program name goes in front because the command-line splitter returns it as the first
    // element. The path with the lone surrogate stands for a file name whose bytes are not UTF-8.
    const std::u16string command = u"SciTE " + str(quotedArgument(W(path)));
    EXPECT_EQ(platform::splitWindowsCommandLine(command), (std::vector<std::u16string>{u"SciTE", path}))
        << testing::PrintToString(command);
  }
  EXPECT_EQ(str(quotedArgument(W(u"/home/me/x.txt"))), u"\"/home/me/x.txt\"") << "an ordinary path: quotes only";
}
