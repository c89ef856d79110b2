// The program's arguments. The argument text is the command line without the program's own
// name, kept verbatim from start-up and split afresh at every question.
#pragma once

#include <cstdint>
#include <string_view>

#include "text/text.h"

// The command line with the program's own name cut off.
WideText cutProgramName(std::u16string_view commandLine);

// Keeps the argument text for the life of the process (start-up calls it once).
void setArgumentText(const WideText& text);

// Argument n of the kept argument text, counted from 1; 0 gives the whole argument text; the
// empty text when there is no such argument. Split by the rules of this build (see
// argumentOfText).
WideText commandArgument(std::int32_t n);

// Argument n of an argument text by the program's own rule: only the space separates, a
// double quote at the start of an argument groups until the next one and is dropped, an
// empty quoted argument is not counted, and nothing is escaped.
WideText spaceSeparatedArgument(std::u16string_view text, std::int32_t n);

// Argument n of an argument text by the rules of this build. On Windows, where the system
// hands over the command line as the user's shell wrote it, the program's own rule above. On
// POSIX the arguments arrive split and are written into the argument text by the Windows C
// runtime's rules, which can write any argument (see command_line_posix.h); they are split
// back by the same rules, so that every argument comes back exactly as it arrived.
WideText argumentOfText(const WideText& text, std::int32_t n);

// The value written as one argument of a command line that the launch splits back into that
// very value, between double quotes. On Windows, where no file name holds a double quote,
// simply between them; on POSIX, where one may, with the escapes of the Windows C runtime's
// rules, which the POSIX launch splits by.
WideText quotedArgument(const WideText& value);
