// The ANSI code page on POSIX: chosen from the locale as Windows chooses it from the system's
// language, and converted as Windows converts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/posix_internal.h"

namespace {

using platform::posix::ansiToWideIn;
using platform::posix::codePageOfEnvironment;
using platform::posix::codePageOfLocale;
using platform::posix::wideToAnsiIn;

// Both calls, as the text layer makes them: the size first, then the conversion.
std::string narrowed(unsigned codePage, const std::u16string& text) {
  // A null output with capacity 0 asks only for the size needed. A failed conversion also gives 0,
  // so it ends as an empty string here and shows up in the caller's comparison.
  const std::size_t size = wideToAnsiIn(codePage, text.data(), text.size(), nullptr, 0);
  std::string bytes(size, '\0');
  const std::size_t written =
      wideToAnsiIn(codePage, text.data(), text.size(), reinterpret_cast<std::uint8_t*>(bytes.data()), size);
  EXPECT_EQ(written, size) << "the size asked for is the size written";
  // The expectation above doesn't stop the test, so the result is cut to what was really written
  // and no zero padding reaches the comparison.
  return bytes.substr(0, written);
}

std::u16string widened(unsigned codePage, const std::string& bytes) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const std::size_t size = ansiToWideIn(codePage, data, bytes.size(), nullptr, 0);
  // The size counts UTF-16 units, not bytes: in code page 932 the six bytes 93 FA 96 7B 5C 78 need
  // only four units.
  std::u16string text(size, u'\0');
  const std::size_t written = ansiToWideIn(codePage, data, bytes.size(), text.data(), size);
  EXPECT_EQ(written, size) << "the size asked for is the size written";
  return text.substr(0, written);
}

// Sets the locale variables for one test and puts them back afterwards.
class LocaleVariables {
 public:
  LocaleVariables() {
    for (int i = 0; i < 3; ++i) {
      // The value is copied because a later setenv may invalidate the pointer getenv gave. A
      // variable that is not set leaves its optional empty, which differs from one set to an empty
      // string.
      if (const char* value = std::getenv(kNames[i])) saved_[i] = value;
    }
  }
  ~LocaleVariables() {
    for (int i = 0; i < 3; ++i) set(kNames[i], saved_[i] ? saved_[i]->c_str() : nullptr);
  }
  // Null removes the variable, while "" keeps it set but empty; the precedence test needs both
  // cases.
  void set(const char* name, const char* value) {
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }

 private:
  static constexpr const char* kNames[3] = {"LC_ALL", "LC_CTYPE", "LANG"};
  // Runs parallel to kNames: saved_[i] belongs to kNames[i].
  std::optional<std::string> saved_[3];
};

}  // namespace

// The encoding suffix has no say: ru_RU.KOI8-R gives 1251 and ko_KR.eucKR gives 949. Case doesn't
// matter either (PL_pl), and a bare language is enough (pl). For Chinese the territory decides: TW
// and HK give 950, while SG, CN or no territory give 936. Whatever matches no language falls back
// to 1252.
TEST(CodePageOfLocale, TheLanguageChoosesAsOnWindows) {
  const struct {
    const char* locale;
    unsigned codePage;
  } rows[] = {
      {"pl_PL.UTF-8", 1250}, {"cs_CZ", 1250}, {"sk_SK.utf8", 1250}, {"hu_HU", 1250}, {"sl_SI", 1250},
      {"hr_HR", 1250},       {"ro_RO", 1250}, {"sq_AL", 1250},      {"bs_BA", 1250}, {"uk_UA.UTF-8", 1251},
      {"ru_RU.KOI8-R", 1251}, {"be_BY", 1251}, {"bg_BG", 1251},     {"mk_MK", 1251}, {"sr_RS@latin", 1251},
      {"kk_KZ", 1251},       {"el_GR.UTF-8", 1253}, {"tr_TR", 1254}, {"az_AZ", 1254}, {"he_IL", 1255},
      {"ar_EG", 1256},       {"fa_IR", 1256}, {"ur_PK", 1256},      {"lt_LT", 1257}, {"lv_LV", 1257},
      {"et_EE", 1257},       {"vi_VN", 1258}, {"th_TH.UTF-8", 874}, {"ja_JP.UTF-8", 932}, {"ko_KR.eucKR", 949},
      {"zh_CN.UTF-8", 936},  {"zh_SG", 936},  {"zh", 936},          {"zh_TW.UTF-8", 950}, {"zh_HK", 950},
      {"en_US.UTF-8", 1252}, {"de_DE", 1252}, {"pt_BR", 1252},      {"fil_PH", 1252},  // three letters: no match
      {"C", 1252},           {"POSIX", 1252}, {"C.UTF-8", 1252},    {"", 1252},        {"PL_pl", 1250},
      {"pl", 1250},          {"p", 1252},
  };
  for (const auto& row : rows) EXPECT_EQ(codePageOfLocale(row.locale), row.codePage) << row.locale;
  EXPECT_EQ(codePageOfLocale(nullptr), 1252u);
}

// An empty variable counts as unset, so "" in LC_ALL lets pl_PL in LC_CTYPE choose 1250. "C" is a
// real value: in LC_ALL it wins with 1252, although the other two name Polish and Russian.
TEST(CodePageOfLocale, LcAllThenLcCtypeThenLang) {
  LocaleVariables variables;
  const struct {
    const char* lcAll;
    const char* lcCtype;
    const char* lang;
    unsigned codePage;
  } rows[] = {
      {"el_GR", "pl_PL", "ru_RU", 1253}, {nullptr, "pl_PL", "ru_RU", 1250}, {"", "pl_PL", "ru_RU", 1250},
      {"", "", "ru_RU", 1251},           {nullptr, nullptr, nullptr, 1252}, {"C", "pl_PL", "ru_RU", 1252},
  };
  for (const auto& row : rows) {
    // Each row sets or removes all three, so neither the row before nor the user's own environment
    // can decide the result.
    variables.set("LC_ALL", row.lcAll);
    variables.set("LC_CTYPE", row.lcCtype);
    variables.set("LANG", row.lang);
    EXPECT_EQ(codePageOfEnvironment(), row.codePage)
        << (row.lcAll ? row.lcAll : "-") << " " << (row.lcCtype ? row.lcCtype : "-") << " " << (row.lang ? row.lang : "-");
  }
}

// Each row is checked in both directions, so it may hold only text that the code page represents
// exactly. In the 932 row the backslash must stay the single byte 5C beside two-byte characters.
TEST(AnsiConversionsOnPosix, LettersOfTheCodePageRoundTrip) {
  const struct {
    unsigned codePage;
    std::u16string text;
    std::string bytes;
  } rows[] = {
      {1250, u"s\u0142owa_\u0142\u0105b", "s\xB3owa_\xB3\xB9" "b"},
      {1251, u"\u0441\u043B\u043E\u0432\u043D\u0438\u043A", "\xF1\xEB\xEE\xE2\xED\xE8\xEA"},
      {1253, u"\u03BB\u03AD\u03BE\u03B7", "\xEB\xDD\xEE\xE7"},
      {932, u"\u65E5\u672C\\x", "\x93\xFA\x96\x7B\\x"},
      {936, u"\u4E2D\u6587", "\xD6\xD0\xCE\xC4"},
      {1252, u"\u20AC\u0160\u0081\u00E9", "\x80\x8A\x81\xE9"},  // Windows' own mapping of 0x80-0x9F
      {1250, u"plain ASCII", "plain ASCII"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(narrowed(row.codePage, row.text), row.bytes) << row.codePage;
    EXPECT_EQ(widened(row.codePage, row.bytes), row.text) << row.codePage;
  }
}

TEST(AnsiConversionsOnPosix, WhatTheCodePageCannotHoldBecomesAQuestionMark) {
  const struct {
    unsigned codePage;
    std::u16string text;
    std::string bytes;
  } rows[] = {
      {1250, u"a\u4E2Db", "a?b"},
      {1251, u"\U0001F600!", "?!"},       // one character, two units: one question mark
      {1251, u"x\xD800y", "x?y"},         // an unpaired surrogate
      {1251, u"\xDC00", "?"},
      {1252, u"\u4E2D\u0100", "??"},
      {932, u"\u0142", "?"},
  };
  // Checked in this direction only, since a question mark can't be turned back into the character
  // it replaced.
  for (const auto& row : rows) EXPECT_EQ(narrowed(row.codePage, row.text), row.bytes) << row.codePage;
  // A lead byte without its trail byte, and a byte the code page leaves undefined.
  EXPECT_EQ(widened(932, "a\x93"), u"a?");
  EXPECT_EQ(widened(1253, "\xAA"), u"?");
}

// The three letters need three bytes and get room for two; the two Cyrillic bytes need two units
// and get room for one. The result is 0 rather than a partial count.
TEST(AnsiConversionsOnPosix, TooSmallABufferConvertsNothing) {
  const std::u16string text = u"\u0142\u0105b";
  std::uint8_t bytes[2];
  EXPECT_EQ(wideToAnsiIn(1250, text.data(), text.size(), bytes, sizeof(bytes)), 0u);
  char16_t units[1];
  const std::uint8_t cyrillic[] = {0xED, 0xE8};
  EXPECT_EQ(ansiToWideIn(1251, cyrillic, sizeof(cyrillic), units, 1), 0u);
}

// An unknown number behaves as 1252: byte 80 is the euro sign, E9 is é, and the Chinese character
// becomes a question mark.
TEST(AnsiConversionsOnPosix, ACodePageWithoutAConverterIsWesternEuropean) {
  EXPECT_EQ(narrowed(99999, u"\u20AC\u00E9\u4E2D"), "\x80\xE9?");
  EXPECT_EQ(widened(99999, "\x80\xE9"), u"\u20AC\u00E9");
}
