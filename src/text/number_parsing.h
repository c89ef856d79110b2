// Reading a number from text: the word length the user typed. The reading follows nletter's
// fixed algorithm (not a correctly rounded conversion), so every build gives the same value.
#pragma once

#include <cstdint>

#include "text/extended.h"
#include "text/text.h"

// Reads one number from `text` at the 1-based byte position `start`; 0 when there is none.
Extended parseNumber(const ByteText& text, std::int32_t start);
