#include "extraction/output_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "extraction/output_text_testing.h"
#include "extraction/selection/word_list_testing.h"
#include "extraction/selection/word_selection.h"
#include "command_line/program_location.h"
#include "runtime/runtime_errors.h"
#include "runtime/runtime_memory.h"
#include "test_support.h"
#include "text/random_numbers.h"

namespace {

// A dictionary holding the given words after a header line.
std::string dictionaryOf(const std::vector<std::string>& list) {
  // The header has six letters, a length no caller selects, so it can't turn up among the words.
  // Each word ends with a line feed, which leaves an empty last piece that only length 0 would
  // select.
  std::string bytes = "header\n";
  for (const std::string& word : list) bytes += word + "\n";
  return bytes;
}

std::vector<std::string> shuffledFromStart(const std::vector<std::string>& list, int n) {
  const ByteText dictionary = B(dictionaryOf(list));
  WordList words = selectWords(dictionary, n);
  setGeneratorState(kGeneratorStartState);
  shuffleWords(words);
  std::vector<std::string> out;
  for (std::size_t i = 0; i < words.count(); ++i) out.push_back(str(encodeUtf8(element(words, i))));
  return out;
}

using Strings = std::vector<std::string>;

}  // namespace

// The range of a draw depends on the number of words, so one more word can change the whole order:
// bee leads the three words, ant the four.
TEST(ShuffleWords, TheFixedOrderFromTheStartState) {
  EXPECT_EQ(shuffledFromStart({"ant", "bee", "cow"}, 3), (Strings{"bee", "ant", "cow"}));
  EXPECT_EQ(shuffledFromStart({"ant", "bee", "cow", "doe"}, 3), (Strings{"ant", "doe", "cow", "bee"}));
  EXPECT_EQ(shuffledFromStart({"ant", "bee", "cow", "doe", "elk"}, 3),
            (Strings{"doe", "bee", "cow", "elk", "ant"}));
  EXPECT_EQ(shuffledFromStart({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}, 1),
            (Strings{"1", "3", "5", "4", "6", "9", "8", "7", "2", "0"}));
  // Two words keep their order here because the two steps either both exchange them (draws 1, 0)
  // or both leave them in place (draws 0, 1); the draws are still taken.
  EXPECT_EQ(shuffledFromStart({"ant", "bee"}, 3), (Strings{"ant", "bee"}));
  EXPECT_EQ(shuffledFromStart({"ant"}, 3), (Strings{"ant"}));
}

TEST(ShuffleWords, OneDrawPerWord) {
  for (int count : {0, 1, 2, 17, 40}) {
    std::vector<std::string> list;
    // Numbers from 100 up keep every word at four characters, w100 to w139, so length 4 selects
    // them all.
    for (int i = 0; i < count; ++i) list.push_back("w" + std::to_string(100 + i));
    const ByteText dictionary = B(dictionaryOf(list));
    WordList words = selectWords(dictionary, 4);
    setGeneratorState(kGeneratorStartState);
    shuffleWords(words);
    const std::uint32_t after = generatorState();
    setGeneratorState(kGeneratorStartState);
    // Replays one draw per word with the narrowest range. The states can only agree if a draw
    // moves the generator on equally whatever its range.
    for (int i = 0; i < count; ++i) randomInRange(0, 0);
    EXPECT_EQ(after, generatorState()) << count << " words";
  }
  // Leaves the start state behind for whatever runs next.
  setGeneratorState(kGeneratorStartState);
}

TEST(ShuffleWords, LongListMatchesThePlainAlgorithm) {
  // The look-ahead of the shuffle must not change which partner each step takes.
  std::vector<std::string> list;
  // 1000 to 1999 are all four digits long and all different, so one misplaced word is enough to
  // fail the comparison.
  for (int i = 0; i < 1000; ++i) list.push_back(std::to_string(1000 + i));
  std::vector<std::string> expected = list;
  setGeneratorState(kGeneratorStartState);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // 999 is the count less one, and the upper bound comes first. shuffledFromStart sets the
    // generator back again, so both sides use the same draws.
    std::swap(expected[i], expected[static_cast<std::size_t>(randomInRange(999, 0))]);
  }
  EXPECT_EQ(shuffledFromStart(list, 4), expected);
}

TEST(JoinTexts, SeparatorsOnlyBetweenWords) {
  const ByteText dictionary = B("h\ncat\ndog\n");
  EXPECT_EQ(str(joinTexts(selectWords(dictionary, 3), W(u"\n"))), u"cat\ndog");
  EXPECT_EQ(str(joinTexts(selectWords(dictionary, 3), W(u", "))), u"cat, dog");
  const ByteText one = B("h\ncat\n");
  EXPECT_EQ(str(joinTexts(selectWords(one, 3), W(u"\n"))), u"cat");
  // No word has nine letters: an empty list gives an empty text, without a stray separator.
  EXPECT_TRUE(joinTexts(selectWords(one, 9), W(u"\n")).empty());
}

TEST(EncodeJoinedWords, IsTheEncodingOfTheJoinedText) {
  // A carriage return counts as a character of its word, so length 4 finds "cat\r". An accented
  // letter is one character in two bytes. An ill-formed byte counts as one character and comes out
  // as the three bytes of U+FFFD; a lone C3 is thus one character long and is not selected for
  // length 3.
  const struct {
    std::string dictionary;
    int n;
    std::string expected;
  } rows[] = {
      {"h\ncat\ndog\n", 3, "cat\ndog"},
      {"h\ncat\r\ndog\r\n", 4, "cat\r\ndog\r"},
      {"h\ncaf\xC3\xA9\n", 4, "caf\xC3\xA9"},
      {"h\nab\xFF\n\xC3\n", 3, "ab\xEF\xBF\xBD"},
      {"h\nab\xFF\nabc\n", 3, "ab\xEF\xBF\xBD\nabc"},
      {"h\n", 3, ""},
  };
  for (const auto& row : rows) {
    const ByteText dictionary = B(row.dictionary);
    const WordList words = selectWords(dictionary, row.n);
    EXPECT_EQ(str(encodeJoinedWords(words)), row.expected) << testing::PrintToString(row.dictionary);
    EXPECT_EQ(encodeJoinedWords(words), encodeUtf8(joinTexts(words, W(u"\n"))));
  }
}

TEST(EncodeJoinedWords, InAnyNumberOfPartsIsTheSameText) {
  // Words short and longer than the sixteen bytes copied at once, outside ASCII, ill-formed
  // (repaired to another length), with a carriage return, empty (n = 0), and the last word at
  // the very end of the dictionary; in file order and shuffled; gathered in one part, two,
  // three, seven, one a word and the most parts: a part's last word never writes over the
  // next part's first.
  std::mt19937 random(38);
  const std::string pieces[] = {"a", "b", "\xC3\xA9", "\xF0\x9F\x98\x80", "\xFF", "\xE2\x82", "\r", "xyz"};
  for (int round = 0; round < 300; ++round) {
    std::string bytes = "h\n";
    const int lines = 1 + static_cast<int>(random() % 200);
    for (int i = 0; i < lines; ++i) {
      const int length = random() % 6 == 0 ? static_cast<int>(random() % 30) : static_cast<int>(random() % 4);
      for (int k = 0; k < length; ++k) bytes += pieces[random() % std::size(pieces)];
      if (i + 1 < lines || random() % 2) bytes += '\n';
    }
    const ByteText dictionary = B(bytes);
    for (const int n : {0, 1, 2, 3, 5, 20}) {
      WordList words = selectWords(dictionary, n);
      if (round % 2) shuffleWords(words);
      const ByteText plain = encodeUtf8(joinTexts(words, W(u"\n")));
      for (const std::size_t parts : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, words.count(),
                                      std::size_t{64}}) {
        ASSERT_EQ(encodeJoinedWordsInParts(words, parts), plain) << "round " << round << ", n=" << n << ", " << parts << " parts";
      }
    }
  }
}

TEST(EncodeJoinedWords, ALongShuffledListInPartsIsTheSameText) {
  // Enough words for the program's own choice to take the pool's threads.
  std::string bytes = "header\n";
  for (std::uint64_t i = 0; i < 300000; ++i) bytes += std::to_string(i * 7919 % 1000000) + (i % 13 == 0 ? "\xC3\xA9\n" : "\n");
  const ByteText dictionary = B(bytes);
  WordList words = selectWords(dictionary, 6);
  ASSERT_GT(words.count(), 100000u);
  shuffleWords(words);
  // Compared whole, never printed: a text of megabytes would drown the failure.
  const ByteText plain = encodeJoinedWordsInParts(words, 1);
  EXPECT_TRUE(plain == encodeUtf8(joinTexts(words, W(u"\n"))));
  EXPECT_TRUE(encodeJoinedWords(words) == plain);
  for (const std::size_t parts : {2, 3, 15, 64}) EXPECT_TRUE(encodeJoinedWordsInParts(words, parts) == plain) << parts << " parts";
}

TEST(EncodeJoinedWords, OutOfMemoryRecords7AndGivesTheEmptyText) {
  const ByteText dictionary = B("h\ncat\ndog\n");
  const WordList words = selectWords(dictionary, 3);
  // The words are selected before the failure is armed, so that it strikes the encoding. Clearing
  // the error first makes sure that the 7 comes from this call.
  clearErrorState();
  failAllocationForTesting(1);
  const ByteText encoded = encodeJoinedWords(words);
  failAllocationForTesting(0);
  EXPECT_TRUE(encoded.empty());
  EXPECT_EQ(currentErrorState(), 7);
  clearErrorState();
}

TEST(DictionaryTag, LastThreeBytesBeforeTheLastFullStop) {
  const char16_t s = platform::kPathSeparator;
  // Turns the backslashes of a row into the platform's own separator, so the same rows hold on
  // Windows and Linux.
  const auto path = [s](std::u16string text) {
    for (char16_t& c : text) {
      if (c == u'\\') c = s;
    }
    return W(text);
  };
  const auto tag = [&](std::u16string text) { return str(dictionaryTag(path(text))); };
  EXPECT_EQ(tag(u"C:\\Words\\LEX19.txt"), "X19");
  EXPECT_EQ(tag(u"D:\\abc6.txt"), "bc6");
  EXPECT_EQ(tag(u"C:\\a.b\\xyz.txt"), "xyz");
  // A tag never reaches into the folder: of a short name only the name is kept.
  EXPECT_EQ(tag(u"C:\\x\\ab.txt"), "ab");
  // The full stop that ends the name is the name's own: a folder's is never taken for it.
  EXPECT_EQ(tag(u"C:\\my.dicts\\words"), "rds");
  EXPECT_EQ(tag(u"\\x\\john.smith\\words"), "rds");
  EXPECT_EQ(tag(u"C:\\my.dicts\\ab"), "ab");
  EXPECT_EQ(tag(u"C:\\x\\.txt"), "") << "the stem is the folder itself";
  EXPECT_EQ(tag(u"\\a.txt"), "a");
  // Either slash separates folders on Windows; a backslash is a letter of a Linux name.
  EXPECT_EQ(str(dictionaryTag(W(u"x/ab.txt"))), "ab");
  EXPECT_EQ(str(dictionaryTag(W(u"x\\ab.txt"))), platform::isFolderSeparator(u'\\') ? "ab" : "\\ab");
  EXPECT_EQ(tag(u"words"), "rds") << "no full stop: the whole path";
  EXPECT_EQ(tag(u"ab"), "ab");
  EXPECT_EQ(tag(u""), "");
  // Expects a code page that has none of these three characters: each becomes one question mark.
  EXPECT_EQ(tag(u"C:\\x\\\x4E2D\x6587\x5B57.txt"), "???");
}

TEST(DictionaryTag, FitsAFileNameOnlyWithoutTheCharactersWindowsRefuses) {
  // DEL and bytes above 7F are let through. The row with a zero byte starts from a counted string,
  // because a plain literal would end at that byte.
  const struct {
    std::string tag;
    bool fits;
  } rows[] = {
      {"X19", true}, {"", true}, {"a b", true}, {"\xE9t\xE9", true}, {"a.b", true}, {"a\x7F", true},
      {"<<<", false}, {"a>b", false}, {"\"ab", false}, {"ab:", false}, {"a/b", false},
      {"\\\x83\x41", false},  // a double-byte character's trail byte, '\', first
      {"a|b", false}, {"ab?", false}, {"*ab", false}, {"a\tb", false}, {"\x1B]0", false},
      {std::string(1, '\0') + "ab", false}, {"ab\n", false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(tagFitsFileName(B(row.tag)), row.fits) << testing::PrintToString(row.tag);
  }
}

TEST(OutputPath, ProgramFolderThenTheName) {
  // The folder already ends with a separator, so the file name follows it directly.
  const std::u16string folder = str(programFolder());
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), platform::kPathSeparator);
  EXPECT_EQ(str(outputPath(3, B("X19"))), folder + u"3_letter_wordsX19.txt");
  EXPECT_EQ(str(outputPath(12, B("X19"))), folder + u"12_letter_wordsX19.txt");
  // A negative length is written with its sign; outputPath does not check the range.
  EXPECT_EQ(str(outputPath(-3, B("X19"))), folder + u"-3_letter_wordsX19.txt");
  EXPECT_EQ(str(outputPath(5, B(""))), folder + u"5_letter_words.txt");
}

TEST(OutputPath, OutOfMemoryGivesNoPathRatherThanAnother) {
  const std::u16string whole = str(outputPath(3, B("X19")));
  const WideText dictionary = W(u"C:\\Words\\LEX19.txt");
  const ByteText x19 = B("X19");
  // Moves the failure along, one allocation further each round. Once the number is past the last
  // allocation made, both results are simply whole. A shortened path would name a different file,
  // hence whole or empty and nothing between.
  for (std::uint64_t n = 1; n <= 40; ++n) {
    failAllocationForTesting(n);
    const std::u16string path = str(outputPath(3, x19));
    const std::string tag = str(dictionaryTag(dictionary));
    failAllocationForTesting(0);
    EXPECT_TRUE(path == whole || path.empty()) << "allocation " << n << ": " << testing::PrintToString(path);
    // Running out of memory may leave "?" as the tag, which tagFitsFileName refuses.
    EXPECT_TRUE(tag == "X19" || tag == "?" || tag.empty()) << "allocation " << n << ": " << tag;
  }
  clearErrorState();
}

TEST(EncodeJoinedWords, OnlyEmptyWords) {
  // Found by fuzzing: a list of empty words (length 0 selects the empty pieces) has nothing to
  // copy at all.
  const ByteText dictionary = B("x\n\n\n");
  const WordList words = selectWords(dictionary, 0);
  EXPECT_EQ(words.count(), 3u);
  EXPECT_EQ(str(encodeJoinedWords(words)), "\n\n");
  const ByteText one = B("x\n");
  EXPECT_EQ(str(encodeJoinedWords(selectWords(one, 0))), "");
}

TEST(EncodeJoinedWords, LongListsInParts) {
  // Enough words for the gathering to run in parts; some ill-formed, short and long
  // ones, and the last word at the very end of a dictionary without a final line feed (a
  // short word there cannot be copied sixteen bytes at a time).
  std::string bytes = "header\n";
  for (int i = 0; i < 150000; ++i) {
    bytes += i % 997 == 0 ? "a\xFF" "b" : i % 13 == 0 ? "\xC3\xA9t\xC3\xA9" : i % 7 == 0 ? "abc" : "xyz";
    bytes += "\n";
    if (i % 5000 == 0) bytes += std::string(40, 'L') + "\n";
  }
  bytes += "end";
  const ByteText dictionary = B(bytes);
  for (const int n : {3, 40}) {
    WordList words = selectWords(dictionary, n);
    setGeneratorState(kGeneratorStartState);
    shuffleWords(words);
    const std::string encoded = str(encodeJoinedWords(words));
    EXPECT_EQ(encoded, str(encodeUtf8(joinTexts(words, W(u"\n"))))) << "n=" << n;
    if (n == 3) {
      EXPECT_GT(encoded.size(), 150000u * 3);
      EXPECT_NE(encoded.find("end"), std::string::npos);
    }
  }
  setGeneratorState(kGeneratorStartState);
}

TEST(EncodeJoinedWords, WordsLongerThanTheirRecordHolds) {
  // The records of these words cannot hold their lengths, which are found again in the text:
  // the output is still every word whole, the ill-formed one repaired, the last one (the
  // dictionary's final piece) up to the end.
  const std::size_t limit = WordCells::kLengthUnknown;
  const std::string plain(limit + 1, 'a');
  std::string illFormed(limit + 1, 'b');
  illFormed[100] = '\xFF';
  const std::string last(limit + 1, 'c');
  const std::string bytes = "header\n" + plain + "\nab\n" + illFormed + "\n" + last;
  const ByteText dictionary = B(bytes);
  WordList words = selectWords(dictionary, static_cast<std::int32_t>(limit + 1));
  ASSERT_EQ(words.count(), 3u);
  EXPECT_EQ(elementLength(words, 0), limit + 1);
  EXPECT_EQ(elementLength(words, 2), limit + 1);
  std::string repaired = illFormed;
  repaired.replace(100, 1, "\xEF\xBF\xBD");
  EXPECT_EQ(str(encodeJoinedWords(words)), plain + "\n" + repaired + "\n" + last);
  EXPECT_EQ(str(encodeJoinedWords(words)), str(encodeUtf8(joinTexts(words, W(u"\n")))));
}
