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

// A file from this size on is read in parts at once, one for every kReadPartBytes, as many as
// there are processors. Into fresh memory, a 4 MiB file took 70 us in one read and 145 us in
// two parts; 8 MiB 273 us in one, 236 in two, 192 in four, 183 in eight (nletter_bench
// readInParts, 15 cores, one run).
inline constexpr std::size_t kReadInPartsFrom = std::size_t{8} << 20;
// 16 MiB took 709 us in one read, 496 in four parts, 467 in eight; 32 MiB 1793, 1019 in eight,
// 761 in fifteen; 128 MiB 6.5 ms in two, 3.0 in eight, 3.3 in fifteen (as above). A part is
// never smaller than the 2 MiB of a large page, which it fills alone.
inline constexpr std::size_t kReadPartBytes = std::size_t{2} << 20;

// On Windows, a file from this size on is read in parts at once (as above); until then in one
// read. Measured under Wine only (15 cores, the generated dictionary, 191 MB, stage_times, three
// runs each): one read 124 to 138 ms, two parts 251 to 320 ms, fifteen parts 133 to 170 ms,
// through a handle of each part's own or the file's one alike: Wine makes the reads of one
// process one at a time, and more slowly side by side. Measure on a real Windows before
// lowering it.
inline constexpr std::size_t kWindowsReadInPartsFrom = ~std::size_t{0};

// A dictionary is selected in parts at once, one for every this many bytes, as many as there
// are processors. n = 5, one part against two, four, eight and fifteen: 1 MiB 163, 241, 263,
// 403, 688 us; 2 MiB 372, 313, 343, 462, 722; 4 MiB 773, 519, 491, 543, 772; 8 MiB 1529,
// 1000, 768, 795, 959; 32 MiB 6.4, 3.9, 2.6, 2.0, 2.2 ms; 128 MiB 22.6, 16.6, 9.7, 5.2, 4.3
// (nletter_bench selectInParts, 15 cores, one run): each part's list and thread cost some
// 30 us, and 2 MiB a part is within a tenth of the best from 2 MiB on.
inline constexpr std::size_t kSelectPartBytes = std::size_t{2} << 20;

// A list is gathered into the output text in parts at once, one for every this many words,
// as many as there are processors. The shuffled five-letter words of the generated
// dictionary, one part against two, four, eight and fifteen: 16 Ki words 78, 73, 103, 157,
// 285 us; 32 Ki 174, 141, 153, 212, 284; 64 Ki 330, 249, 216, 235, 308; 256 Ki 1799, 1113,
// 731, 450, 491; 1 Mi 11.3, 6.0, 3.3, 1.7, 1.8 ms (nletter_bench gatherInParts, 15 cores).
inline constexpr std::size_t kGatherPartWords = std::size_t{1} << 14;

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
