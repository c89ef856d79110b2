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

// What a block hands on to the next, for sequences that run across the boundary.
struct Utf8Carry {
  std::uint64_t due = 0;       // the continuation bytes its lead bytes ask for there
  std::uint64_t broken = 0;    // the positions of its broken sequences that reach there
  std::uint64_t counted = 0;   // a counted position there (after a four-byte lead)
  std::uint64_t narrow = 0;    // bits 0 to 3: it ended with E0, ED, F0 or F4 (narrowSecondBytes)
};

// A block's bytes as the length scan sees them: the positions that count as a unit each, and
// the bytes that make their line ill-formed.
struct BlockUnits {
  std::uint64_t counted;
  std::uint64_t broken;
};

// The second bytes outside the narrower range their lead allows: after E0 and F0 (overlong
// forms), after ED (encoded surrogates) and F4 (values above U+10FFFF).
inline std::uint64_t narrowSecondBytes(const Utf8Masks& m, Utf8Carry& carry) {
  const std::uint64_t afterE0 = (m.leadE0 << 1) | (carry.narrow & 1);
  const std::uint64_t afterED = (m.leadED << 1) | ((carry.narrow >> 1) & 1);
  const std::uint64_t afterF0 = (m.leadF0 << 1) | ((carry.narrow >> 2) & 1);
  const std::uint64_t afterF4 = (m.leadF4 << 1) | (carry.narrow >> 3);
  carry.narrow = (m.leadE0 >> 63) | ((m.leadED >> 63) << 1) | ((m.leadF0 >> 63) << 2) | ((m.leadF4 >> 63) << 3);
  return (afterE0 & m.belowA0) | (afterED & m.continuation & ~m.belowA0) | (afterF0 & m.below90) |
         (afterF4 & m.continuation & ~m.below90);
}

// Measures a block that holds a byte above 0x7F or that a sequence of the block before runs
// into.
template <typename Block>
inline BlockUnits measureSequences(const Block& block, std::uint64_t high, Utf8Carry& carry) {
  Utf8Masks m{};
  block.shortForms(m, high);
  const bool longer = (m.threeOrMore | carry.narrow) != 0;
  if (longer) {
    block.longerForms(m, high);
  } else {
    m.fourOrMore = 0;
  }
  // A continuation byte must stand exactly where a lead byte asks for one.
  const std::uint64_t due = (m.lead << 1) | (m.threeOrMore << 2) | (m.fourOrMore << 3) | carry.due;
  const std::uint64_t mismatch = due ^ m.continuation;
  // A missing continuation byte can be a line feed, after which the continuation bytes due
  // stand in the next line and look in place: that line is measured exactly too.
  BlockUnits units{~m.continuation | (m.fourOrMore << 1) | carry.counted,
                   mismatch | (mismatch << 1) | carry.broken | m.never};
  carry.due = (m.lead >> 63) | (m.threeOrMore >> 62) | (m.fourOrMore >> 61);
  carry.broken = mismatch >> 63;
  carry.counted = m.fourOrMore >> 63;
  if (longer) {
    units.broken |= narrowSecondBytes(m, carry);
  } else {
    carry.narrow = 0;
  }
  return units;
}

// Lines of `length` units, in the stream of counted positions: a line feed whose line feed
// before lies length + 1 positions back, with none between. The window holds the 64 positions
// before the block's, the latest at the top.
class LengthWindow {
 public:
  explicit LengthWindow(unsigned length) : length_(length) {
    // The shifts that spread a line feed over the `length` positions after it, by doubling.
    for (unsigned covered = 1; covered < length;) {
      const unsigned step = covered * 2 <= length ? covered : length - covered;
      steps_[stepCount_++] = step;
      covered += step;
    }
  }

  // The line feeds of the block that end a line of `length` units, among its `taken` counted
  // positions (`gathered`: bit j for the j-th of them); moves the window past the block.
  // (No branch on what the bytes are here: blocks of ASCII and of other text alternate too
  // irregularly to be predicted.)
  std::uint64_t fitting(std::uint64_t gathered, unsigned taken) {
    std::uint64_t between = gathered << 1;  // bit j: a line feed among the positions j - length .. j - 1
    for (unsigned k = 0; k < stepCount_; ++k) between |= between << steps_[k];
    // A line feed among the last `length` positions before the block reaches the block's
    // positions up to `length` - 1 after it.
    const std::uint64_t latest = history_ >> (64 - length_);
    between |= (~0ull >> __builtin_clzll(latest | 1)) & (0 - static_cast<std::uint64_t>(latest != 0));
    const std::uint64_t previous = ((gathered << length_) << 1) | (history_ >> (63 - length_));
    history_ = static_cast<std::uint64_t>(((static_cast<unsigned __int128>(gathered) << 64) | history_) >> taken);
    return gathered & previous & ~between;
  }

  // Where the words that end at `fitting` start: just after the line feed `length` + 1 counted
  // positions before each end. Bit b says a word starts at byte b, bit 0 standing for the line
  // feed before the block (only the block's first line feed can end such a word).
  std::uint64_t starts(std::uint64_t fitting, std::uint64_t counted) const {
    const std::uint64_t within = _pdep_u64(fitting >> length_ >> 1, counted) << 1;
    return within | ((fitting & ((2ull << length_) - 1)) != 0);
  }

 private:
  unsigned length_;
  unsigned steps_[8];
  unsigned stepCount_ = 0;
  std::uint64_t history_ = 1ull << 63;  // a line feed just before the first block
};

// The list's cells that a block's words are written into straight: `room_` of them usable
// from `out_` on, `unsettled_` filled but not counted in the list yet. A block gives at most
// 32 words, which a block writing them in eights may round up.
class DirectCells {
 public:
  explicit DirectCells(WordSink& words) : words_(words) { reopen(); }
  bool open() const { return room_ >= kRoomPerBlock; }
  template <typename Block>
  void write(std::size_t at, std::size_t outside, std::uint64_t starts, std::uint64_t ends, std::size_t found) {
    Block::writeWords(out_, at, outside, starts, ends, found);
    out_ += found;
    room_ -= found;
    unsettled_ += found;
  }
  // Counts the words written in the list, before anything else is appended to it.
  void settle() {
    words_.added(unsettled_);
    unsettled_ = 0;
  }
  // After appends: the room after the list's last word.
  void reopen() {
    room_ = words_.makeRoom(tuning::kListRoomAsked) ? words_.room() : 0;
    out_ = words_.cellsEnd();
  }

 private:
  static constexpr std::size_t kRoomPerBlock = 48;
  WordSink& words_;
  std::uint64_t* out_ = nullptr;
  std::size_t room_ = 0;
  std::size_t unsettled_ = 0;
};

// The scan of a range's whole blocks, for lengths 1 to 63. `Block` reads 64 bytes: Block(p),
// feeds(), high(), shortForms(masks, high) (continuation, lead, threeOrMore, and the C0 and C1
// in never) and longerForms(masks, high) (the rest); its writeWords writes a block's words
// into the list's cells, at once when kWritesAtOnce.
//
// (The scan lives on the stack of the kernel and its steps are inlined, so that its state
// stays in registers: the cells written are 64-bit numbers, which the compiler must assume
// could be any other 64-bit number in memory that it can reach.)
template <typename Block>
class UnitScan {
 public:
  UnitScan(const SelectionRange& range, WordSink& words)
      : range_(range), words_(words), window_(static_cast<unsigned>(range.n)), cells_(words),
        at_(range.begin), lastFeed_(range.begin - 1) {}

  // The way of scanning is chosen afresh every kStretch bytes from how many blocks gave
  // words in the stretch before. Where most blocks give words (short words in a long list)
  // the branch between blocks with words and without is mispredicted too often, and writing
  // nothing eight at a time costs less. False at the first word that found no room.
  __attribute__((always_inline)) bool scanBlocks() {
    constexpr std::size_t kStretch = tuning::kScanStretch;
    bool dense = false;
    while (at_ + 64 <= range_.end) {
      const std::size_t stop = range_.end - at_ > kStretch ? at_ + kStretch : range_.end;
      std::size_t blocksWithWords = 0;
      if (!(dense ? scanStretch<true>(stop, blocksWithWords) : scanStretch<false>(stop, blocksWithWords))) return false;
      dense = Block::kWritesAtOnce && blocksWithWords > kStretch / 64 / 8;
    }
    cells_.settle();
    return true;
  }
  // Where the lines that run past the last whole block start.
  std::size_t rest() const { return lastFeed_ + 1; }

 private:
  template <bool kEveryBlock>
  __attribute__((always_inline)) bool scanStretch(std::size_t stop, std::size_t& blocksWithWords) {
    for (; at_ + 64 <= stop; at_ += 64) {
      // The processor's own prefetching falls behind a scan this quick when both threads run.
      __builtin_prefetch(range_.data + at_ + tuning::kScanPrefetchAhead);
      const Block block(range_.data + at_);
      const std::uint64_t feeds = block.feeds();
      const std::uint64_t high = block.high();
      BlockUnits units{~0ull, 0};
      if (high | carry_.due | carry_.broken) {
        units = measureSequences(block, high, carry_);
      } else {
        carry_ = {};
      }
      // The lines that hold an ill-formed byte end at the first line feed at or after it.
      const std::uint64_t brokenEnds =
          (units.broken | pendingBroken_) ? endsOfMarkedLines(units.broken, feeds, pendingBroken_) : 0;
      const std::uint64_t fitting = window_.fitting(_pext_u64(feeds, units.counted),
                                                    static_cast<unsigned>(__builtin_popcountll(units.counted)));
      const std::uint64_t matches = _pdep_u64(fitting, units.counted) & ~brokenEnds;
      blocksWithWords += matches != 0;
      if ((kEveryBlock || (matches | brokenEnds)) && !take(feeds, units.counted, fitting, matches, brokenEnds)) {
        return false;
      }
      if (feeds) lastFeed_ = at_ + highestIndex(feeds);
    }
    return true;
  }

  // The words found by their length alone go straight into the list's cells; a block with a
  // broken line, or a list that needs more room, takes the way of appends, in file order.
  __attribute__((always_inline)) bool take(std::uint64_t feeds, std::uint64_t counted, std::uint64_t fitting,
                                           std::uint64_t matches, std::uint64_t brokenEnds) {
    if ((brokenEnds == 0) & cells_.open()) {
      const std::size_t found = static_cast<std::size_t>(__builtin_popcountll(matches));
      cells_.write<Block>(at_, lastFeed_ + 1, window_.starts(fitting, counted), matches, found);
      return true;
    }
    if (!(matches | brokenEnds)) return true;
    cells_.settle();
    if (!appendInOrder(range_, words_, at_, feeds, matches, brokenEnds, lastFeed_)) return false;
    cells_.reopen();
    return true;
  }

  const SelectionRange& range_;
  WordSink& words_;
  LengthWindow window_;
  DirectCells cells_;
  Utf8Carry carry_;
  std::size_t at_;
  std::size_t lastFeed_;
  bool pendingBroken_ = false;  // the line running into this block holds something ill-formed
};

template <typename Block>
bool selectByUnits(const SelectionRange& range, WordSink& words) {
  // Other lengths are found line by line (no line of 0 units is measured by its units; one of
  // 64 or more reaches beyond the 64 positions of history).
  if (range.n < 1 || range.n > 63) return selectSse2(range, words);
  UnitScan<Block> scan(range, words);
  // The lines that run past the last whole block, one by one.
  return scan.scanBlocks() && selectPlain({range.data, scan.rest(), range.end, range.endsData, range.n}, words);
}

}  // namespace
