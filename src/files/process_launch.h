// Starts another program from a command line, found where a user put it for us.
#pragma once

#include <cstdint>

#include "text/text.h"

// The show value that asks the started program for a normal first window (the Windows value).
inline constexpr std::uint16_t kSwShowNormal = 1;

enum class LaunchWait { returnAtOnce, untilEnded };
// Whether the started process inherits this process's inheritable handles.
enum class HandleInheritance { none, inheritable };

// Starts the program that the command's first token names. A bare name is looked for beside
// this program (on Windows), then along the PATH's folders, never in the current folder,
// wherever that happens to be, and the program is started by the full path found. Waiting
// untilEnded, returns when it has ended, with its exit code; otherwise at once with its
// process identifier. 0 after a failure, whose translated system error is recorded (53 when
// the program cannot be found). The whole command reaches the system: a cut command would
// open another file than the one named.
std::int32_t launchProgram(const WideText& command, std::uint16_t show, LaunchWait wait,
                           HandleInheritance inherit);
