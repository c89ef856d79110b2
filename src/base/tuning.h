// The sizes at which the program changes its way of doing a thing, in one place. None of them
// changes a result. The figures beside them are from a 2-core AMD EPYC (AVX-512) with the
// dictionary in the page cache, on a machine shared with other work (the same case measured
// twice can differ by half). Measure again before changing one: nletter_bench
// (bench/selection_bench.cpp) times the work in one part and in more around the thresholds.
#pragma once

#include <cstddef>

namespace tuning {

// --- Parts on several threads ---------------------------------------------------------------

// The most parts a piece of work is cut into, whatever the number of processors: the pool of
// threads never grows beyond one fewer, and a machine with more processors leaves the rest to
// other work.
inline constexpr std::size_t kMostParts = 64;

// A file is read in parts at once, one for every this many bytes, as many as there are
// processors: a file of 8 MiB in two. Into fresh memory, one read against two halves took 1.0
// against 0.6 ms at 8 MiB, 2.2 against 1.8 at 16, 3.8 against 2.6 at 32 (nletter_bench
// readWholeOrInHalves, median of 5, 2 cores); below 8 MiB a second thread costs about what
// it saves.
inline constexpr std::size_t kReadPartBytes = std::size_t{4} << 20;

// A dictionary is selected in parts at once, one for every this many bytes, as many as there
// are processors: from 4 MiB in two. One part against two took 0.2 against 0.75 ms at 1 MiB,
// 1.7 against 1.9 and (another run) 2.8 against 1.6 ms at 4 MiB, 10.8 against 5.5 ms at
// 16 MiB and 46 against 25 ms at 128 MiB (nletter_bench selectInParts, n = 5, median of 5,
// 2 cores): 4 MiB is where the two cross.
inline constexpr std::size_t kSelectPartBytes = std::size_t{2} << 20;

// A list is gathered into the output text in parts at once, one for every this many words, as
// many as there are processors: from 64 Ki words in two. Not measured again (the round that
// set it kept no figure); what it weighs: waking a thread of the pool against the gathering of
// 32 Ki shuffled words.
inline constexpr std::size_t kGatherPartWords = std::size_t{1} << 15;

// How many parts a work of `size` (bytes or words) pays to be cut into, with `perPart` of it
// for each and at most one for each of the `processors`: 1 or more, kMostParts at most.
inline constexpr std::size_t partsThatPay(std::size_t size, std::size_t perPart, std::size_t processors) {
  const std::size_t most = processors < 1 ? 1 : processors > kMostParts ? kMostParts : processors;
  const std::size_t parts = size / perPart;
  return parts < 1 ? 1 : parts > most ? most : parts;
}

// --- Memory ----------------------------------------------------------------------------------

// A block filled at once (the dictionary, the output text) takes the system's large pages from
// this size on: two large pages, where the first touch of 1024 small pages (some 5 ms at about
// 5 microseconds each on these machines) costs more than clearing two large ones.
inline constexpr std::size_t kLargePagesFrom = std::size_t{4} << 20;

// The list of a dictionary from this size on reserves room for every word it could hold in
// one go, and then grows where it lies, never copied. Not measured again (the round that set
// it kept no figure); what it weighs: the copies of a list that doubles against the system
// calls of a reservation.
inline constexpr std::size_t kReserveListFrom = std::size_t{1} << 20;

// A reserved list commits at least this much at first, then doubles: four small pages, so that
// a short list asks the system once. Not measured again (the round that set it kept no figure).
inline constexpr std::size_t kListFirstCommit = std::size_t{16} << 10;

// The room, in words, a kernel asks of a list at a time to write records into directly: 32 KiB
// of records, at most one system call per 4096 words. Select, shuffle, gather and write
// together (stage_times, median of 7; real lists n = 5 and 8, generated n = 5 and 8): 4096
// words 31, 44, 58, 86 ms; 512 words 37, 50, 52, 79; 32768 words 34, 40, 52, 82. No
// difference beyond the machine's noise: kept.
inline constexpr std::size_t kListRoomAsked = std::size_t{1} << 12;

// --- Scans -----------------------------------------------------------------------------------

// How far ahead of its block the unit-counting scan fetches the dictionary, in bytes: sixteen
// blocks; a scan with both threads running outpaces the processor's own prefetching. Select,
// shuffle, gather and write together (as for kListRoomAsked): 1024 bytes 31 to 32, 51 to 56,
// 64 to 67, 94 ms (two runs); 256 bytes 35, 53, 73, 94; 4096 bytes 37, 48, 67, 88.
inline constexpr std::size_t kScanPrefetchAhead = 1024;

// The unit-counting scan chooses between its ways for sparse and dense words afresh after each
// stretch of this many bytes: 1024 blocks, long enough that the choice costs nothing, short
// enough to follow a dictionary's sections (the five languages of the real lists). Select,
// shuffle, gather and write together (as for kListRoomAsked): 64 KiB 32, 40, 54, 82 ms;
// 16 KiB 32, 44, 62, 89; 256 KiB 32, 44, 61, 82.
inline constexpr std::size_t kScanStretch = std::size_t{64} << 10;

// How many steps ahead the shuffle and the gathering fetch the records and words they will
// touch: enough fetches under way at once to cover a trip to memory. The shuffle alone
// (stage_times, median of 11; real lists n = 5 and 8, generated n = 5 and 8): 32 steps 0.4,
// 3.0, 5.6, 13.7 ms; 64 steps 0.3, 2.4, 4.2, 14.5; 128 steps 0.3, 1.8, 3.5, 13.4 and again
// 0.3, 2.0, 3.7, 12.0; 256 steps 0.3, 2.2, 4.3, 13.9; 512 steps 0.3, 2.0, 4.2, 15.3.
inline constexpr std::size_t kShufflePrefetchAhead = 128;
// The gathering alone, as for the shuffle: 32 steps 4.8, 9.9, 15.6, 26.9 ms and again 5.0, 12.0,
// 17.3, 32.8; 128 steps 5.0, 8.5, 12.9, 26.8 and again 5.0, 13.2, 18.6, 33.9. No difference
// beyond the machine's noise: kept.
inline constexpr std::size_t kGatherPrefetchAhead = 32;

}  // namespace tuning
