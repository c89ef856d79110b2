// Where the program itself lies: its output goes beside it.
#pragma once

#include <cstdint>

#include "text/text.h"

// A part of the program's own path: 0 the extension with its full stop, 1 the full path,
// 3 the file name, 4 the folder with its trailing separator, anything else the file name
// without its extension. The path is never cut, however long.
WideText programPathPart(std::int32_t part);

// The program's folder, ending with the separator so a file name can follow directly.
WideText programFolder();

// Splits a given path the same way (for tests of the rules).
WideText pathPart(const WideText& path, std::int32_t part);

// For tests of whole runs: a path to take for the program's own (nullptr: the real one).
void overrideProgramPathForTesting(const WideText* path);
