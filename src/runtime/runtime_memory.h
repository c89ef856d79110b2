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

// Makes the allocation with the given ordinal (counting from 1 after this call) fail, and
// every later one too when `andAfter` is set. 0 switches the failures off.
void failAllocationForTesting(std::uint64_t ordinal, bool andAfter = false);
// The number of allocations since the last failAllocationForTesting call.
std::uint64_t allocationCountForTesting();
