/*
 * Matches in one forward scan that, on a mismatch, goes back only to the latest star.
 */
#include "base/wildcard_match.h"

namespace platform {
namespace {

bool plainMatch(std::u16string_view pattern, std::u16string_view name) {
  std::size_t p = 0, n = 0;
  std::size_t starAt = std::u16string_view::npos, resumeAt = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      starAt = p++;
      resumeAt = n;
    } else if (starAt != std::u16string_view::npos) {
      // The star takes one more character and the rest is tried again: "a*c" on "abbbc" retries
      // from positions 2, 3 and 4.
      p = starAt + 1;
      n = ++resumeAt;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

}  // namespace

bool wildcardMatch(std::u16string_view pattern, std::u16string_view name) {
  if (plainMatch(pattern, name)) return true;
  // "x.*" fails on "x" for want of a dot, so "x" alone is tried.
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == u".*" &&
      name.find(u'.') == std::u16string_view::npos) {
    return plainMatch(pattern.substr(0, pattern.size() - 2), name);
  }
  return false;
}

}  // namespace platform
