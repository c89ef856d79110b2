// The selection that measures every line in UTF-16 units from its lead bytes, 64 bytes at a
// time, for lengths 1 to 63. Included by the file of each instruction set (AVX2, AVX-512),
// which supplies the masks of a block; everything here has internal linkage, so that each
// file keeps its own copy compiled for its own instructions.
//
// In well-formed UTF-8 a line's length in units is the number of its bytes that are not
// continuation bytes (10xxxxxx), plus one for each four-byte sequence (a surrogate pair).
// Mark those bytes, and one continuation byte after each four-byte lead, as "counted": with
// the counted bits of a block gathered to the bottom (pext), a line of n units is a line
// feed whose line feed before lies n + 1 counted positions back, with none between, and the
// masks of two blocks show this for all the block's line feeds at once. The matches are
// spread back to byte positions (pdep).
//
// A line that holds anything ill-formed (a continuation byte where none is due, a lead byte
// without its continuation bytes, an overlong form, an encoded surrogate, a value above
// U+10FFFF, a byte that never occurs) is measured exactly, byte by byte, instead; so is the
// line after a sequence broken by a line feed, where the continuation bytes it still asks for
// would otherwise pass for its own.
//
// The including file includes kernels.h first and this file inside its target region
// (target_region.h): what the headers define inline is then compiled for every processor,
// wherever the linker takes it from, and only what is defined here and in the including file
// uses the newer instructions.
#pragma once

#include "extraction/selection/kernels.h"

namespace {

// What a block's bytes are, beyond line feeds and high bytes. The masks from `fourOrMore` on
// are only made when the block holds a byte of E0 or above, or one ended the block before.
struct Utf8Masks {
  std::uint64_t continuation;  // 80..BF
  std::uint64_t lead;          // C0..FF
  std::uint64_t threeOrMore;   // E0..FF
  std::uint64_t fourOrMore;    // F0..FF
  std::uint64_t never;         // C0, C1, F5..FF: never in well-formed UTF-8
  // For the second byte of a sequence, whose range depends on the lead:
  std::uint64_t leadE0, leadED, leadF0, leadF4;
  std::uint64_t below90, belowA0;  // 80..8F and 80..9F
};

inline std::uint64_t lowestBit(std::uint64_t bits) { return bits & (~bits + 1); }
inline unsigned highestIndex(std::uint64_t bits) { return 63 - static_cast<unsigned>(__builtin_clzll(bits)); }

// Appends the words that end at the line feeds `matches` (measured already) and `broken`
// (to be measured exactly) of the block at `at`, in file order; false at the first word that
// found no room. Kept out of the scan's loop, which it would otherwise crowd.
__attribute__((noinline)) bool appendInOrder(const SelectionRange& range, WordSink& words, std::size_t at,
                                                    std::uint64_t feeds, std::uint64_t matches, std::uint64_t broken,
                                                    std::size_t lastFeed) {
  for (std::uint64_t ends = matches | broken; ends;) {
    const std::uint64_t bit = lowestBit(ends);
    ends ^= bit;
    const std::size_t end = at + static_cast<unsigned>(__builtin_ctzll(bit));
    const std::uint64_t before = feeds & (bit - 1);
    const std::size_t start = (before ? at + highestIndex(before) : lastFeed) + 1;
    const bool appended = (matches & bit) ? words.append(start, end - start, false)
                                          : selectPiece(range.data, start, end, range.n, false, words);
    if (!appended) return false;
  }
  return true;
}

// Writes the cells of the `found` words that end at the bits of `ends` and start at
// the bits of `starts` (bit 0: at `outside`) of the block at `at`, one by one.
inline void writeWordsOneByOne(std::uint64_t* out, std::size_t at, std::size_t outside, std::uint64_t starts,
                               std::uint64_t ends, std::size_t found) {
  for (std::size_t k = 0; k < found; ++k) {
    const unsigned first = static_cast<unsigned>(__builtin_ctzll(starts));
    const std::size_t start = first ? at + first : outside;
    out[k] = WordCells::make(start, at + static_cast<unsigned>(__builtin_ctzll(ends)) - start, false);
    starts &= starts - 1;
    ends &= ends - 1;
  }
}

// `Block` reads 64 bytes: Block(p), feeds(), high(), shortForms(masks, high) (continuation, lead,
// threeOrMore, and the C0 and C1 in never) and longerForms(masks, high) (the rest); its
// writeWords writes a block's words into the list's cells, at once when kWritesAtOnce.
template <typename Block>
bool selectByUnits(const SelectionRange& range, WordSink& words) {
  // Other lengths are found line by line (no line of 0 units is measured by its units; one of
  // 64 or more reaches beyond the 64 positions of history).
  if (range.n < 1 || range.n > 63) return selectSse2(range, words);
  const std::uint8_t* data = range.data;
  const unsigned length = static_cast<unsigned>(range.n);
  // The shifts that spread a line feed over the `length` positions after it, by doubling.
  unsigned stepStore[8];
  unsigned stepCount = 0;
  for (unsigned covered = 1; covered < length;) {
    const unsigned step = covered * 2 <= length ? covered : length - covered;
    stepStore[stepCount++] = step;
    covered += step;
  }
  const std::basic_string_view<unsigned> steps(stepStore, stepCount);
  bool complete = true;
  std::size_t at = range.begin;
  std::uint64_t history = 1ull << 63;  // the counted positions before the block: a line feed
  std::size_t lastFeed = at - 1;
  // What the previous block hands on, for sequences that run across the boundary: the
  // continuation bytes its lead bytes ask for here, the positions of its broken sequences that
  // reach here, a counted position here (after a four-byte lead), and which leads with a
  // narrower range for their second byte (E0, ED, F0, F4) ended it.
  std::uint64_t carriedDue = 0, carriedBroken = 0, carriedCounted = 0, carriedLong = 0;
  bool pendingBroken = false;  // the line running into this block holds something ill-formed

  // The list's cells are filled from `out` on; `room` of them are usable, `unsettled` of them
  // are filled but not counted in the list yet. A block gives at most 32 words, which a block
  // writing them in eights may round up.
  constexpr std::size_t kRoomPerBlock = 48;
  constexpr std::size_t kRoomAsked = tuning::kListRoomAsked;
  // (Nothing here is read through a reference in the loop: the cells written are 64-bit
  // numbers, which the compiler must assume could be any other 64-bit number in memory.)
  std::size_t room = words.makeRoom(kRoomAsked) ? words.room() : 0;
  std::uint64_t* out = words.cellsEnd();
  std::size_t unsettled = 0;
  const std::size_t blocksEnd = range.end;

  // Scans the blocks up to `stop`; returns how many gave words. `everyBlock` (a compile-time
  // flag) treats blocks with words and blocks without alike: where most blocks give words
  // (short words in a long list) the branch between them is mispredicted too often, and
  // writing nothing eight at a time costs less.
  const auto scan = [&](auto everyBlock, std::size_t stop) __attribute__((always_inline)) {
    std::size_t blocksWithWords = 0;
    for (; at + 64 <= stop; at += 64) {
      // The processor's own prefetching falls behind a scan this quick when both threads run.
      __builtin_prefetch(data + at + tuning::kScanPrefetchAhead);
      const Block block(data + at);
      const std::uint64_t feeds = block.feeds();
      const std::uint64_t high = block.high();
      std::uint64_t counted = ~0ull;
      std::uint64_t broken = 0;
      if (high | carriedDue | carriedBroken) {
        Utf8Masks m{};
        block.shortForms(m, high);
        const bool longer = (m.threeOrMore | carriedLong) != 0;
        if (longer) {
          block.longerForms(m, high);
        } else {
          m.fourOrMore = 0;
        }
        // A continuation byte must stand exactly where a lead byte asks for one.
        const std::uint64_t due = (m.lead << 1) | (m.threeOrMore << 2) | (m.fourOrMore << 3) | carriedDue;
        const std::uint64_t mismatch = due ^ m.continuation;
        // A missing continuation byte can be a line feed, after which the continuation bytes due
        // stand in the next line and look in place: that line is measured exactly too.
        broken = mismatch | (mismatch << 1) | carriedBroken | m.never;
        counted = ~m.continuation | (m.fourOrMore << 1) | carriedCounted;
        carriedDue = (m.lead >> 63) | (m.threeOrMore >> 62) | (m.fourOrMore >> 61);
        carriedBroken = mismatch >> 63;
        carriedCounted = m.fourOrMore >> 63;
        if (longer) {
          const std::uint64_t afterE0 = (m.leadE0 << 1) | (carriedLong & 1);
          const std::uint64_t afterED = (m.leadED << 1) | ((carriedLong >> 1) & 1);
          const std::uint64_t afterF0 = (m.leadF0 << 1) | ((carriedLong >> 2) & 1);
          const std::uint64_t afterF4 = (m.leadF4 << 1) | (carriedLong >> 3);
          broken |= (afterE0 & m.belowA0) | (afterED & m.continuation & ~m.belowA0) | (afterF0 & m.below90) |
                    (afterF4 & m.continuation & ~m.below90);
          carriedLong = (m.leadE0 >> 63) | ((m.leadED >> 63) << 1) | ((m.leadF0 >> 63) << 2) | ((m.leadF4 >> 63) << 3);
        } else {
          carriedLong = 0;
        }
      } else {
        carriedDue = carriedBroken = carriedCounted = carriedLong = 0;
      }

      // The lines that hold an ill-formed byte end at the first line feed at or after it.
      const std::uint64_t brokenEnds = (broken | pendingBroken) ? endsOfMarkedLines(broken, feeds, pendingBroken) : 0;

      // Lines of `length` units, in the stream of counted positions: a line feed whose line
      // feed before lies length + 1 positions back, with none between. `history` holds the 64
      // positions before the block's, the latest at the top.
      // (No branch on what the bytes are here: blocks of ASCII and of other text alternate too
      // irregularly to be predicted.)
      const unsigned taken = static_cast<unsigned>(__builtin_popcountll(counted));
      const std::uint64_t gathered = _pext_u64(feeds, counted);
      std::uint64_t between = gathered << 1;  // bit j: a line feed among the positions j - length .. j - 1
      for (const unsigned step : steps) between |= between << step;
      // A line feed among the last `length` positions before the block reaches the block's
      // positions up to `length` - 1 after it.
      const std::uint64_t latest = history >> (64 - length);
      between |= (~0ull >> __builtin_clzll(latest | 1)) & (0 - static_cast<std::uint64_t>(latest != 0));
      const std::uint64_t previous = ((gathered << length) << 1) | (history >> (63 - length));
      const std::uint64_t fitting = gathered & previous & ~between;
      history = static_cast<std::uint64_t>(((static_cast<unsigned __int128>(gathered) << 64) | history) >> taken);
      const std::uint64_t matches = _pdep_u64(fitting, counted) & ~brokenEnds;

      // The words found by their length alone go straight into the list's cells; a block with
      // a broken line, or a list that needs more room, takes the way of appends, in file order.
      blocksWithWords += matches != 0;
      if (everyBlock || (matches | brokenEnds)) {
        if ((brokenEnds == 0) & (room >= kRoomPerBlock)) {
          // Each word's start is just after the line feed `length` + 1 counted positions before
          // its end; bit b of `starts` says a word starts at byte b, bit 0 standing for the line
          // feed before the block (only the block's first line feed can end such a word).
          std::uint64_t starts = _pdep_u64(fitting >> length >> 1, counted) << 1;
          starts |= (fitting & ((2ull << length) - 1)) != 0;
          const std::size_t found = static_cast<std::size_t>(__builtin_popcountll(matches));
          Block::writeWords(out, at, lastFeed + 1, starts, matches, found);
          out += found;
          room -= found;
          unsettled += found;
        } else if (matches | brokenEnds) {
          words.added(unsettled);
          unsettled = 0;
          if (!appendInOrder(range, words, at, feeds, matches, brokenEnds, lastFeed)) {
            complete = false;
            return blocksWithWords;
          }
          room = words.makeRoom(kRoomAsked) ? words.room() : 0;
          out = words.cellsEnd();
        }
      }
      if (feeds) lastFeed = at + highestIndex(feeds);
    }
    return blocksWithWords;
  };

  // The way of scanning is chosen afresh every kStretch bytes from how many blocks gave
  // words in the stretch before.
  constexpr std::size_t kStretch = tuning::kScanStretch;
  bool dense = false;
  while (complete && at + 64 <= blocksEnd) {
    const std::size_t stop = blocksEnd - at > kStretch ? at + kStretch : blocksEnd;
    const std::size_t blocksWithWords = dense ? scan(std::true_type{}, stop) : scan(std::false_type{}, stop);
    dense = Block::kWritesAtOnce && blocksWithWords > kStretch / 64 / 8;
  }
  words.added(unsettled);
  // The lines that run past the last whole block, one by one.
  return complete && selectPlain({data, lastFeed + 1, range.end, range.endsData, range.n}, words);
}

}  // namespace
