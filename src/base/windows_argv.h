// The rules Windows programs apply to their own command lines (those of the C runtime):
// blanks separate, double quotes group, and backslashes escape a double quote only when they
// stand right before one. The POSIX launcher splits a Windows command line by them, so that
// nothing ever goes through a shell; the POSIX build also writes its arguments by them, so
// that every argument, whatever it holds, is split back out whole.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The whole command line: the program name first (it takes no escapes), then the arguments.
std::vector<std::u16string> splitWindowsCommandLine(std::u16string_view line);

// The arguments alone, from a text that holds no program name.
std::vector<std::u16string> splitWindowsArguments(std::u16string_view text);

enum class ArgumentQuotes { whenNeeded, always };

// The argument as it is written in a command line so that the splitting above gives it back
// exactly: between double quotes when it is empty or holds a blank or a quote (or always, if
// asked), a quote escaped by a backslash, and the backslashes before a quote or before the
// closing quote doubled. Any other backslash stands for itself.
std::u16string quoteWindowsArgument(std::u16string_view argument, ArgumentQuotes quotes);

}  // namespace platform
