#include "command_line/command_line.h"

#include <gtest/gtest.h>

#include <vector>

#include "test_support.h"

namespace {

struct ArgumentTextScope {
  explicit ArgumentTextScope(std::u16string_view text) { setArgumentText(W(text)); }
  ~ArgumentTextScope() { setArgumentText(WideText()); }
};

std::u16string argument(std::int32_t n) { return str(commandArgument(n)); }

}  // namespace

TEST(CutProgramName, QuotedPlainAndBlankStarts) {
  const struct {
    std::u16string_view line;
    std::u16string_view expected;
  } rows[] = {
      {u"\"C:\\Program Files\\app.exe\"", u""},
      {u"\"C:\\app.exe\"   \"D:\\w.txt\"", u"\"D:\\w.txt\""},
      {u"\"C:\\app.exe\"x y", u"x y"},
      {u"app.exe D:\\w.txt", u"D:\\w.txt"},
      {u"app.exe   a b", u"a b"},
      {u"app.exe\tD:\\w.txt", u"\tD:\\w.txt"},  // a tab ends the name but is not skipped
      {u"  a b", u"a b"},
      {u"\"unclosed name", u""},
      {u"", u""},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(str(cutProgramName(row.line)), row.expected) << testing::PrintToString(std::u16string(row.line));
  }
}

TEST(CommandArgument, SplittingRules) {
  const struct {
    std::u16string_view text;
    std::vector<std::u16string_view> arguments;  // 1, 2, ...
  } rows[] = {
      {u"\"D:\\My Dicts\\lex6.txt\"", {u"D:\\My Dicts\\lex6.txt", u""}},
      {u"D:\\Dicts\\lex6.txt", {u"D:\\Dicts\\lex6.txt", u""}},
      {u"D:\\My Dicts\\lex6.txt", {u"D:\\My", u"Dicts\\lex6.txt", u""}},
      {u"", {u""}},
      {u"\"\" D:\\w.txt", {u"D:\\w.txt", u""}},
      {u"\"D:\\some path", {u"D:\\some path", u""}},
      {u"\tD:\\w.txt", {u"\tD:\\w.txt"}},
      {u"a\"b c", {u"a\"b", u"c", u""}},
      {u"\"abc\"def", {u"abc", u"def"}},
      {u"   a   b  ", {u"a", u"b", u""}},
  };
  for (const auto& row : rows) {
    ArgumentTextScope scope(row.text);
    EXPECT_EQ(argument(0), row.text);
    for (std::size_t i = 0; i < row.arguments.size(); ++i) {
      EXPECT_EQ(argument(static_cast<std::int32_t>(i + 1)), row.arguments[i])
          << testing::PrintToString(std::u16string(row.text)) << " argument " << i + 1;
    }
    EXPECT_EQ(argument(-1), u"");
  }
}

#ifndef _WIN32
TEST(ArgumentTextFromArgv, SplitsBackIntoTheSameArguments) {
  {
    const char* argv[] = {"nletter", "/home/me/My Dicts/lex 6.txt"};
    ArgumentTextScope scope(str(argumentTextFromArgv(2, argv)));
    EXPECT_EQ(argument(1), u"/home/me/My Dicts/lex 6.txt");
    EXPECT_EQ(argument(2), u"");
  }
  {
    const char* argv[] = {"nletter", "/home/me/My", "Dicts.txt", "", "caf\xC3\xA9"};
    ArgumentTextScope scope(str(argumentTextFromArgv(5, argv)));
    EXPECT_EQ(argument(1), u"/home/me/My");
    EXPECT_EQ(argument(2), u"Dicts.txt");
    EXPECT_EQ(argument(3), u"caf\x00E9") << "an empty argument is not counted";
  }
  {
    // A space and a double quote in one argument: the quote ends the grouping there.
    const char* argv[] = {"nletter", "a \"b c"};
    ArgumentTextScope scope(str(argumentTextFromArgv(2, argv)));
    EXPECT_EQ(argument(0), u"\"a \"b c\"");
    EXPECT_EQ(argument(1), u"a ");
    EXPECT_EQ(argument(2), u"b");
    EXPECT_EQ(argument(3), u"c\"");
  }
  {
    const char* argv[] = {"nletter"};
    ArgumentTextScope scope(str(argumentTextFromArgv(1, argv)));
    EXPECT_EQ(argument(1), u"");
  }
}
#endif
