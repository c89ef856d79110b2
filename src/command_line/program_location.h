// Where the program itself lies: its output goes beside it.
#pragma once

#include <cstdint>

#include "text/text.h"

// The parts of a path, split at its last separator; for D:\Tools\app.exe:
//   extension  ".exe", with its full stop; empty when the file name has none
//   whole      the full path
//   name       "app", the file name without its extension (and any value not named here)
//   fileName   "app.exe"
//   folder     "D:\Tools\", with its separator
enum class PathPart : std::int32_t { extension = 0, whole = 1, name = 2, fileName = 3, folder = 4 };

// A part of the program's own path. The path is never cut, however long.
WideText programPathPart(PathPart part);

// The program's folder, ending with the separator so a file name can follow directly.
WideText programFolder();

// Splits a given path the same way (for tests of the rules).
WideText pathPart(const WideText& path, PathPart part);

// For tests of whole runs: a path to take for the program's own (nullptr: the real one).
void overrideProgramPathForTesting(const WideText* path);
