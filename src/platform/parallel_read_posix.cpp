// A large file read in parts at once. Most of the cost of reading a dictionary that the system
// holds in its cache is the copy into fresh memory, and each thread copies as fast as one alone.
#include "platform/parallel_read_posix.h"

#include <errno.h>
#include <unistd.h>

#include <cstdint>

#include "base/tuning.h"
#include "base/work_pool.h"
#include "platform/read_parts.h"

namespace platform {
namespace {

// Reads the piece by position, over short reads, until it is whole or the file ends.
void readPiece(int descriptor, ReadPiece& piece) {
  while (piece.done < piece.count) {
    const ssize_t n = pread(descriptor, piece.buffer + piece.done, piece.count - piece.done,
                            static_cast<off_t>(piece.offset + piece.done));
    if (n < 0) {
      if (errno == EINTR) continue;
      piece.error = errno;
      return;
    }
    if (n == 0) return;
    piece.done += static_cast<std::size_t>(n);
  }
}

}  // namespace

int readInParts(int descriptor, void* buffer, std::size_t count, std::size_t parts, std::size_t* done) {
  *done = 0;
  const off_t start = lseek(descriptor, 0, SEEK_CUR);
  if (start < 0) return -1;  // a pipe or a terminal: only an ordinary read works there
  ReadPiece pieces[tuning::kMostParts];
  parts = cutIntoPieces(static_cast<std::uint8_t*>(buffer), count, static_cast<std::uint64_t>(start), parts, pieces);
  runInParts(parts, [&](std::size_t part) { readPiece(descriptor, pieces[part]); });
  const ReadPiece whole = wholeRead(pieces, parts);
  if (lseek(descriptor, start + static_cast<off_t>(whole.done), SEEK_SET) < 0 && whole.error == 0) {
    *done = whole.done;
    return errno;
  }
  *done = whole.done;
  return static_cast<int>(whole.error);
}

}  // namespace platform
