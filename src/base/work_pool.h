// The processors of the machine, put to one piece of work at a time: the read of the
// dictionary, the selection of its words, the gathering of the output text, each cut into
// parts that are done at once by the calling thread and a small pool of threads started when
// first needed and kept for the rest of the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

// The processors this run may use: those the system lets the process run on, 1 at least. For tests only, a count
// named by the environment variable NLETTER_PROCESSORS_FOR_TESTING (1 to 1024, nothing else)
// stands in for it, so that the whole program can be run as on one core, on two or on many;
// no result depends on it, only the speed. Asked once.
std::size_t processorCount();

// Runs work(part) for every part in [0, parts), on the calling thread and on up to parts - 1
// threads of the pool, and returns when every part has ended. The parts run in any order and
// at the same time: each must write only what is its own. A thread the system refuses to start
// leaves its parts to the others (the calling thread takes whatever is left), so that what is
// done never depends on how many threads did it. The work must neither allocate through
// runtime memory nor record an error: both belong to the calling thread. A call from inside a
// part runs its parts one after the other on that thread.
void runInParts(std::size_t parts, void (*work)(void* context, std::size_t part), void* context);

template <typename Work>
void runInParts(std::size_t parts, Work&& work) {
  using Held = std::remove_reference_t<Work>;
  runInParts(
      parts, [](void* context, std::size_t part) { (*static_cast<Held*>(context))(part); },
      const_cast<void*>(static_cast<const void*>(&work)));
}

// One piece of work done on a thread of the pool while the calling thread goes on with its
// own (one that sleeps or waits for the user), ended by finish(), or by the destructor, on the
// calling thread: whatever no thread of the pool has begun by then, the calling thread does
// itself, so that what is done never depends on whether a thread took it. One such piece at a
// time; while it is under way the calling thread may still run work in parts. The rules of a
// part hold for it: it writes only what is its own, neither allocates through runtime memory
// nor records an error.
class WorkBeside {
 public:
  template <typename Work>
  explicit WorkBeside(Work& work)
      : WorkBeside([](void* context) { (*static_cast<Work*>(context))(); }, static_cast<void*>(&work)) {}
  WorkBeside(void (*work)(void* context), void* context);
  ~WorkBeside() { finish(); }
  WorkBeside(const WorkBeside&) = delete;
  WorkBeside& operator=(const WorkBeside&) = delete;
  void finish();

 private:
  void (*work_)(void*);
  void* context_;
  alignas(16) unsigned char job_[64];
  bool posted_ = false;
  bool finished_ = false;
};

// Work handed to a thread of the pool that nobody waits for: the process may end while it is
// under way, and must lose nothing by that (the closing of a file whose last name is gone,
// which the system would do at the end anyway). Where no thread takes it (none can be started,
// or such work is still under way), it is done on the calling thread before this returns.
void runUnwaited(void (*work)(std::intptr_t value), std::intptr_t value);

// How many threads the pool holds now (tests: a pool started once does not grow past its
// need, and none is started for work in one part).
std::size_t poolThreadsForTesting();
