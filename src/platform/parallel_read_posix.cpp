// A large file read in two halves at once. Most of the cost of reading a dictionary that the
// system holds in its cache is the copy into fresh memory, and two threads copy twice as fast.
#include "platform/parallel_read_posix.h"

#include <errno.h>
#include <unistd.h>

#include <cstdint>

#include "base/side_by_side.h"

namespace platform {
namespace {

struct Piece {
  std::uint8_t* buffer;
  std::size_t count;
  off_t offset;
  std::size_t done = 0;
  int error = 0;
};

// Reads the piece by position, over short reads, until it is whole or the file ends.
void readPiece(int descriptor, Piece& piece) {
  while (piece.done < piece.count) {
    const ssize_t n = pread(descriptor, piece.buffer + piece.done, piece.count - piece.done,
                            piece.offset + static_cast<off_t>(piece.done));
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

int readInHalves(int descriptor, void* buffer, std::size_t count, std::size_t* done) {
  *done = 0;
  const off_t start = lseek(descriptor, 0, SEEK_CUR);
  if (start < 0) return -1;  // a pipe or a terminal: only an ordinary read works there
  auto* bytes = static_cast<std::uint8_t*>(buffer);
  // The second half starts on a 2 MiB boundary of the buffer, so that the two threads never
  // fill the same large page.
  constexpr std::size_t kAlignment = std::size_t{2} << 20;
  const std::size_t half = (count / 2) & ~(kAlignment - 1);
  Piece first{bytes, half, start};
  Piece second{bytes + half, count - half, start + static_cast<off_t>(half)};
  runSideBySide([&] { readPiece(descriptor, first); }, [&] { readPiece(descriptor, second); });
  // What one read in order would have given: the bytes up to the first that could not be read.
  int error = first.error;
  std::size_t moved = first.done;
  if (first.error == 0 && first.done == first.count) {
    error = second.error;
    moved += second.done;
  }
  if (lseek(descriptor, start + static_cast<off_t>(moved), SEEK_SET) < 0 && error == 0) error = errno;
  *done = moved;
  return error;
}

}  // namespace platform
