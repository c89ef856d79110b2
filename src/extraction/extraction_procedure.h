// Everything nletter does for its user, in one fixed sequence: read the dictionary named by
// argument 1, ask for a word length, say how many words have it, and on Yes write them in the
// fixed shuffled order beside the program and open them in the editor.
#pragma once

#include <cstdint>

// Returns 0 at every ending: the hint (no dictionary given), a length of 0 or a cancelled
// question, any answer but Yes, or the editor closed.
std::int32_t runExtraction();
