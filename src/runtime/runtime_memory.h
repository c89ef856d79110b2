// Every buffer of a text or a list comes from here, so that running out of memory is an
// ordinary, recordable failure rather than an exception, and so that tests can make the
// N-th allocation fail.
#pragma once

#include <cstddef>
#include <cstdint>

// nullptr when the memory cannot be obtained; records nothing. `writtenAtOnce` says that the
// caller fills the whole block right away (a text), so that a large one is best backed by
// the system in one go.
void* allocateMemory(std::size_t bytes, bool writtenAtOnce = false);
void releaseMemory(void* block);

// A block that may grow up to `bytes` where it lies, without copying: address space taken in
// one go, of which nothing is usable before commitMemory. nullptr when refused (counted as an
// allocation, so that tests can refuse it); records nothing.
void* reserveMemory(std::size_t bytes);
// Makes at least the first `bytes` of a reserved block usable and returns how many are
// (rounded up to the system's step, within the reservation of `reserved` bytes); 0 when the
// memory cannot be had. Safe on any thread: it makes no allocation that tests count.
std::size_t commitMemory(void* block, std::size_t bytes, std::size_t reserved);
void releaseReservedMemory(void* block, std::size_t reserved);

// Makes the allocation with the given ordinal (counting from 1 after this call) fail, and
// every later one too when `andAfter` is set. 0 switches the failures off.
void failAllocationForTesting(std::uint64_t ordinal, bool andAfter = false);
// The number of allocations since the last failAllocationForTesting call.
std::uint64_t allocationCountForTesting();
