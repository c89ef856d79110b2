// Two pieces of work at once: the two halves of a file being read, of a dictionary being
// selected, of a list being gathered.
#pragma once

#include <system_error>
#include <thread>
#include <utility>

// Runs `second` on a thread of its own while `first` runs on the calling thread, and returns
// when both have ended. Where no thread can be started, runs them one after the other. The
// second must neither allocate through runtime memory nor record an error: both belong to
// the calling thread.
template <typename First, typename Second>
void runSideBySide(First&& first, Second&& second) {
  std::thread helper;
  try {
    helper = std::thread([&second] { second(); });
  } catch (const std::system_error&) {
    first();
    second();
    return;
  }
  first();
  helper.join();
}

// Whether a second thread can run at the same time as this one.
inline bool twoThreadsPay() {
  static const bool pays = std::thread::hardware_concurrency() >= 2;
  return pays;
}
