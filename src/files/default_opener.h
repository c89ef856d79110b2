// The desktop's own way to open a file: its default application for the file's type. The list
// opens there when the editor the program names cannot be started.
#pragma once

#include "text/text.h"

// Hands the file to the system's default application for its type and returns once it has
// been handed over: true when that succeeded. On Linux the desktop's opener is started on it:
// xdg-open, whose exit code 0 says the file was handed over; where it is missing or found no
// application (its exit code 3), gio open, whose exit code says; any other ending of xdg-open is
// a failure, with no second opener tried. On Windows the "open" verb of the shell.
// A failure records its translated system error, as a launch does.
bool openWithDefaultApplication(const WideText& path);

// For tests of whole runs: takes the place of the system's opener (nullptr: the real one again).
using DefaultOpener = bool (*)(const WideText& path);
void replaceDefaultOpenerForTesting(DefaultOpener opener);
DefaultOpener defaultOpenerForTesting();
