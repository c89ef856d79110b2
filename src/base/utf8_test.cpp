#include "base/utf8.h"
#include "base/utf8_strings.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

std::u16string decoded(std::string_view bytes) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
  std::u16string out(utf8::decodedLength(p, bytes.size()), u'\0');
  EXPECT_EQ(utf8::decode(p, bytes.size(), out.data()), out.size());
  return out;
}

std::string encoded(std::u16string_view units) {
  std::string out(utf8::encodedLength(units.data(), units.size()), '\0');
  utf8::encode(units.data(), units.size(), reinterpret_cast<std::uint8_t*>(out.data()));
  return out;
}

}  // namespace

TEST(Utf8, OneReplacementPerMaximalIllFormedSubsequence) {
  const struct {
    std::string_view bytes;
    std::u16string_view expected;
  } rows[] = {
      {"abc", u"abc"},
      {"\xC3\xA9", u"\x00E9"},
      {"\xE2\x82\xAC", u"\x20AC"},
      {"\xF0\x90\x80\x80", u"\xD800\xDC00"},
      {"\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
      {"\xEF\xBB\xBF", u"\xFEFF"},
      {std::string_view("\0\r\n", 3), std::u16string_view(u"\0\r\n", 3)},
      {"\x80", u"\xFFFD"},                          // stray continuation byte
      {"\x80\xBF", u"\xFFFD\xFFFD"},                // each stray byte on its own
      {"\xC3", u"\xFFFD"},                          // truncated at the end
      {"\xE2\x82", u"\xFFFD"},                      // truncated: one replacement for both
      {"\xE2\x82x", u"\xFFFDx"},                    // truncated before an ASCII byte
      {"\xF0\x9F\x98", u"\xFFFD"},
      {"\xC0\xAF", u"\xFFFD\xFFFD"},                // overlong, C0 is never valid
      {"\xC1\xBF", u"\xFFFD\xFFFD"},
      {"\xE0\x80\xAF", u"\xFFFD\xFFFD\xFFFD"},      // overlong three-byte form
      {"\xED\xA0\x80", u"\xFFFD\xFFFD\xFFFD"},      // encoded surrogate
      {"\xF4\x90\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD"},  // above U+10FFFF
      {"\xF5\x80", u"\xFFFD\xFFFD"},
      {"\xFF", u"\xFFFD"},
      {"a\xF0\x9F\x98\x80z", u"a\xD83D\xDE00z"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(decoded(row.bytes), row.expected) << testing::PrintToString(std::string(row.bytes));
  }
}

TEST(Utf8, EncodingWritesPairsAsOneSequenceAndLoneSurrogatesAsReplacement) {
  EXPECT_EQ(encoded(u"\x00E9"), "\xC3\xA9");
  EXPECT_EQ(encoded(u"\xD83D\xDE00"), "\xF0\x9F\x98\x80");
  EXPECT_EQ(encoded(u"\xD800"), "\xEF\xBF\xBD");
  EXPECT_EQ(encoded(u"\xDC00\xD800"), "\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(encoded(u"a\xD800z"), "a\xEF\xBF\xBDz");
  EXPECT_EQ(encoded(std::u16string_view(u"\0", 1)), std::string("\0", 1));
}

TEST(Utf8, RandomBytesRoundTripThroughRepair) {
  // Decoding then encoding gives back well-formed input unchanged, and gives what repair()
  // gives for any input; the lengths agree with what is written.
  std::mt19937 random(12345);
  const char alphabet[] = "ab\n\r\x80\xBF\xC2\xC3\xE0\xE2\xED\xEF\xF0\xF4\xF5\xFF\xA0\x9F\x90";
  for (int round = 0; round < 20000; ++round) {
    std::string bytes;
    const int length = static_cast<int>(random() % 12);
    for (int i = 0; i < length; ++i) bytes += alphabet[random() % (sizeof(alphabet) - 1)];
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const std::string again = encoded(decoded(bytes));
    std::string repaired(utf8::repairedLength(p, bytes.size()), '\0');
    utf8::repair(p, bytes.size(), reinterpret_cast<std::uint8_t*>(repaired.data()));
    ASSERT_EQ(again, repaired) << testing::PrintToString(bytes);
    ASSERT_EQ(utf8::isWellFormed(p, bytes.size()), again == bytes) << testing::PrintToString(bytes);
  }
}

TEST(SystemNames, EachIllFormedByteTravelsAsALoneSurrogateOfItsOwn) {
  const struct {
    std::string_view bytes;
    std::u16string_view units;
  } rows[] = {
      {"lex6.txt", u"lex6.txt"},
      {"caf\xC3\xA9", u"caf\x00E9"},
      {"a\xF0\x9F\x98\x80z", u"a\xD83D\xDE00z"},
      {"lat\xE9X19.txt", u"lat\xDCE9X19.txt"},
      {"\xFF", u"\xDCFF"},
      {"\x80\xBF", u"\xDC80\xDCBF"},
      {"\xE2\x82x", u"\xDCE2\xDC82x"},                  // a truncated sequence: one per byte
      {"\xED\xB2\x80", u"\xDCED\xDCB2\xDC80"},          // an encoded U+DC80 is no U+DC80
      {"\xF0\x9F\x98\x80\x80", u"\xD83D\xDE00\xDC80"},  // a stray byte right after a pair
  };
  for (const auto& row : rows) {
    const std::u16string units = utf8::decodeSystemName(row.bytes);
    EXPECT_EQ(units, row.units) << testing::PrintToString(std::string(row.bytes));
    EXPECT_EQ(utf8::encodeSystemName(units), row.bytes) << testing::PrintToString(std::string(row.bytes));
  }
  // Units that no name decodes to are written as the text codec writes them.
  EXPECT_EQ(utf8::encodeSystemName(u"\xDC7F\xD800"), "\xEF\xBF\xBD\xEF\xBF\xBD");
  // The text codec itself is unchanged: U+FFFD both ways.
  EXPECT_EQ(utf8::toUtf16("\xFF"), u"\xFFFD");
  EXPECT_EQ(utf8::fromUtf16(u"\xDCFF"), "\xEF\xBF\xBD");
}

TEST(SystemNames, RandomBytesComeBackUnchanged) {
  std::mt19937 random(383);
  const char alphabet[] = "a/\"\\ \x80\xBF\xC2\xC3\xE0\xE2\xED\xEF\xF0\xF4\xF5\xFF\xA0\x9F\x90\xB2";
  for (int round = 0; round < 20000; ++round) {
    std::string bytes;
    const int length = static_cast<int>(random() % 12);
    for (int i = 0; i < length; ++i) bytes += alphabet[random() % (sizeof(alphabet) - 1)];
    ASSERT_EQ(utf8::encodeSystemName(utf8::decodeSystemName(bytes)), bytes) << testing::PrintToString(bytes);
  }
}
