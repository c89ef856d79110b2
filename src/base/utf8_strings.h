// Whole-string conversions between UTF-8 and UTF-16 on top of nletter's own codec, for the
// places that hold text as standard strings: terminal lines, window labels, and (losslessly)
// names on POSIX. Ill-formed text is treated as the codec treats it (U+FFFD for each maximal
// ill-formed subsequence, U+FFFD for an unpaired surrogate), so every conversion succeeds.
#pragma once

#include <string>
#include <string_view>

namespace utf8 {

std::string fromUtf16(std::u16string_view units);
std::u16string toUtf16(std::string_view bytes);

// Names as the system gives and takes them, without loss: a byte that is not part of
// well-formed UTF-8 travels as a lone surrogate U+DC80..U+DCFF and turns back into the same
// byte (see utf8::decodeName). For every name that comes from the system or goes to it on
// POSIX; the text the user reads and writes keeps the conversions above.
std::u16string decodeSystemName(std::string_view bytes);
std::string encodeSystemName(std::u16string_view units);

}  // namespace utf8
