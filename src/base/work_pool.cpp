#include "base/work_pool.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <thread>

#include "base/tuning.h"

#if defined(_WIN32)
#include <process.h>
#include <windows.h>
#else
#include <pthread.h>
#include <sched.h>
#endif

namespace {

// The room a thread of the pool has for its calls: the parts' work is plain loops over memory,
// and a small stack keeps the address space the threads take, for the rest of the run, from
// the memory the words and their text need under a limit.
constexpr std::size_t kThreadStackBytes = std::size_t{512} << 10;

struct Job {
  void (*work)(void*, std::size_t);
  void* context;
  std::size_t parts = 0;
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> ended{0};
  std::size_t helping = 0;  // threads of the pool inside takeParts, under the pool's lock
};

thread_local bool insidePart = false;

void takeParts(Job& job) {
  const bool wasInside = insidePart;
  insidePart = true;
  for (;;) {
    const std::size_t part = job.next.fetch_add(1, std::memory_order_relaxed);
    if (part >= job.parts) break;
    job.work(job.context, part);
    job.ended.fetch_add(1, std::memory_order_release);
  }
  insidePart = wasInside;
}

class Pool {
 public:
  void run(Job& job) {
    std::lock_guard<std::mutex> one(submitting_);  // one piece of work at a time
    {
      std::lock_guard<std::mutex> lock(mutex_);
      startThreads(job.parts - 1);
      job_ = &job;
      ++generation_;
    }
    // As many threads as there are parts beyond the caller's are woken; the others sleep on.
    for (std::size_t k = 1; k < job.parts && k <= threads_; ++k) wake_.notify_one();
    takeParts(job);
    std::unique_lock<std::mutex> lock(mutex_);
    // Every part has ended, and no thread still holds the job, which lives on the caller's stack.
    ended_.wait(lock, [&] { return job.ended.load(std::memory_order_acquire) == job.parts && job.helping == 0; });
    job_ = nullptr;
  }

  // The piece of work beside the caller's is taken by one thread of the pool, started for it
  // if there is none (even on one processor: the caller is about to sleep or wait). False
  // when no thread is there to take it, or another such piece is under way.
  bool postBeside(Job& job) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (beside_) return false;
    startThreads(1);
    if (threads_ == 0) return false;
    beside_ = &job;
    ++generation_;
    wake_.notify_one();
    return true;
  }

  bool postUnwaited(void (*work)(std::intptr_t), std::intptr_t value) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (unwaited_.next.load(std::memory_order_relaxed) < unwaited_.parts || unwaitedHelping_) return false;
    startThreads(1);
    if (threads_ == 0) return false;
    unwaitedWork_ = work;
    unwaitedValue_ = value;
    unwaited_.work = [](void* pool, std::size_t) {
      const Pool* self = static_cast<const Pool*>(pool);
      self->unwaitedWork_(self->unwaitedValue_);
    };
    unwaited_.context = this;
    unwaited_.ended.store(0, std::memory_order_relaxed);
    unwaited_.next.store(0, std::memory_order_relaxed);
    unwaited_.parts = 1;
    ++generation_;
    wake_.notify_one();
    return true;
  }

  void finishBeside(Job& job) {
    takeParts(job);  // what no thread has begun, the caller does
    std::unique_lock<std::mutex> lock(mutex_);
    ended_.wait(lock, [&] { return job.ended.load(std::memory_order_acquire) == job.parts && job.helping == 0; });
    beside_ = nullptr;
  }

  std::size_t threads() {
    std::lock_guard<std::mutex> lock(mutex_);
    return threads_;
  }

 private:
  static void serve(Pool* pool) {
    std::uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(pool->mutex_);
    for (;;) {
      pool->wake_.wait(lock, [&] { return pool->generation_ != seen; });
      seen = pool->generation_;
      // The piece beside the caller's first, which one thread alone can take, then the parts.
      // Each is read under the lock at its turn: a job seen before the lock was let go may
      // have ended since.
      if (pool->unwaited_.next.load(std::memory_order_relaxed) < pool->unwaited_.parts && !pool->unwaitedHelping_) {
        pool->unwaitedHelping_ = true;
        lock.unlock();
        takeParts(pool->unwaited_);
        lock.lock();
        pool->unwaitedHelping_ = false;
      }
      for (Job* Pool::*slot : {&Pool::beside_, &Pool::job_}) {
        Job* job = pool->*slot;
        if (!job || job->next.load(std::memory_order_relaxed) >= job->parts) continue;
        ++job->helping;
        lock.unlock();
        takeParts(*job);
        lock.lock();
        --job->helping;
        pool->ended_.notify_all();
      }
    }
  }

#if defined(_WIN32)
  static unsigned __stdcall entry(void* pool) {
    serve(static_cast<Pool*>(pool));
    return 0;
  }
  bool startThread() {
    const std::uintptr_t handle =
        _beginthreadex(nullptr, kThreadStackBytes, &entry, this, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (handle == 0) return false;
    CloseHandle(reinterpret_cast<HANDLE>(handle));
    return true;
  }
#else
  static void* entry(void* pool) {
    serve(static_cast<Pool*>(pool));
    return nullptr;
  }
  bool startThread() {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    pthread_attr_setstacksize(&attributes, kThreadStackBytes);  // refused: the system's size
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    const bool started = pthread_create(&thread, &attributes, &entry, this) == 0;
    pthread_attr_destroy(&attributes);
    return started;
  }
#endif

  // Starts threads until the pool holds `wanted` (kMostParts - 1 at most). One the system
  // refuses ends the starting for this piece of work: the threads there are take its parts.
  void startThreads(std::size_t wanted) {
    if (wanted > tuning::kMostParts - 1) wanted = tuning::kMostParts - 1;
    while (threads_ < wanted && startThread()) ++threads_;
  }

  std::mutex submitting_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable ended_;
  Job* job_ = nullptr;
  Job* beside_ = nullptr;
  Job unwaited_;  // parts 0 until the first such work: nothing to take
  bool unwaitedHelping_ = false;
  void (*unwaitedWork_)(std::intptr_t) = nullptr;
  std::intptr_t unwaitedValue_ = 0;
  std::uint64_t generation_ = 0;
  std::size_t threads_ = 0;
};

// The pool lives as long as the process: its threads wait in it until the process ends, and
// nothing must destroy it under them. Its room is taken with the program's, never allocated.
Pool& pool() {
  alignas(Pool) static unsigned char room[sizeof(Pool)];
  static Pool* const kept = new (room) Pool;
  return *kept;
}

std::size_t countFromEnvironment() {
  const char* text = std::getenv("NLETTER_PROCESSORS_FOR_TESTING");
  if (!text || !*text) return 0;
  std::size_t count = 0;
  for (const char* c = text; *c; ++c) {
    if (*c < '0' || *c > '9' || count > 1024) return 0;
    count = count * 10 + static_cast<std::size_t>(*c - '0');
  }
  return count <= 1024 ? count : 0;
}

}  // namespace

std::size_t processorCount() {
  static const std::size_t count = [] {
    const std::size_t forced = countFromEnvironment();
    if (forced) return forced;
    // The processors this process may run on, which a container or the user's choice can make
    // fewer than the machine's.
#if defined(_WIN32)
    DWORD_PTR process = 0, system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
      return static_cast<std::size_t>(__builtin_popcountll(static_cast<unsigned long long>(process)));
    }
#else
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0 && CPU_COUNT(&allowed) > 0) {
      return static_cast<std::size_t>(CPU_COUNT(&allowed));
    }
#endif
    const unsigned machine = std::thread::hardware_concurrency();
    return machine ? static_cast<std::size_t>(machine) : std::size_t{1};
  }();
  return count;
}

void runInParts(std::size_t parts, void (*work)(void*, std::size_t), void* context) {
  if (parts <= 1 || insidePart) {
    for (std::size_t part = 0; part < parts; ++part) work(context, part);
    return;
  }
  Job job;
  job.work = work;
  job.context = context;
  job.parts = parts;
  pool().run(job);
}

static_assert(sizeof(Job) <= 64 && alignof(Job) <= 16, "WorkBeside holds a Job in its own room");

WorkBeside::WorkBeside(void (*work)(void*), void* context) : work_(work), context_(context) {
  Job* job = new (job_) Job;
  job->work = [](void* self, std::size_t) {
    const WorkBeside* beside = static_cast<const WorkBeside*>(self);
    beside->work_(beside->context_);
  };
  job->context = this;
  job->parts = 1;
  posted_ = !insidePart && pool().postBeside(*job);
}

void WorkBeside::finish() {
  if (finished_) return;
  finished_ = true;
  Job& job = *std::launder(reinterpret_cast<Job*>(job_));
  if (posted_) {
    pool().finishBeside(job);
  } else {
    takeParts(job);
  }
  job.~Job();
}

void runUnwaited(void (*work)(std::intptr_t), std::intptr_t value) {
  if (insidePart || !pool().postUnwaited(work, value)) work(value);
}

std::size_t poolThreadsForTesting() { return pool().threads(); }
