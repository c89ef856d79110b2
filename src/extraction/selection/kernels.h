// Inside the word selection: a run of whole lines and the kernels that scan one. Each kernel
// lives in a file of its own (kernel_plain.cpp, kernel_sse2.cpp, kernel_avx2.cpp,
// kernel_avx512.cpp), compiled for the instructions it uses, and defines its record there
// (selection_plan.h); the dispatch (selection_plan.cpp) chooses one by what the processor has.
//
// Every kernel file includes this header first, before any target region opens: the headers
// below are then compiled for every processor, and unit_counting.h, included inside a region,
// finds them included already.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "base/tuning.h"
#include "base/utf8.h"
#include "extraction/selection/selection_plan.h"
#include "extraction/selection/target_region.h"
#include "extraction/selection/word_list.h"

// The lines from `begin` (just after a line feed) up to `end`. When `endsData` is set, `end`
// is the end of the data and the bytes after the last line feed are the final piece (empty
// when the data ends with a line feed); otherwise `end` lies just after a line feed.
struct SelectionRange {
  const std::uint8_t* data;
  std::size_t begin;
  std::size_t end;
  bool endsData;
  std::uint64_t n;  // the length sought, 0 or more
};

// The kernels the others hand what they do not take themselves to: the plain one every
// processor runs, and SSE2's, which every processor with the wider kernels' instructions runs.
extern const SelectionKernel kPlainKernel;
bool selectPlain(const SelectionRange& range, WordSink& words);
bool selectSse2(const SelectionRange& range, WordSink& words);

// The helpers below are compiled into each kernel's file, some of which are compiled for
// newer instructions: they are kept to each file, so that no copy of them compiled for newer
// instructions can stand in for the others.
namespace {

// Appends the piece [start, end) when it decodes to exactly n units; false when it found no
// room. A unit takes one to three bytes and a surrogate pair four, so most pieces are ruled
// out by their byte length alone; a piece without a byte above 0x7F is its own length; only
// the rest is decoded. Whether a selected word is well-formed is noted now, while its bytes
// are in the cache: after the shuffle they are visited in random order.
inline bool selectPiece(const std::uint8_t* data, std::size_t start, std::size_t end, std::uint64_t n, bool ascii,
                        WordSink& words) {
  const std::uint64_t bytes = end - start;
  // Most lines are ASCII, and for them one comparison decides; the branch is then taken
  // rarely enough to be predicted.
  if (ascii) return bytes != n || words.append(start, end - start, false);
  if (bytes - n > 2 * n) return true;  // fewer than n or more than 3n bytes
  bool wellFormed;
  if (utf8::decodedLength(data + start, end - start, &wellFormed) != n) return true;
  return words.append(start, end - start, !wellFormed);
}

// The line feeds among a block's `feeds` that end the lines holding its `marked` bytes: the
// first line feed at or after each. `pending` says that such a line runs on from the block
// before (the block's first line feed ends it) and, on return, into the next block.
inline std::uint64_t endsOfMarkedLines(std::uint64_t marked, std::uint64_t feeds, bool& pending) {
  std::uint64_t ends = 0;
  if (pending && feeds) {
    ends = feeds & (~feeds + 1);
    pending = false;
  }
  for (std::uint64_t rest = marked; rest;) {
    const std::uint64_t after = feeds & (~0ull << __builtin_ctzll(rest));
    if (!after) {
      pending = true;
      break;
    }
    const std::uint64_t end = after & (~after + 1);
    ends |= end;
    rest &= ~((end << 1) - 1);  // the other marked bytes of that line
  }
  return ends;
}

}  // namespace
