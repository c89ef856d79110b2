// The POSIX read of a large file in parts at once; used by the file read of platform_posix.cpp
// only.
#pragma once

#include <cstddef>

namespace platform {

// Reads `count` bytes from the file pointer on into `buffer`, in `parts` pieces at once on the
// threads of the pool, and leaves the file pointer after the bytes read: the bytes and the
// pointer are those of one read in order. *done receives the bytes read. Returns 0, or the
// errno of the failure, or -1 when the file cannot be read by position (a pipe) and nothing
// was done.
int readInParts(int descriptor, void* buffer, std::size_t count, std::size_t parts, std::size_t* done);

}  // namespace platform
