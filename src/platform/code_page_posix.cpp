// The process's ANSI code page on POSIX, chosen as Windows chooses it from the system's
// language: here the language of the locale (LC_ALL, then LC_CTYPE, then LANG). Windows-1252
// is converted by a table of our own; every other code page by the C library's iconv, with
// '?' for a character the other side cannot hold.
#include <errno.h>
#include <iconv.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/platform.h"
#include "platform/posix_internal.h"

namespace platform {
namespace {

// Windows-1252: bytes 0x80 to 0x9F as Windows maps them, the five it leaves undefined to the
// C1 controls of the same value; every other byte is its own code point.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t widenByte(std::uint8_t byte) {
  return byte >= 0x80 && byte <= 0x9F ? kHighControls[byte - 0x80] : static_cast<char16_t>(byte);
}

std::uint8_t narrowUnit(char16_t unit) {
  if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return static_cast<std::uint8_t>(unit);
  for (int i = 0; i < 32; ++i) {
    if (kHighControls[i] == unit) return static_cast<std::uint8_t>(0x80 + i);
  }
  return '?';
}

// The languages of each code page, by their ISO 639-1 codes, as Windows assigns them.
struct LanguageGroup {
  unsigned codePage;
  const char* languages;  // two-letter codes, separated by blanks
};
constexpr LanguageGroup kLanguageGroups[] = {
    {1250, "pl cs sk hu sl hr ro sq bs"}, {1251, "ru uk be bg mk sr kk"}, {1253, "el"},
    {1254, "tr az"}, {1255, "he"}, {1256, "ar fa ur"}, {1257, "lt lv et"}, {1258, "vi"},
    {874, "th"}, {932, "ja"}, {949, "ko"},
};

// Every Windows code page is ASCII in its first half, so ASCII text needs no converter.
template <typename Unit>
bool isAscii(const Unit* units, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (units[i] >= 0x80) return false;
  }
  return true;
}

// The converter of one direction for one code page: opened once, used under a lock (an iconv
// descriptor keeps state between calls).
class Converter {
 public:
  Converter(unsigned codePage, bool toWide) {
    for (const std::string& name : posix::iconvNamesOf(codePage)) {
      descriptor_ = toWide ? iconv_open("UTF-16LE", name.c_str()) : iconv_open(name.c_str(), "UTF-16LE");
      if (descriptor_ != reinterpret_cast<iconv_t>(-1)) break;
    }
  }
  bool usable() const { return descriptor_ != reinterpret_cast<iconv_t>(-1); }

  // Converts `inBytes` bytes into `out` (capacity in bytes), or with a null `out` only counts
  // the bytes the result needs. A character that cannot be converted is skipped by `skip` and
  // stands as `replacement`. Returns the bytes produced; 0 when they do not fit or iconv fails.
  std::size_t run(const char* in, std::size_t inBytes, char* out, std::size_t capacity,
                  std::size_t (*skip)(const char*, std::size_t), std::string_view replacement) {
    std::lock_guard<std::mutex> guard(lock_);
    iconv(descriptor_, nullptr, nullptr, nullptr, nullptr);
    const bool counting = out == nullptr;
    char scratch[256];
    char* input = const_cast<char*>(in);
    std::size_t inputLeft = inBytes;
    std::size_t produced = 0;
    bool flushed = false;
    while (!flushed) {
      char* output = counting ? scratch : out + produced;
      std::size_t room = counting ? sizeof(scratch) : capacity - produced;
      const std::size_t roomBefore = room;
      std::size_t result;
      if (inputLeft > 0) {
        result = iconv(descriptor_, &input, &inputLeft, &output, &room);
      } else {
        // The end of the input: a converter that holds back a character (to join a following
        // accent to it) gives it up now.
        result = iconv(descriptor_, nullptr, nullptr, &output, &room);
        flushed = result != static_cast<std::size_t>(-1);
      }
      produced += roomBefore - room;
      if (result != static_cast<std::size_t>(-1)) continue;
      if (errno == E2BIG && counting) {
        flushed = false;
        continue;
      }
      if ((errno != EILSEQ && errno != EINVAL) || inputLeft == 0) return 0;
      if (!counting && capacity - produced < replacement.size()) return 0;
      if (!counting) std::memcpy(out + produced, replacement.data(), replacement.size());
      produced += replacement.size();
      const std::size_t skipped = skip(input, inputLeft);
      input += skipped;
      inputLeft -= skipped;
    }
    return produced;
  }

 private:
  iconv_t descriptor_ = reinterpret_cast<iconv_t>(-1);
  std::mutex lock_;
};

std::size_t skipByte(const char*, std::size_t) { return 1; }

// One character of UTF-16: a surrogate pair, or one unit.
std::size_t skipCharacter(const char* at, std::size_t left) {
  char16_t units[2] = {};
  std::memcpy(units, at, left >= 4 ? 4 : 2);
  const bool pair = left >= 4 && units[0] >= 0xD800 && units[0] < 0xDC00 && units[1] >= 0xDC00 && units[1] < 0xE000;
  return pair ? 4 : 2;
}

Converter& converterFor(unsigned codePage, bool toWide) {
  // The program uses one code page; tests may ask for a few others. Converters live for the
  // whole process.
  static std::mutex lock;
  static struct Entry {
    unsigned codePage;
    bool toWide;
    Converter* converter;
  } entries[32];
  static std::size_t used = 0;
  std::lock_guard<std::mutex> guard(lock);
  for (std::size_t i = 0; i < used; ++i) {
    if (entries[i].codePage == codePage && entries[i].toWide == toWide) return *entries[i].converter;
  }
  auto* converter = new Converter(codePage, toWide);
  if (used < sizeof(entries) / sizeof(entries[0])) entries[used++] = {codePage, toWide, converter};
  return *converter;
}

unsigned processCodePage() {
  static const unsigned codePage = posix::codePageOfEnvironment();
  return codePage;
}

}  // namespace

namespace posix {

unsigned codePageOfLocale(const char* locale) {
  if (!locale) return 1252;
  // language[_territory][.codeset][@modifier]; "C" and "POSIX" have no language of their own.
  std::string language, territory;
  const char* at = locale;
  while (*at && *at != '_' && *at != '.' && *at != '@') language += static_cast<char>(std::tolower(*at++));
  if (*at == '_') {
    ++at;
    while (*at && *at != '.' && *at != '@') territory += static_cast<char>(std::toupper(*at++));
  }
  if (language == "zh") return territory == "TW" || territory == "HK" || territory == "MO" ? 950 : 936;
  if (language.size() == 2) {
    for (const LanguageGroup& group : kLanguageGroups) {
      for (const char* code = group.languages; *code; code += code[2] ? 3 : 2) {
        if (language[0] == code[0] && language[1] == code[1]) return group.codePage;
      }
    }
  }
  return 1252;
}

unsigned codePageOfEnvironment() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return codePageOfLocale(value);
  }
  return 1252;
}

std::vector<std::string> iconvNamesOf(unsigned codePage) {
  std::vector<std::string> names{"CP" + std::to_string(codePage)};
  switch (codePage) {
    case 874: names.push_back("TIS-620"); break;
    case 932: names.push_back("WINDOWS-31J"); break;
    case 936: names.push_back("GBK"); break;
    case 949: names.push_back("UHC"); break;
    case 950: names.push_back("BIG5"); break;
    default: names.push_back("WINDOWS-" + std::to_string(codePage)); break;
  }
  return names;
}

std::size_t ansiToWideIn(unsigned codePage, const std::uint8_t* bytes, std::size_t count, char16_t* out,
                         std::size_t capacity) {
  Converter* converter = nullptr;
  if (codePage != 1252 && !isAscii(bytes, count)) {
    converter = &converterFor(codePage, true);
    if (!converter->usable()) converter = nullptr;  // no iconv module for it: Western European
  }
  if (!converter) {
    if (!out) return count;
    if (capacity < count) return 0;
    for (std::size_t i = 0; i < count; ++i) out[i] = widenByte(bytes[i]);
    return count;
  }
  const std::size_t produced = converter->run(reinterpret_cast<const char*>(bytes), count, reinterpret_cast<char*>(out),
                                              capacity * sizeof(char16_t), skipByte, std::string_view("?\0", 2));
  return produced / sizeof(char16_t);
}

std::size_t wideToAnsiIn(unsigned codePage, const char16_t* units, std::size_t count, std::uint8_t* out,
                         std::size_t capacity) {
  Converter* converter = nullptr;
  if (codePage != 1252 && !isAscii(units, count)) {
    converter = &converterFor(codePage, false);
    if (!converter->usable()) converter = nullptr;
  }
  if (!converter) {
    if (!out) return count;
    if (capacity < count) return 0;
    for (std::size_t i = 0; i < count; ++i) out[i] = narrowUnit(units[i]);
    return count;
  }
  return converter->run(reinterpret_cast<const char*>(units), count * sizeof(char16_t), reinterpret_cast<char*>(out),
                        capacity, skipCharacter, "?");
}

}  // namespace posix

std::size_t ansiToWide(const std::uint8_t* bytes, std::size_t count, char16_t* out, std::size_t capacity) {
  return posix::ansiToWideIn(processCodePage(), bytes, count, out, capacity);
}

std::size_t wideToAnsi(const char16_t* units, std::size_t count, std::uint8_t* out, std::size_t capacity) {
  return posix::wideToAnsiIn(processCodePage(), units, count, out, capacity);
}

}  // namespace platform
