// The dialogs as questions on a terminal, for a Linux session without a display. The caption
// and the text go to `out`; answers come from `in`, one line each.
#pragma once

#include <cstdint>
#include <cstdio>

#include "text/text.h"

// Lines are read without their line ends (every CR before the line feed goes too). A line over
// 64 KiB, longer than any answer or path, is never kept.

// Shows the prompt with the default answer in brackets and reads a line: the line is the
// answer (cut to 255 units), an empty line takes the default, the end of input is Cancel, and
// so is a line over 64 KiB, told as too long.
WideText askTextOnTerminal(const WideText& prompt, const WideText& title, const WideText& defaultAnswer,
                           std::FILE* in, std::FILE* out);

// Shows the caption and asks for a file's path on a line of its own; the line is the path, as
// the system's bytes (see utf8::decodeSystemName), not cut. A leading ~/ is the home folder, as
// a shell reads it, and blanks around a pasted path go where no file has them, then one pair of
// quotes around it (single ones as a shell reads them). A name of no file, or of a folder, is
// told (a long one by its start and end) and asked again, and so is a line over 64 KiB, read to
// its end. An empty line or the end of input cancels: the empty text.
WideText chooseFileOnTerminal(const WideText& title, std::FILE* in, std::FILE* out);

// The text, its control characters shown as escapes, and a line end; false when the stream did
// not take it (a full disk, a closed pipe).
bool showNoteOnTerminal(const WideText& text, std::FILE* out);

// A box with only OK answers 1 without reading. Otherwise reads a line naming a button (any
// case; y and n stand for Yes and No), an empty line takes the default button, anything else
// asks again, and the end of input or a line over 64 KiB answers No, or Cancel where there is one.
std::int32_t showMessageOnTerminal(const WideText& text, std::uint32_t style, const WideText& title,
                                   std::FILE* in, std::FILE* out);
