#include "extraction/dictionary_look.h"

#include <gtest/gtest.h>

#include <string>

#include "extraction/failure_messages.h"
#include "extraction/selection/word_selection.h"
#include "test_support.h"

namespace {

std::string utf16le(const std::string& ascii) {
  std::string bytes;
  for (const char c : ascii) bytes += std::string{c, '\0'};
  return bytes;
}

std::string utf16be(const std::string& ascii) {
  std::string bytes;
  for (const char c : ascii) bytes += std::string{'\0', c};
  return bytes;
}

const char* named(CrLineEnds ends) {
  return ends == CrLineEnds::none ? "none" : ends == CrLineEnds::some ? "some" : "every";
}

}  // namespace

// What each kind of dictionary is judged to be, from the words asked for: the line ends from
// the words found (or, with none, from the first line after the header), the encoding from the bytes of the
// words found and from the start of the file.
TEST(JudgeDictionary, EachKindOfDictionary) {
  const struct {
    const char* what;
    std::string bytes;
    int n;
    bool utf16, notUtf8;
    CrLineEnds cr;
  } rows[] = {
      {"LF line ends", "header\ncat\ndog\nhorse\n", 3, false, false, CrLineEnds::none},
      {"LF, nothing found", "header\ncat\ndog\n", 7, false, false, CrLineEnds::none},
      {"LF, one line alone", "cat", 3, false, false, CrLineEnds::none},
      {"empty", "", 3, false, false, CrLineEnds::none},
      {"CR LF: the words found end in a CR", "header\r\ncat\r\ndog\r\nhorse\r\n", 4, false, false, CrLineEnds::every},
      {"CR LF, nothing found: the first word line", "header\r\ncat\r\ndog\r\n", 3, false, false, CrLineEnds::every},
      {"an LF header over CR LF words, nothing found", "header\nabcd\r\nefgh\r\n", 4, false, false,
       CrLineEnds::every},
      {"a CR LF header over LF words, nothing found", "header\r\nabc\ndef\n", 7, false, false, CrLineEnds::none},
      {"CR LF, nothing found, a last word line without its line end", "header\r\nabcd\r", 4, false, false,
       CrLineEnds::every},
      {"a CR LF header alone: the header", "header\r\n", 3, false, false, CrLineEnds::every},
      {"an LF header alone", "header\n", 3, false, false, CrLineEnds::none},
      {"CR LF, but a last line without its line end", "header\r\ncat\r\ndogs", 4, false, false,
       CrLineEnds::some},
      {"CR LF, the last line found without its line end", "header\r\nants\r\ncat\r\ndog", 3, false, false,
       CrLineEnds::none},
      {"a CR LF header, LF lines found", "header\r\ncat\ndog\n", 3, false, false, CrLineEnds::none},
      {"LF lines and a few of CR LF", "header\nox\r\ndog\nowl\n", 3, false, false, CrLineEnds::some},
      {"a lone CR that is a word", "header\n\r\ncat\n", 1, false, false, CrLineEnds::every},
      {"Latin-1: bytes that are not UTF-8", "header\nagr\xe9g\xe9\nabc\n", 6, false, true, CrLineEnds::none},
      {"Latin-1 with CR LF", "header\r\nagr\xe9g\xe9\r\nabc\r\n", 7, false, true, CrLineEnds::every},
      {"Latin-1 among the words not found", "header\nagr\xe9g\xe9\nabc\n", 3, false, false, CrLineEnds::none},
      {"a U+FFFD written in the file is a letter", "header\nagr\xef\xbf\xbdg\xef\xbf\xbd\n", 6, false, false,
       CrLineEnds::none},
      {"UTF-8 letters outside ASCII", "header\nagr\xc3\xa9g\xc3\xa9\n", 6, false, false, CrLineEnds::none},
      {"a broken sequence of UTF-8", "header\nab\xe2\x82\n", 3, false, true, CrLineEnds::none},
      {"UTF-16 LE with its mark", "\xff\xfe" + utf16le("header\r\ncat\r\n"), 4, true, false, CrLineEnds::none},
      {"UTF-16 BE with its mark", "\xfe\xff" + utf16be("header\ncat\n"), 4, true, false, CrLineEnds::none},
      {"UTF-16 LE without a mark", utf16le("header\ncat\n"), 4, true, false, CrLineEnds::none},
      {"UTF-16 BE without a mark", utf16be("header\ncat\n"), 3, true, false, CrLineEnds::none},
      {"a mark alone", "\xff\xfe", 3, true, false, CrLineEnds::none},
      {"zero bytes alone are no UTF-16", std::string(8, '\0'), 3, false, false, CrLineEnds::none},
      {"one unit is too little to tell", std::string("a\0", 2), 3, false, false, CrLineEnds::none},
      {"a zero byte in a UTF-8 list", std::string("header\nc\0t\n", 11), 3, false, false, CrLineEnds::none},
  };
  for (const auto& row : rows) {
    const ByteText dictionary = B(row.bytes);
    const WordList words = selectWords(dictionary, row.n);
    const DictionaryLook look = judgeDictionary(words);
    EXPECT_EQ(look.utf16, row.utf16) << row.what;
    EXPECT_EQ(look.notUtf8, row.notUtf8) << row.what;
    EXPECT_EQ(named(look.crLineEnds), std::string(named(row.cr))) << row.what;
    EXPECT_EQ(look.looksRight(), !row.utf16 && !row.notUtf8 && row.cr == CrLineEnds::none) << row.what;
  }
}

// The start of a big file is all that is looked at for UTF-16: what lies beyond it is not.
TEST(JudgeDictionary, Utf16FromTheStartOfTheFileAlone) {
  const std::string start = utf16le(std::string(4096, 'a'));
  const ByteText latePlain = B(start + "header\ncat\n");
  EXPECT_TRUE(judgeDictionary(selectWords(latePlain, 3)).utf16);
  const ByteText lateUtf16 = B(std::string(4096, 'a') + "\n" + utf16le("cat\n"));
  EXPECT_FALSE(judgeDictionary(selectWords(lateUtf16, 3)).utf16);
}

// The selection's mark is not the verdict: a word marked ill-formed whose bytes are UTF-8 (a
// U+FFFD written in the file, say) is no sign of another encoding.
TEST(JudgeDictionary, TheBytesOfAMarkedWordHaveTheLastWord) {
  const ByteText dictionary = B("header\nagr\xef\xbf\xbdg\n\xe9t\xe9\n");
  const struct {
    const char* what;
    std::size_t offset, length;
    bool notUtf8;
  } rows[] = {
      {"well-formed bytes marked", 7, 7, false},
      {"ill-formed bytes marked", 15, 3, true},
  };
  for (const auto& row : rows) {
    WordList words(dictionary);
    WordSink sink(words);
    ASSERT_TRUE(sink.append(row.offset, row.length, true));
    EXPECT_EQ(judgeDictionary(words).notUtf8, row.notUtf8) << row.what;
  }
}

// A long list is judged by words spread over it, from its first to near its last: a stretch of
// CR LF lines anywhere among them shows, and so does a list all of CR LF.
TEST(JudgeDictionary, ALongListByWordsSpreadOverIt) {
  const struct {
    const char* what;
    std::size_t from, to;  // the words, of 10000, whose lines end in CR LF
    CrLineEnds cr;
  } rows[] = {
      {"every line", 0, 10000, CrLineEnds::every},
      {"none", 0, 0, CrLineEnds::none},
      {"the first tenth", 0, 1000, CrLineEnds::some},
      {"a tenth in the middle", 4500, 5500, CrLineEnds::some},
      {"the last tenth", 9000, 10000, CrLineEnds::some},
  };
  for (const auto& row : rows) {
    std::string bytes = "header\n";
    for (std::size_t i = 0; i < 10000; ++i) bytes += i >= row.from && i < row.to ? "ab\r\n" : "abc\n";
    const ByteText dictionary = B(bytes);
    const WordList words = selectWords(dictionary, 3);
    ASSERT_EQ(words.count(), 10000u);
    EXPECT_STREQ(named(judgeDictionary(words).crLineEnds), named(row.cr)) << row.what;
  }
  // A word of another encoding is found wherever it is: every record is read.
  std::string bytes = "header\n";
  for (std::size_t i = 0; i < 10000; ++i) bytes += i == 7777 ? "d\xe9j\n" : "abc\n";
  const ByteText dictionary = B(bytes);
  EXPECT_TRUE(judgeDictionary(selectWords(dictionary, 3)).notUtf8);
}

// The line the question gains: none for a right dictionary, one for each kind, the two of a
// Latin-1 list with CR LF line ends in one.
TEST(DictionaryWarning, OneLineForEachKind) {
  const std::u16string utf16 =
      u"The dictionary is UTF-16 text (\"Unicode\" in Notepad), which nletter reads as UTF-8: the words found are "
      u"not its words. Open it in a text editor and save it as UTF-8.";
  const std::u16string latin1 =
      u"The dictionary is not UTF-8 (Latin-1 or another code page, perhaps): its letters outside ASCII are lost, "
      u"each shown as \uFFFD in the words found. Open it in a text editor and save it as UTF-8.";
  const std::u16string every =
      u"The lines of the dictionary end in a CR, which counts as a letter: the words found are one letter shorter "
      u"than asked. Convert the file to LF line ends, or ask for one more.";
  const std::u16string some =
      u"Some lines of the dictionary end in a CR, which counts as a letter: the words found on them are one letter "
      u"shorter than asked. Convert the file to LF line ends.";
  const struct {
    DictionaryLook look;
    std::u16string text;
  } rows[] = {
      {{false, false, CrLineEnds::none}, u""},
      {{false, false, CrLineEnds::every}, every},
      {{false, false, CrLineEnds::some}, some},
      {{false, true, CrLineEnds::none}, latin1},
      {{false, true, CrLineEnds::every}, latin1 + u" " + every},
      {{false, true, CrLineEnds::some}, latin1 + u" " + some},
      {{true, false, CrLineEnds::none}, utf16},
      {{true, true, CrLineEnds::every}, utf16},
  };
  for (const auto& row : rows) {
    const std::u16string text = str(dictionaryWarning(row.look));
    EXPECT_EQ(text, row.text) << str8(text);
    EXPECT_EQ(text.find(u'\n'), std::u16string::npos) << "one line: " << str8(text);
  }
}
