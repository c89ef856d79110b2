// What the files of the POSIX rendering share among themselves; nothing above the platform
// layer includes this (its own tests aside).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform::posix {

// --- The last error (system_errors_posix.cpp) ---------------------------------------------

// The calling thread's last-error value, a Windows system error code.
std::uint32_t lastError();
void setLastError(std::uint32_t code);
inline void failWith(std::uint32_t code) { setLastError(code); }

// The Windows code the same failure gives there. `missingIsFolder` says whether a missing
// entry means a missing folder on the way (the name itself was to be created).
std::uint32_t systemCodeFromErrno(int error, bool missingIsFolder = false);
inline void failWithErrno(int error, bool missingIsFolder = false) {
  setLastError(systemCodeFromErrno(error, missingIsFolder));
}

// --- File search with the Windows wildcard rules (folder_search_posix.cpp) -----------------

SystemHandle findFirstFile(const char16_t* pattern, FoundEntry* entry);
bool findNextFile(SystemHandle search, FoundEntry* entry);
bool findClose(SystemHandle search);

// --- The program a command names (program_search_posix.cpp) --------------------------------

// The path of the program that `name` names: a bare name along the PATH's absolute folders;
// a file that may not be run only when nothing else is found; empty when there is none.
std::string findProgram(const std::string& name);

// The Windows code for a name that findProgram finds nothing for: a folder missing on the
// way is 3 (the path is not found), a missing program in a folder that exists 2.
std::uint32_t missingProgramError(const std::string& name);

// --- Processes (processes_posix.cpp) -------------------------------------------------------

bool createProcess(char16_t* commandLine, StartedProcess* started);
void waitForProcess(SystemHandle process);
bool exitCodeOfProcess(SystemHandle process, std::uint32_t* code);
// Closes a process or thread handle, forgetting what was kept for it; false for any other
// handle, which is then left to the caller.
bool closeProcessHandle(SystemHandle handle);

// --- The ANSI code page (code_page_posix.cpp) ----------------------------------------------

// The code page Windows gives the language of a locale name ("pl_PL.UTF-8": 1250); 1252 for
// "C", "POSIX", an unknown language and no name at all.
unsigned codePageOfLocale(const char* locale);
// The code page of the first of LC_ALL, LC_CTYPE and LANG that is set and not empty.
unsigned codePageOfEnvironment();
// The names iconv may know a Windows code page by, the likeliest first.
std::vector<std::string> iconvNamesOf(unsigned codePage);
// ansiToWide and wideToAnsi through a given code page.
std::size_t ansiToWideIn(unsigned codePage, const std::uint8_t* bytes, std::size_t count, char16_t* out,
                         std::size_t capacity);
std::size_t wideToAnsiIn(unsigned codePage, const char16_t* units, std::size_t count, std::uint8_t* out,
                         std::size_t capacity);

}  // namespace platform::posix
