// Everything nletter does for its user, in one fixed sequence: read the dictionary named by
// argument 1, ask for a word length, say how many words have it, and on Yes write them in the
// fixed shuffled order beside the program and open them in the editor.
#pragma once

#include <cstdint>

// Returns the exit code: 1 when the dictionary cannot be read whole or the word list cannot be
// written whole (the user is told why, in an error box); 0 at every other ending: the hint (no
// dictionary given), a length of 0 or a cancelled question, any answer but Yes, the editor
// closed, or the editor that could not be started (the user is told where the list is).
std::int32_t runExtraction();
