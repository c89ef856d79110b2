/*
 * Works out the window scale from two optional settings and binds closing marks to the word before
 * them. A setting that can't be used counts as 0, which makes screenScale try the next source.
 */
#include "dialogs/window_fit.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr double kLeastScale = 1;
constexpr double kGreatestScale = 4;

// The number a setting holds when the whole of it is one positive, finite number; else 0.
double positiveNumber(const char* text) {
  if (!text || !*text) return 0;
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  while (*end == ' ' || *end == '\t') ++end;
  // Text left after the number rejects the whole setting, and strtod also accepts "inf" and "nan",
  // hence the finite check.
  if (*end != '\0' || !std::isfinite(value) || value <= 0) return 0;
  return value;
}

bool isClosingMark(char c) { return c == '?' || c == '!' || c == ':' || c == ';'; }

}  // namespace

double screenScale(const char* xftDpi, const char* gdkScale) {
  // "144" gives 1.5; "48" gives 0.5, which is raised to 1 without consulting gdkScale.
  double scale = positiveNumber(xftDpi) / 96;
  if (scale <= 0) scale = positiveNumber(gdkScale);
  if (scale <= 0) scale = 1;
  return std::fmin(std::fmax(scale, kLeastScale), kGreatestScale);
}

int scaledPixels(int pixels, double scale) { return static_cast<int>(std::lround(pixels * scale)); }

std::string withMarksBound(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ' && i + 1 < text.size() && isClosingMark(text[i + 1])) {
      std::size_t end = i + 1;
      while (end < text.size() && isClosingMark(text[end])) ++end;
      // The whole run of marks must end a word: "what ?!" is bound, "a :b" is not.
      if (end == text.size() || text[end] == ' ' || text[end] == '\r' || text[end] == '\n') {
        out += "\xC2\xA0";
        continue;
      }
    }
    out += text[i];
  }
  return out;
}
