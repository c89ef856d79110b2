// What tests may look at inside the error recording, beyond what the program itself uses.
#pragma once

#include "runtime/runtime_errors.h"

// How many times a number has been recorded since the last clearErrorState.
unsigned timesRecordedForTesting(ErrorNumber number);
