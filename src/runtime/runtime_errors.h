// Failures are values here, never exceptions: a failing operation records an ErrorNumber and
// returns its empty or zero result, and its caller goes on. Only numbers from 241 up stop the
// program, at once, with exit code 255.
#pragma once

#include <cstdint>
#include <utility>

#include "base/float_state.h"
#include "platform/platform.h"

using ErrorNumber = std::uint8_t;

inline constexpr ErrorNumber kNoError = 0;
inline constexpr ErrorNumber kFirstFatalError = 241;

// The exit code of a process that a fatal number ends.
inline constexpr std::uint32_t kFatalExitCode = 255;

// Well-known numbers.
inline constexpr ErrorNumber kErrorIllegalFunctionCall = 5;
inline constexpr ErrorNumber kErrorOutOfMemory = 7;
inline constexpr ErrorNumber kErrorUnspecified = 51;
inline constexpr ErrorNumber kErrorBadFileNumber = 52;
inline constexpr ErrorNumber kErrorFileNotFoundNumber = 53;
inline constexpr ErrorNumber kErrorBadFileMode = 54;
inline constexpr ErrorNumber kErrorFileAlreadyOpen = 55;
inline constexpr ErrorNumber kErrorDiskFull = 61;
inline constexpr ErrorNumber kErrorBadFileName = 64;
inline constexpr ErrorNumber kErrorPathFileAccess = 75;

// Records a failure as the error state of the running procedure. 0 is stored as 51. A fatal
// number ends the process with exit code 255 and does not return. `systemCode` is the Windows
// system error code the number was translated from, where there is one.
void recordError(ErrorNumber number, std::uint32_t systemCode = 0);

// One recorded failure: its number and the system code behind it (0 when the program found the
// failure itself: no memory, a name it refuses).
struct Failure {
  ErrorNumber number = kNoError;
  std::uint32_t systemCode = 0;
  explicit operator bool() const { return number != kNoError; }
};

// Keeps the first failure recorded on this thread while it lives, for a step whose failure the
// user is told about: the first failure is the cause, the later ones (a read on a channel that
// never opened) only its consequences. Watches may nest; each sees what is recorded inside it.
class FailureWatch {
 public:
  FailureWatch();
  ~FailureWatch();
  FailureWatch(const FailureWatch&) = delete;
  FailureWatch& operator=(const FailureWatch&) = delete;
  // The first failure recorded since the watch began; false when there was none.
  const Failure& first() const { return first_; }

 private:
  friend void recordError(ErrorNumber, std::uint32_t);
  Failure first_;
  FailureWatch* outer_;
};

// The error state of the running procedure; nothing in the program reads it, tests do.
ErrorNumber currentErrorState();
// Starts a procedure's error state at 0.
void clearErrorState();

// Translates a Windows system error code (not 0) into an ErrorNumber.
ErrorNumber translateSystemError(std::uint32_t code);

template <typename Result>
struct GuardedResult {
  Result result;       // the system function's own result, unchanged
  bool failed;         // the verdict of the last-error value
  std::uint32_t code;  // the last-error value
  ErrorNumber error;   // its translation, 0 on success
};

namespace guarded_call_detail {
// Takes the lock and prepares the call; finishCall restores the floating-point state and reads
// the last-error value; the destructor restores the error mode and releases the lock.
class Guard {
 public:
  Guard();
  ~Guard();
  std::uint32_t finishCall();
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;

 private:
  std::uint32_t previousMode_;
  bool finished_ = false;
  platform::FloatState savedFloat_;
};
}  // namespace guarded_call_detail

// Calls a system function with critical-error boxes suppressed, the last-error value cleared
// before it and judged after it, and the caller's floating-point state kept. The verdict rests
// on the last-error value alone; the function's result is handed back unchanged, and each
// caller decides which of the two it goes by. Guarded calls are serialised by one process-wide
// lock and must never nest.
template <typename Call>
auto guardedSystemCall(Call&& call) -> GuardedResult<decltype(call())> {
  guarded_call_detail::Guard guard;
  auto result = std::forward<Call>(call)();
  const std::uint32_t code = guard.finishCall();
  return {std::move(result), code != 0, code, code != 0 ? translateSystemError(code) : kNoError};
}
