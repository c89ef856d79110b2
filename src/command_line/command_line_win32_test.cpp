#include "command_line/command_line.h"

#include <gtest/gtest.h>

#include "test_support.h"

// On Windows the kept command line is split by the program's own rule, and the editor's path
// goes between plain quotes.
TEST(CommandArgument, OnWindowsTheProgramsOwnRule) {
  setArgumentText(W(u"\"\" a\"b \"C:\\My Dicts\\lex6.txt\""));
  EXPECT_EQ(str(commandArgument(1)), u"a\"b");
  EXPECT_EQ(str(commandArgument(2)), u"C:\\My Dicts\\lex6.txt");
  EXPECT_EQ(str(commandArgument(3)), u"");
  setArgumentText(WideText());
}

TEST(QuotedArgument, OnWindowsPlainQuotes) {
  EXPECT_EQ(str(quotedArgument(W(u"C:\\Tools\\3_letter_wordsX19.txt"))), u"\"C:\\Tools\\3_letter_wordsX19.txt\"");
  EXPECT_EQ(str(quotedArgument(W(u"C:\\My Tools\\"))), u"\"C:\\My Tools\\\"");
}
