// The program's arguments. The argument text is the command line without the program's own
// name, kept verbatim from start-up and split afresh at every question: only the space
// separates, and a double quote at the start of an argument groups until the next one.
#pragma once

#include <cstdint>
#include <string_view>

#include "text/text.h"

// The command line with the program's own name cut off.
WideText cutProgramName(std::u16string_view commandLine);

// Keeps the argument text for the life of the process (start-up calls it once).
void setArgumentText(const WideText& text);

// Argument n, counted from 1; 0 gives the whole argument text; the empty text when there is
// no such argument.
WideText commandArgument(std::int32_t n);

#ifndef _WIN32
// On POSIX the arguments arrive split. They are joined into an argument text that splits back
// into the same arguments: each argument that is empty or holds a space goes between double
// quotes. An argument holding both a space and a double quote cannot come back whole, since
// the splitting has no escape for a quote inside a quoted argument: it ends the argument there.
WideText argumentTextFromArgv(int argc, const char* const* argv);
#endif
