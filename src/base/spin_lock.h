// The program's process-wide locks: a word taken by atomic exchange, waited for by spinning.
// The program has one thread, so they are never contended; they keep the services correct
// if a second thread ever calls them.
#pragma once

#include <atomic>

class SpinLock {
 public:
  void lock() {
    while (word_.exchange(1, std::memory_order_acquire) != 0) {
    }
  }
  void unlock() { word_.store(0, std::memory_order_release); }

 private:
  std::atomic<int> word_{0};
};
