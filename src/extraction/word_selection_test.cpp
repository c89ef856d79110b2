/*
 * Checks selectWords against hand-written cases, against a simple splitter on random input, and on
 * a list of 100000 words. Results are copied into vectors of UTF-16 strings before they are
 * compared, so order and duplicates count as well as content. The calls pass no SelectionPlan, so
 * the choice of selector is left to selectWords. The random generators have fixed seeds, so a
 * failing round comes back unchanged on the next run.
 */
#include "extraction/word_selection.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "runtime/runtime_errors.h"
#include "runtime/runtime_memory.h"
#include "test_support.h"
#include "base/utf8.h"

namespace {

std::vector<std::u16string> words(const WordList& list) {
  std::vector<std::u16string> out;
  for (std::size_t i = 0; i < list.count(); ++i) out.push_back(str(list.element(i)));
  return out;
}

using Words = std::vector<std::u16string>;

// The rule as plainly as it can be said: split at line feeds, drop the first piece, decode
// each piece, keep those whose UTF-16 length is n.
Words reference(const std::string& bytes, int n) {
  Words out;
  // Starting with one empty piece makes index 0 the first line even when the data is empty or
  // begins with a line feed. For "x\ncat\n" the pieces are "x", "cat" and "", so n = 0 selects one
  // empty word.
  std::vector<std::string> pieces{""};
  for (char c : bytes) {
    if (c == '\n') {
      pieces.emplace_back();
    } else {
      pieces.back() += c;
    }
  }
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    // Decoding after the split keeps a sequence cut short by a line feed from reaching into the
    // next line.
    const std::u16string decoded = str(decodeUtf8(B(pieces[i])));
    if (static_cast<int>(decoded.size()) == n) out.push_back(decoded);
  }
  return out;
}

}  // namespace

TEST(SelectWords, LinesOfTheChosenLength) {
  const struct {
    std::string_view dictionary;
    int n;
    Words expected;
  } rows[] = {
      {"head\ncat\ndog\n", 3, {u"cat", u"dog"}},
      {"head\ncat\ndog\n", 4, {}},  // the first line is never examined
      {"cat\ndog\n", 3, {u"dog"}},
      {"x\ncat\n", 3, {u"cat"}},
      {"x\ncat\r\ndog\r\n", 3, {}},
      {"x\ncat\r\ndog\r\n", 4, {u"cat\r", u"dog\r"}},
      {"x\n\n\ncat\n", 3, {u"cat"}},
      {"x\ncat\ncat\n", 3, {u"cat", u"cat"}},
      {"x\ncaf\xC3\xA9\n", 4, {u"caf\x00E9"}},
      {"x\ncaf\xC3\xA9\n", 5, {}},
      {"x\n\xF0\x9F\x98\x80" "ab\n", 4, {u"\xD83D\xDE00" u"ab"}},
      {"", 3, {}},
      {"cat", 3, {}},
      {"x\ncat\n", -3, {}},
      {"x\ncat\n", 0, {u""}},  // the empty final piece is 0 units long
      {"x\ncat", 3, {u"cat"}},         // the whole final piece, not the literal cut "ca"
      {"x\ncat\nca", 2, {u"ca"}},
      {"x\nab\xFF\n", 3, {u"ab\xFFFD"}},  // a replacement character counts 1
      {"\xEF\xBB\xBF" "cat\ndog\n", 3, {u"dog"}},
      {"x\n\xEF\xBB\xBF" "ab\n", 3, {u"\xFEFF" u"ab"}},
  };
  for (const auto& row : rows) {
    // A named text is needed: the overload taking a temporary is deleted.
    const ByteText dictionary = B(row.dictionary);
    EXPECT_EQ(words(selectWords(dictionary, row.n)), row.expected)
        << testing::PrintToString(std::string(row.dictionary)) << " n=" << row.n;
  }
}

TEST(SelectWords, AgreesWithTheReferenceOnRandomBytes) {
  std::mt19937 random(7);
  // Fragments join up by chance: E2 82 followed by 80 is a well-formed character, while alone it
  // is cut short. The line feed stands twice to make more lines, and the NUL needs its explicit
  // length to get into the string.
  const std::string alphabet[] = {"a", "b", "\n", "\n", "\r", std::string("\0", 1), "\xC3\xA9",
                                  "\xEF\xBB\xBF", "\xF0\x9F\x98\x80", "\x80", "\xE2\x82",
                                  "\xFF", "\xED\xA0\x80", "\xF4\x90"};
  for (int round = 0; round < 3000; ++round) {
    std::string bytes;
    const int pieces = static_cast<int>(random() % 40);
    for (int i = 0; i < pieces; ++i) bytes += alphabet[random() % std::size(alphabet)];
    const ByteText dictionary = B(bytes);
    for (int n = -1; n <= 20; ++n) {
      ASSERT_EQ(words(selectWords(dictionary, n)), reference(bytes, n))
          << testing::PrintToString(bytes) << " n=" << n;
    }
  }
}

TEST(SelectWords, AgreesWithTheReferenceOnLongTexts) {
  // Many lines of every length up to beyond 64 bytes, some with bytes above 0x7F (well-formed
  // or not) anywhere, so that lines cross the 64-byte blocks the scan works in.
  std::mt19937 random(11);
  const std::string strange[] = {"\xC3\xA9", "\xF0\x9F\x98\x80", "\xFF", "\xE2\x82", "\r"};
  for (int round = 0; round < 300; ++round) {
    // Without the header, the first random line is the one left out.
    std::string bytes = round % 2 ? "header\n" : "";
    const int lines = 20 + static_cast<int>(random() % 60);
    for (int i = 0; i < lines; ++i) {
      const int length = random() % 4 == 0 ? static_cast<int>(random() % 80) : static_cast<int>(random() % 10);
      for (int k = 0; k < length; ++k) {
        bytes += random() % 12 == 0 ? strange[random() % std::size(strange)] : std::string(1, static_cast<char>('a' + random() % 26));
      }
      if (i + 1 < lines || random() % 2) bytes += '\n';
    }
    const ByteText dictionary = B(bytes);
    // The lengths lie on both sides of 63, the largest n that selectAvx512 measures itself before
    // it hands over to selectSse2.
    for (int n : {1, 2, 3, 4, 5, 7, 9, 15, 31, 32, 62, 63, 64, 65, 70}) {
      ASSERT_EQ(words(selectWords(dictionary, n)), reference(bytes, n)) << "round " << round << " n=" << n;
    }
  }
}

TEST(SelectWords, ManyWordsKeepTheirOrder) {
  std::string dictionary = "header\n";
  // The numbers run from 100000 to 199999, six digits each. The header is six units long too, so
  // examining the first line would give 100001 words.
  for (int i = 0; i < 100000; ++i) dictionary += std::to_string(100000 + i) + "\n";
  const ByteText bytes = B(dictionary);
  const WordList list = selectWords(bytes, 6);
  ASSERT_EQ(list.count(), 100000u);
  EXPECT_EQ(str(list.element(0)), u"100000");
  EXPECT_EQ(str(list.element(99999)), u"199999");
}

TEST(SelectWords, OutOfMemoryRecords7AndTheScanGoesOn) {
  const ByteText dictionary = B("x\ncat\ndog\n");
  clearErrorState();
  failAllocationForTesting(1);
  const WordList list = selectWords(dictionary, 3);
  failAllocationForTesting(0);
  EXPECT_EQ(currentErrorState(), 7);
  EXPECT_EQ(words(list), (Words{u"dog"})) << "the word that found no room is left out";
  clearErrorState();
}
