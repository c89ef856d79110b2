// Splits a command line into an argument vector by the rules Windows programs apply to their
// own command lines: blanks separate, double quotes group, and backslashes escape a double
// quote only when they stand right before one. The POSIX launcher uses it to hand a Windows
// command line to a program without ever going through a shell.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {
std::vector<std::u16string> splitWindowsCommandLine(std::u16string_view line);
}
