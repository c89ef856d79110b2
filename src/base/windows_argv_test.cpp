#include "base/windows_argv.h"

#include <gtest/gtest.h>

TEST(SplitWindowsCommandLine, QuotesAndBackslashes) {
  using V = std::vector<std::u16string>;
  const struct {
    std::u16string_view line;
    V expected;
  } rows[] = {
      {u"SciTE \"D:\\Tools\\3_letter_wordsX19.txt\"", {u"SciTE", u"D:\\Tools\\3_letter_wordsX19.txt"}},
      {u"SciTE \"/home/me/My Words/5_letter_words.txt\"", {u"SciTE", u"/home/me/My Words/5_letter_words.txt"}},
      {u"\"C:\\Program Files\\ed.exe\" a  b", {u"C:\\Program Files\\ed.exe", u"a", u"b"}},
      {u"p a\\\\\"b c\"", {u"p", u"a\\b c"}},
      {u"p a\\\"b", {u"p", u"a\"b"}},
      {u"p a\\b", {u"p", u"a\\b"}},
      {u"p \"\"", {u"p", u""}},
      {u"p\targ", {u"p", u"arg"}},
      {u"", {}},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(platform::splitWindowsCommandLine(row.line), row.expected)
        << testing::PrintToString(std::u16string(row.line));
  }
}
