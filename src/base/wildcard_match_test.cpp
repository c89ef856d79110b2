/*
 * Checks platform::wildcardMatch against a table of patterns, names and expected answers, one call
 * per row.
 */
#include "base/wildcard_match.h"

#include <gtest/gtest.h>

TEST(WildcardMatch, WindowsRules) {
  // The bracket rows show that [ab] is plain text, not a set of characters; the last two rows
  // differ only in the case of one letter.
  const struct {
    std::u16string_view pattern, name;
    bool matches;
  } rows[] = {
      {u"*.*", u"a.txt", true},  {u"*.*", u"noext", true},  {u"*", u"anything.x", true},
      {u"*.txt", u"a.txt", true}, {u"*.txt", u"a.txtx", false}, {u"*.txt", u"a.TXT", false},
      {u"a?c", u"abc", true},    {u"a?c", u"ac", false},     {u"a*c", u"abbbc", true},
      {u"[ab]", u"a", false},    {u"[ab]", u"[ab]", true},   {u"x.*", u"x", true},
      // A star may match nothing at all, between two letters or before the rest.
      {u"a*c", u"ac", true},     {u"*.txt", u".txt", true},  {u"a*", u"a", true},
      {u"3_letter_wordsX19.txt", u"3_letter_wordsX19.txt", true},
      {u"3_letter_wordsX19.txt", u"3_letter_wordsx19.txt", false},
  };
  for (const auto& row : rows) {
    // A mismatch doesn't stop the loop, and the printed pattern and name tell which row failed.
    EXPECT_EQ(platform::wildcardMatch(row.pattern, row.name), row.matches)
        << testing::PrintToString(std::u16string(row.pattern)) << " " << testing::PrintToString(std::u16string(row.name));
  }
}
