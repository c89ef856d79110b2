/*
 * Pins the position and length rules of the text operations with small tables, then the
 * conversions, and last what happens when memory runs out. Inputs are built with B for bytes and W
 * for UTF-16, and str turns results back into standard strings for comparison. The memory test
 * arms an allocation failure, so it must disarm it again before other code allocates.
 */
#include "text/text.h"

#include <gtest/gtest.h>

#include <cstring>

#include "runtime/runtime_errors.h"
#include "runtime/runtime_memory.h"
#include "test_support.h"

TEST(FindText, ForwardAndBackwardPositions) {
  const struct {
    const char* text;
    const char* pattern;
    std::int32_t start;
    std::int32_t expected;
  } rows[] = {
      {"a\nb\n", "\n", 1, 2}, {"a\nb\n", "\n", 3, 4}, {"a\nb\n", "\n", 5, 0},
      {"a\nb\n", "\n", 0, 0}, {"", "\n", 1, 0},       {"", "\n", -1, 0},
      {"a.b.c", ".", -1, 4},  {"a.b.c", ".", -2, 4},  {"a.b.c", ".", -3, 2},
      {"a.b.c", ".", -6, 0},  {"abcabc", "bc", -1, 5}, {"abcabc", "bc", -2, 2},
      {"abcabc", "bc", 3, 5}, {"abc", "abcd", 1, 0},  {"Abc", "a", 1, 0},
      {"a\nb", "\n", 2, 2},   {"x", "x", -1, 1},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(findText(B(row.text), B(row.pattern), row.start), row.expected)
        << "'" << row.text << "' '" << row.pattern << "' from " << row.start;
    // The wide search follows the same rules.
    std::u16string wide(row.text, row.text + std::strlen(row.text));
    // The rows are plain ASCII, so widening each char to one unit keeps the same positions in both
    // kinds of text.
    std::u16string pattern(row.pattern, row.pattern + std::strlen(row.pattern));
    EXPECT_EQ(findText(W(wide), W(pattern), row.start), row.expected) << "wide '" << row.text << "'";
  }
  // This backward search for a dot finds where an extension begins; 0 means the path has none.
  EXPECT_EQ(findText(W(u"D:\\Dicts\\lex6.txt"), W(u"."), -1), 14);
  EXPECT_EQ(findText(W(u"D:\\Dicts\\words"), W(u"."), -1), 0);
}

TEST(SliceText, ClipsStartsAndLengthsAsTheRulesSay) {
  const struct {
    const char* text;
    std::int32_t start, length;
    const char* expected;
  } rows[] = {
      {"abcdef", 2, 3, "bcd"},  {"abcdef", 5, 10, "ef"},   {"abcdef", 7, 1, ""},
      {"abcdef", 3, 0, ""},     {"abcdef", 0, 3, ""},      {"abcdef", 1, -1, "abcde"},
      {"abcdef", 3, -1, "cdef"}, {"abcdef", 3, -3, "cde"},  {"abcdef", 2, -10, "bcdef"},
      {"x\ncat", 3, -3, "ca"},   {"abcdef", -2, 2, "ef"},   {"abcdef", -6, 2, "ab"},
      {"abcdef", -7, 2, ""},     {"", 1, 5, ""},            {"", -1, -1, ""},
  };
  // Each row combines two separate steps: the length is resolved against the whole text, then
  // clipped to what follows the start. With 'abcdef', 3 and -3 the length is 3, giving 'cde'.
  for (const auto& row : rows) {
    EXPECT_EQ(str(sliceText(B(row.text), row.start, row.length)), row.expected)
        << "'" << row.text << "' " << row.start << " " << row.length;
  }
  // The literal cut of a final piece: L - p - 1 bytes after the line feed at p.
  EXPECT_EQ(str(sliceText(B("x\ncat"), 3, -3)), "ca");
  // The length resolves to 6 - 7 = -1 and so to the full size, but start 7 lies beyond the 6 bytes
  // and the slice is empty.
  EXPECT_EQ(str(sliceText(B("x\ncat\n"), 7, -7)), "");
  EXPECT_EQ(str(sliceText(W(u"D:\\Dicts\\words"), 1, -1)), u"D:\\Dicts\\word");
}

TEST(TailText, LastUnits) {
  EXPECT_EQ(str(tailText(B("D:\\Dicts\\LEX19"), 3)), "X19");
  EXPECT_EQ(str(tailText(B("ab"), 3)), "ab");
  EXPECT_EQ(str(tailText(B("abc"), 0)), "");
  EXPECT_EQ(str(tailText(B("abcdef"), -2)), "cdef");
  // Here 3 - 5 is still negative, so the whole text comes back.
  EXPECT_EQ(str(tailText(B("abc"), -5)), "abc");
  EXPECT_EQ(str(tailText(B(""), 3)), "");
}

TEST(ConcatAndCompareText, EmptyTextsAndUnitOrder) {
  EXPECT_EQ(str(concatText(B(""), B("x"))), "x");
  EXPECT_EQ(str(concatText(B("x"), B(""))), "x");
  EXPECT_EQ(str(concatText(B(""), B(""))), "");
  EXPECT_EQ(str(concatText(W(u"ab"), W(u"cd"))), u"abcd");

  EXPECT_EQ(compareText(W(u""), W(u"")), Ordering::equal);
  EXPECT_EQ(compareText(W(u"a"), W(u"")), Ordering::greater);
  EXPECT_EQ(compareText(W(u"A"), W(u"a")), Ordering::less);
  EXPECT_EQ(compareText(W(u"ab"), W(u"b")), Ordering::less);
  EXPECT_EQ(compareText(W(u"b"), W(u"ab")), Ordering::greater);
  // As a signed 16-bit number 0xFFFF would be -1 and sort before 'a'.
  EXPECT_EQ(compareText(W(u"\xFFFF"), W(u"a")), Ordering::greater) << "units compare unsigned";
}

TEST(ByteTextFromValues, HoldsExactlyTheValues) {
  const ByteText mark = byteTextFromValues({0xEF, 0xBB, 0xBF});
  EXPECT_EQ(textLength(mark), 3u);
  EXPECT_EQ(str(mark), "\xEF\xBB\xBF");
  EXPECT_EQ(textLength(byteTextFromValues({})), 0u);
}

TEST(Utf8Conversions, DecodeAndEncode) {
  // Decoding leaves a carriage return in place as a unit of its own.
  const WideText cr = decodeUtf8(B("cat\r"));
  EXPECT_EQ(textLength(cr), 4u);
  EXPECT_EQ(cr[3], u'\r');
  // One four-byte character becomes a surrogate pair, two units.
  EXPECT_EQ(str(decodeUtf8(B("\xF0\x9F\x98\x80"))), u"\xD83D\xDE00");
  // The byte order mark is kept as U+FEFF, not skipped. The literals are split because 'a' would
  // otherwise be read as another hex digit of the escape.
  EXPECT_EQ(str(decodeUtf8(B("\xEF\xBB\xBF" "a"))), u"\xFEFF" u"a");
  // The lead byte 0xC3 lacks its continuation byte, so it becomes one replacement character, and
  // the '(' after it survives.
  EXPECT_EQ(str(decodeUtf8(B("\xC3\x28"))), u"\xFFFD(");
  EXPECT_TRUE(decodeUtf8(B("")).empty());
  // The explicit length 3 carries the zero byte through; a plain C string would stop at it.
  EXPECT_EQ(str(decodeUtf8(B(std::string_view("a\0b", 3)))), std::u16string(u"a\0b", 3));

  EXPECT_EQ(str(encodeUtf8(W(u"\x00E9"))), "\xC3\xA9");
  // A lone surrogate has no UTF-8 form and is written as U+FFFD.
  EXPECT_EQ(str(encodeUtf8(W(u"\xD800"))), "\xEF\xBF\xBD");
  EXPECT_TRUE(encodeUtf8(W(u"")).empty());
}

TEST(AnsiConversions, AsciiRoundTripsAndStrangersBecomeQuestionMarks) {
  EXPECT_EQ(str(widenAnsi(B("3"))), u"3");
  EXPECT_EQ(str(narrowAnsi(W(u"\x4E2D"))), "?");
  EXPECT_EQ(str(narrowAnsi(W(u"N letter words"))), "N letter words");
  EXPECT_TRUE(widenAnsi(B("")).empty());
  EXPECT_TRUE(narrowAnsi(W(u"")).empty());
#ifndef _WIN32
  // Windows-1252, as Windows maps it: the euro sign, a defined and an undefined byte of 0x80-0x9F.
  EXPECT_EQ(str(widenAnsi(B("\x80\x8A\x81\xE9"))), u"\x20AC\x0160\x0081\x00E9");
  EXPECT_EQ(str(narrowAnsi(W(u"\x20AC\x0160\x0081\x00E9\x0100"))), "\x80\x8A\x81\xE9?");
#endif
}

TEST(TextMemory, ExhaustionRecords7AndYieldsTheEmptyText) {
  // The source is built before the failure is armed, so that the slice's own allocation is the one
  // that fails.
  const ByteText source = B("abcdef");
  clearErrorState();
  failAllocationForTesting(1);
  const ByteText slice = sliceText(source, 2, 3);
  failAllocationForTesting(0);
  EXPECT_TRUE(slice.empty());
  EXPECT_EQ(currentErrorState(), 7);

  clearErrorState();
  failAllocationForTesting(1);
  const ByteText copy = source;
  // The copy has used up the single armed failure, so this decoding gets its memory and succeeds.
  const WideText decoded = decodeUtf8(source);
  failAllocationForTesting(0);
  EXPECT_TRUE(copy.empty()) << "an assignment that gets no memory holds the empty text";
  EXPECT_EQ(currentErrorState(), 7);
  EXPECT_EQ(str(decoded), u"abcdef");

  // The 7 from the copy must be cleared first, or the final check for 0 could not show that
  // decoding recorded nothing.
  clearErrorState();
  failAllocationForTesting(1);
  EXPECT_TRUE(decodeUtf8(source).empty());
  failAllocationForTesting(0);
  EXPECT_EQ(currentErrorState(), 0) << "the conversions record nothing";
}

TEST(FindText, AnEmptyPatternIsFoundWithoutReadingIt) {
  // Its result is free; what matters is that nothing is read through its null storage.
  EXPECT_EQ(findText(B("abc"), B(""), 1), 1);
  // With pattern length 0 the backward scan starts at 3 - 0 + 1 = 4, one past the last unit, and
  // matches there at once.
  EXPECT_EQ(findText(W(u"abc"), W(u""), -1), 4);
  EXPECT_EQ(findText(B(""), B(""), 1), 0);
}
