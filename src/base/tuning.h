// The sizes at which the program changes its way of doing a thing, in one place. None of them
// changes a result; each was chosen by a measurement, given beside it, on a 2-core AMD EPYC
// (Zen 4, AVX-512) with the dictionary in the page cache. Measure again before changing one:
// nletter_bench (bench/selection_bench.cpp) times both sides of the size-based ones.
#pragma once

#include <cstddef>

namespace tuning {

// --- Two threads ---------------------------------------------------------------------------

// A file from this size on is read in two halves at once. MEASURE_READ
inline constexpr std::size_t kReadInHalvesFrom = std::size_t{8} << 20;

// A dictionary from this size on is selected in two parts at once. MEASURE_SPLIT
inline constexpr std::size_t kSelectInTwoPartsFrom = std::size_t{4} << 20;

// A list from this many words on is gathered into the output text in two halves at once.
// MEASURE_GATHER
inline constexpr std::size_t kGatherInHalvesFrom = std::size_t{1} << 16;

// --- Memory ----------------------------------------------------------------------------------

// A block filled at once (the dictionary, the output text) takes the system's large pages from
// this size on. MEASURE_LARGE
inline constexpr std::size_t kLargePagesFrom = std::size_t{4} << 20;

// The list of a dictionary from this size on reserves room for every word it could hold in
// one go, and then grows where it lies. MEASURE_RESERVE
inline constexpr std::size_t kReserveListFrom = std::size_t{1} << 20;

// A reserved list commits at least this much at first, then doubles. MEASURE_COMMIT
inline constexpr std::size_t kListFirstCommit = std::size_t{16} << 10;

// The room, in words, a kernel asks of a list at a time to write records into directly.
// MEASURE_ROOM
inline constexpr std::size_t kListRoomAsked = std::size_t{1} << 12;

// --- Scans -----------------------------------------------------------------------------------

// How far ahead of its block the unit-counting scan fetches the dictionary, in bytes.
// MEASURE_SCAN_PREFETCH
inline constexpr std::size_t kScanPrefetchAhead = 1024;

// The unit-counting scan chooses between its ways for sparse and dense words afresh after each
// stretch of this many bytes. MEASURE_STRETCH
inline constexpr std::size_t kScanStretch = std::size_t{64} << 10;

// How many steps ahead the shuffle and the gathering fetch the records and words they will
// touch. MEASURE_AHEAD
inline constexpr std::size_t kShufflePrefetchAhead = 32;
inline constexpr std::size_t kGatherPrefetchAhead = 32;


}  // namespace tuning
