// What start-up and shut-down do alike on every system, around the one run of the procedure.
#pragma once

#include <cstdint>

#include "runtime/runtime_record.h"

// Gives the process-wide state its start values: generator 0xFFFFFFFF, no open channel,
// number counter 0, the program's floating-point control word.
void setStartValues();

// Installs the main thread's record, runs the procedure once and takes the record out again.
// Returns the procedure's result, the exit code.
std::int32_t runWithRecord(RuntimeRecord* record);
