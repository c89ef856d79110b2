// The Windows read of a large file in parts at once; used by the file read of
// platform_win32.cpp only.
#pragma once

#include <cstddef>

namespace platform {

// Reads `count` bytes from the file pointer on into `buffer`, in `parts` pieces at once on the
// threads of the pool, and leaves the file pointer after the bytes read: the bytes and the
// pointer are those of one read in order. *done receives the bytes read. Returns 1, or 0 after
// a failure (its code is the thread's last error), or -1 when the file is no disk file or has
// no position (a pipe, a console) and nothing was done.
int readInParts(void* file, void* buffer, std::size_t count, std::size_t parts, std::size_t* done);

}  // namespace platform
