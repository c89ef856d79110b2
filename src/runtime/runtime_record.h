// The per-thread runtime record: the error state of the procedure running on the thread and
// the ANSI code-page selector. Start-up creates the main thread's record and installs it;
// a thread without an installed record (a test thread) uses a zero-filled one of its own.
#pragma once

#include <cstdint>

struct RuntimeRecord {
  std::uint8_t errorState;
  std::uint32_t ansiCodePageSelector;  // 0: the process's ANSI code page
};

RuntimeRecord& runtimeRecord();
// Installs (or, with nullptr, removes) the calling thread's record.
void installRuntimeRecord(RuntimeRecord* record);
