// A large file read in parts at once, as on POSIX (parallel_read_posix.cpp): most of the cost
// of reading a dictionary the system holds in its cache is the copy into fresh memory.
#include "platform/parallel_read_win32.h"

#include <windows.h>

#include <cstdint>

#include "base/tuning.h"
#include "base/work_pool.h"
#include "platform/read_parts.h"

namespace platform {
namespace {

constexpr std::size_t kLargestTransfer = std::size_t{1} << 30;

// Reads the piece by position, over short reads, until it is whole or the file ends. The
// system does the reads of one handle opened for plain reads one at a time, so each piece but
// the first reads through a handle of its own on the same file, where the system gives one;
// the file's own handle otherwise, which is slower and the same.
void readPiece(HANDLE file, bool own, ReadPiece& piece) {
  HANDLE reading = own ? ReOpenFile(file, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0)
                       : INVALID_HANDLE_VALUE;
  const bool reopened = reading != INVALID_HANDLE_VALUE;
  if (!reopened) reading = file;
  while (piece.done < piece.count) {
    const std::size_t rest = piece.count - piece.done;
    const DWORD asked = static_cast<DWORD>(rest > kLargestTransfer ? kLargestTransfer : rest);
    const std::uint64_t at = piece.offset + piece.done;
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(at);
    position.OffsetHigh = static_cast<DWORD>(at >> 32);
    DWORD got = 0;
    if (!ReadFile(reading, piece.buffer + piece.done, asked, &got, &position)) {
      const DWORD error = GetLastError();
      if (error != ERROR_HANDLE_EOF) piece.error = error;  // a read by position past the end
      break;
    }
    if (got == 0) break;
    piece.done += got;
  }
  if (reopened) CloseHandle(reading);
}

}  // namespace

int readInParts(void* file, void* buffer, std::size_t count, std::size_t parts, std::size_t* done) {
  *done = 0;
  const HANDLE handle = static_cast<HANDLE>(file);
  if (GetFileType(handle) != FILE_TYPE_DISK) return -1;
  LARGE_INTEGER start{};
  if (!SetFilePointerEx(handle, LARGE_INTEGER{}, &start, FILE_CURRENT)) return -1;
  ReadPiece pieces[tuning::kMostParts];
  parts = cutIntoPieces(static_cast<std::uint8_t*>(buffer), count, static_cast<std::uint64_t>(start.QuadPart), parts,
                        pieces);
  runInParts(parts, [&](std::size_t part) { readPiece(handle, part > 0, pieces[part]); });
  const ReadPiece whole = wholeRead(pieces, parts);
  *done = whole.done;
  LARGE_INTEGER after{};
  after.QuadPart = start.QuadPart + static_cast<LONGLONG>(whole.done);
  // A positioned read moves the file pointer of its handle too: it is put after the bytes read.
  if (!SetFilePointerEx(handle, after, nullptr, FILE_BEGIN)) return 0;
  if (whole.error != 0) {
    SetLastError(whole.error);
    return 0;
  }
  return 1;
}

}  // namespace platform
