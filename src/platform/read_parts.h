// The pieces a large read is cut into, on both systems, and what one read in order would have
// given of them. Used by the parallel reads (parallel_read_posix.cpp, parallel_read_win32.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/tuning.h"

namespace platform {

struct ReadPiece {
  std::uint8_t* buffer;
  std::size_t count;
  std::uint64_t offset;  // in the file
  std::size_t done = 0;
  std::uint32_t error = 0;  // the system's code of the failure, 0 for none
};

// Cuts `count` bytes read from `offset` on into `parts` pieces (kMostParts at most) and returns
// how many. Every piece but the first starts on a 2 MiB boundary of the buffer, so that no two
// threads fill the same large page; a read too small for that many boundaries takes fewer.
inline std::size_t cutIntoPieces(std::uint8_t* buffer, std::size_t count, std::uint64_t offset, std::size_t parts,
                                 ReadPiece* pieces) {
  constexpr std::size_t kAlignment = std::size_t{2} << 20;
  if (parts > tuning::kMostParts) parts = tuning::kMostParts;
  if (parts > count / kAlignment) parts = count / kAlignment;
  if (parts < 1) parts = 1;
  std::size_t from = 0;
  for (std::size_t k = 0; k < parts; ++k) {
    const std::size_t to = k + 1 == parts ? count : (count / parts * (k + 1)) & ~(kAlignment - 1);
    pieces[k] = ReadPiece{buffer + from, to - from, offset + from};
    from = to;
  }
  return parts;
}

// What one read in order would have given: the bytes up to the first that could not be read,
// and the failure there, if any.
inline ReadPiece wholeRead(const ReadPiece* pieces, std::size_t parts) {
  ReadPiece whole{pieces[0].buffer, 0, pieces[0].offset};
  for (std::size_t k = 0; k < parts; ++k) {
    whole.done += pieces[k].done;
    whole.error = pieces[k].error;
    if (pieces[k].error != 0 || pieces[k].done < pieces[k].count) break;
  }
  whole.count = whole.done;
  return whole;
}

}  // namespace platform
