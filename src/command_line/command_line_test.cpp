/*
 * Checks the two pure text rules, cutting off the program's name and splitting at spaces, with
 * tables of input and expected result. Both functions get their text as a parameter, so no kept
 * argument text has to be set or cleared, and each failure message prints the input of its row.
 */
#include "command_line/command_line.h"

#include <gtest/gtest.h>

#include <vector>

#include "test_support.h"

namespace {

std::u16string argument(std::u16string_view text, std::int32_t n) { return str(spaceSeparatedArgument(text, n)); }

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
      // The first character is the name's, even a control character.
      {u"\tnletter.exe C:\\w\\LEX19.txt", u"C:\\w\\LEX19.txt"},
      {u"\x01nletter.exe C:\\w\\LEX19.txt", u"C:\\w\\LEX19.txt"},
      {u"\t\tC:\\w.txt", u"\tC:\\w.txt"},
      {u"\t", u""},
      {u"  a b", u"a b"},
      {u"\"unclosed name", u""},
      {u"", u""},
  };
  // The rows show that a closing quote ends a quoted name even without a space after it, and that
  // an unclosed quote makes the whole line the name, leaving nothing.
  for (const auto& row : rows) {
    EXPECT_EQ(str(cutProgramName(row.line)), row.expected) << testing::PrintToString(std::u16string(row.line));
  }
}

// A closing quote ends an argument by itself, so "abc"def gives abc and then def, while the quote
// inside a"b is an ordinary character because it does not start the argument.
TEST(SpaceSeparatedArgument, SplittingRules) {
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
    EXPECT_EQ(argument(row.text, 0), row.text);
    // Most rows end with an empty entry, which asks for one argument more than the text holds.
    for (std::size_t i = 0; i < row.arguments.size(); ++i) {
      EXPECT_EQ(argument(row.text, static_cast<std::int32_t>(i + 1)), row.arguments[i])
          << testing::PrintToString(std::u16string(row.text)) << " argument " << i + 1;
    }
    EXPECT_EQ(argument(row.text, -1), u"");
  }
}
