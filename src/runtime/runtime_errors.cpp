/*
 * Turns failures into error numbers and records them per thread, both in the runtime record and in
 * the live watches, which are chained from the innermost outwards. Guard brackets one system call:
 * its constructor prepares the call, finishCall reads the outcome, and the destructor undoes the
 * rest and unlocks.
 */
#include "runtime/runtime_errors.h"

#include "base/spin_lock.h"
#include "runtime/runtime_errors_testing.h"
#include "runtime/runtime_record.h"

namespace {

// Translation of the system codes 0 to 39; 0 is never looked up.
constexpr ErrorNumber kSmallCodeTable[40] = {
    51,  75, 53, 76, 67, 70, 51, 241, 7,  241,  // 0-9
    241, 51, 51, 51, 7,  68, 75, 74,  53, 70,   // 10-19
    68,  71, 51, 72, 51, 72, 72, 72,  72, 72,   // 20-29
    72,  72, 70, 70, 72, 72, 70, 75,  62, 61,   // 30-39
};

SpinLock guardedCallLock;

// Only tests read these counts; a run never does.
thread_local unsigned recordedCounts[256];

// The innermost live watch of the thread.
thread_local FailureWatch* innermostWatch = nullptr;

}  // namespace

void recordError(ErrorNumber number, std::uint32_t systemCode) {
  // Must come before the watches are served: a failure numbered 0 counts as none, so a later one
  // would replace it.
  if (number == kNoError) number = kErrorUnspecified;
  runtimeRecord().errorState = number;
  ++recordedCounts[number];
  for (FailureWatch* watch = innermostWatch; watch; watch = watch->outer_) {
    if (!watch->first_) watch->first_ = {number, systemCode};
  }
  // System codes 7, 9 and 10 translate to 241, so recording their translation ends the process
  // here.
  if (number >= kFirstFatalError) platform::exitProcess(kFatalExitCode);
}

FailureWatch::FailureWatch() : outer_(innermostWatch) { innermostWatch = this; }

// Watches must end in the reverse order of their start, on the same thread, or the chain would
// point at a dead one.
FailureWatch::~FailureWatch() { innermostWatch = outer_; }

ErrorNumber currentErrorState() { return runtimeRecord().errorState; }

void clearErrorState() {
  runtimeRecord().errorState = kNoError;
  for (unsigned& count : recordedCounts) count = 0;
}

unsigned timesRecordedForTesting(ErrorNumber number) { return recordedCounts[number]; }

ErrorNumber translateSystemError(std::uint32_t code) {
  if (code < 40) return kSmallCodeTable[code];
  if (code == platform::kErrorInvalidParameter) return kErrorIllegalFunctionCall;
  if (code == platform::kErrorDiskFull) return kErrorDiskFull;
  return kErrorPathFileAccess;
}

namespace guarded_call_detail {

Guard::Guard() {
  guardedCallLock.lock();
  platform::saveFloatStateAndReset(savedFloat_);
  platform::SystemInterface& system = platform::currentSystem();
  previousMode_ = system.setErrorMode(platform::kQuietErrorMode);
  // A call that succeeds may leave this value untouched, and a stale one would then read as a
  // failure.
  system.setLastError(0);
}

std::uint32_t Guard::finishCall() {
  platform::restoreFloatState(savedFloat_);
  finished_ = true;
  return platform::currentSystem().lastError();
}

Guard::~Guard() {
  // Still unfinished here when the call left by an exception.
  if (!finished_) platform::restoreFloatState(savedFloat_);
  // Put back before the unlock, or the next guard could save the quiet mode as the one to restore.
  platform::currentSystem().setErrorMode(previousMode_);
  guardedCallLock.unlock();
}

}  // namespace guarded_call_detail
