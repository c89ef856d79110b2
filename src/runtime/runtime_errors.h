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
// number ends the process with exit code 255 and does not return.
void recordError(ErrorNumber number);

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
