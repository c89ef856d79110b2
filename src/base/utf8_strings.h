// Whole-string conversions between UTF-8 and UTF-16 on top of nletter's own codec, for the
// places that hold text as standard strings: file names on POSIX, terminal lines, window
// labels. Ill-formed input is treated as the codec treats it (U+FFFD for each maximal
// ill-formed subsequence, U+FFFD for an unpaired surrogate), so every conversion succeeds.
#pragma once

#include <string>
#include <string_view>

namespace utf8 {

std::string fromUtf16(std::u16string_view units);
std::u16string toUtf16(std::string_view bytes);

}  // namespace utf8
