/*
 * Tests splitting and quoting first apart, on tables of hand-written cases, and then together, on
 * random arguments that must survive being quoted, joined and split. The tables fix the exact
 * spelling; the random test only asks that the two sides undo each other.
 */
#include "base/windows_argv.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>

TEST(SplitWindowsCommandLine, QuotesAndBackslashes) {
  using V = std::vector<std::u16string>;
  // Two backslashes before a quote give one, and the quote then opens a group, so the blank in "b
  // c" stays inside the argument. A single backslash makes the quote literal instead. An empty
  // pair of quotes still counts as an argument.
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

TEST(SplitWindowsArguments, TheTextAfterTheProgramName) {
  using V = std::vector<std::u16string>;
  // A quote left open runs to the end of the text. In the row with two backslashes before a quote,
  // they give one and the quote closes the group, so "c" stands apart. Blanks alone give no
  // argument.
  const struct {
    std::u16string_view text;
    V expected;
  } rows[] = {
      {u"\"quoted.txt", {u"quoted.txt"}},  // no program name to take the first quote
      {u"a \"\" b", {u"a", u"", u"b"}},
      {u"\\\\server\\share\\x.txt", {u"\\\\server\\share\\x.txt"}},
      {u"\"a b\\\\\" c", {u"a b\\", u"c"}},
      {u"  \t ", {}},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(platform::splitWindowsArguments(row.text), row.expected)
        << testing::PrintToString(std::u16string(row.text));
  }
}

TEST(QuoteWindowsArgument, QuotesAndEscapesOnlyWhatTheSplittingWouldChange) {
  using platform::ArgumentQuotes;
  const struct {
    std::u16string_view argument;
    // The two columns differ only where quotes aren't needed. A trailing backslash is doubled only
    // in the quoted form, where it would otherwise escape the closing quote.
    std::u16string_view whenNeeded;
    std::u16string_view always;
  } rows[] = {
      {u"plain.txt", u"plain.txt", u"\"plain.txt\""},
      {u"", u"\"\"", u"\"\""},
      {u"a b", u"\"a b\"", u"\"a b\""},
      {u"a\tb", u"\"a\tb\"", u"\"a\tb\""},
      {u"\"quoted.txt", u"\"\\\"quoted.txt\"", u"\"\\\"quoted.txt\""},
      {u"a\\b", u"a\\b", u"\"a\\b\""},                          // a lone backslash stands for itself
      {u"a\\\"b", u"\"a\\\\\\\"b\"", u"\"a\\\\\\\"b\""},        // one backslash before a quote: three
      {u"trail\\", u"trail\\", u"\"trail\\\\\""},               // before the closing quote: doubled
      {u"a b\\\\", u"\"a b\\\\\\\\\"", u"\"a b\\\\\\\\\""},
  };
  for (const auto& row : rows) {
    const std::u16string argument(row.argument);
    EXPECT_EQ(platform::quoteWindowsArgument(row.argument, ArgumentQuotes::whenNeeded), row.whenNeeded)
        << testing::PrintToString(argument);
    EXPECT_EQ(platform::quoteWindowsArgument(row.argument, ArgumentQuotes::always), row.always)
        << testing::PrintToString(argument);
  }
}

TEST(QuoteWindowsArgument, RandomArgumentsSplitBackWhole) {
  // Arguments drawn from the characters the rules treat specially, quoted either way, joined
  // by one blank and split again: the same arguments come back, empty ones included.
  std::mt19937 random(1515);
  // The last two characters stand for text outside ASCII, one of them a lone surrogate such as
  // decodeName produces; both must pass through unchanged.
  const char16_t alphabet[] = u"ab \t\"\\\x00E9\xDCFF";
  for (int round = 0; round < 20000; ++round) {
    // From none to three arguments, so an empty text is tried too.
    std::vector<std::u16string> arguments(random() % 4);
    std::u16string text;
    for (std::u16string& argument : arguments) {
      const std::size_t length = random() % 7;
      // The size less one leaves out the literal's terminating null.
      for (std::size_t i = 0; i < length; ++i) argument += alphabet[random() % (std::size(alphabet) - 1)];
      const auto quotes = random() % 2 ? platform::ArgumentQuotes::always : platform::ArgumentQuotes::whenNeeded;
      // Even an empty argument is written as two quotes, so the text is empty only before the
      // first one and no separator is missed.
      if (!text.empty()) text += u' ';
      text += platform::quoteWindowsArgument(argument, quotes);
    }
    ASSERT_EQ(platform::splitWindowsArguments(text), arguments) << testing::PrintToString(text);
    std::vector<std::u16string> withProgram{u"program"};
    withProgram.insert(withProgram.end(), arguments.begin(), arguments.end());
    // With no arguments the line ends in a blank, which must not add an empty one.
    ASSERT_EQ(platform::splitWindowsCommandLine(u"program " + text), withProgram)
        << testing::PrintToString(text);
  }
}
