// The POSIX stand-in for the Windows command line: the arguments that arrive split.
#pragma once

#include "text/text.h"

// Joins argv[1..] into an argument text that argumentOfText splits back into exactly the same
// byte strings: each argument is read as a name (bytes that are not UTF-8 kept as lone
// surrogates, see utf8::decodeSystemName) and written by the Windows C runtime's rules.
WideText argumentTextFromArgv(int argc, const char* const* argv);
