#include "base/work_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

#if !defined(_WIN32)
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "base/tuning.h"

namespace {

// Each part's mark, counted: a part run twice, or left out, shows.
std::vector<int> marksOf(std::size_t parts) {
  std::vector<std::atomic<int>> marks(parts);
  runInParts(parts, [&](std::size_t part) { marks[part].fetch_add(1); });
  std::vector<int> out;
  for (const auto& mark : marks) out.push_back(mark.load());
  return out;
}

}  // namespace

TEST(RunInParts, RunsEveryPartOnce) {
  // Nothing, one part on the calling thread alone, a few, more than the processors and more
  // than the pool ever holds; again and again, so that a part of one piece of work never
  // runs in the next.
  for (int round = 0; round < 50; ++round) {
    for (const std::size_t parts : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{15},
                                    tuning::kMostParts, std::size_t{200}}) {
      EXPECT_EQ(marksOf(parts), std::vector<int>(parts, 1)) << parts << " parts, round " << round;
    }
  }
}

TEST(RunInParts, APartThatCutsItsOwnWorkIntoPartsDoesItAll) {
  std::vector<std::atomic<int>> marks(8 * 8);
  runInParts(8, [&](std::size_t outer) {
    runInParts(8, [&](std::size_t inner) { marks[outer * 8 + inner].fetch_add(1); });
  });
  for (std::size_t k = 0; k < marks.size(); ++k) EXPECT_EQ(marks[k].load(), 1) << k;
}

namespace {

// The pool is the process's own: how it starts shows only in a process of its own, whatever the
// other tests of this program did before it. Each finding is a bit of the exit code.
[[noreturn]] void poolStartedOnceAndOnlyAsFarAsNeeded() {
  int found = 0;
  if (poolThreadsForTesting() != 0) found |= 1;
  marksOf(1);
  if (poolThreadsForTesting() != 0) found |= 2;  // one part needs no thread
  marksOf(3);
  const std::size_t three = poolThreadsForTesting();
  if (three > 2) found |= 4;
  marksOf(3);
  if (poolThreadsForTesting() != three) found |= 8;  // the threads of the first work are kept
  marksOf(500);
  if (poolThreadsForTesting() > tuning::kMostParts - 1) found |= 16;
  std::_Exit(found);
}

}  // namespace

TEST(RunInParts, ThePoolIsStartedOnceAndOnlyAsFarAsNeeded) {
  // "threadsafe": the statement runs in a new run of this program, never in a copy of this one,
  // whose pool would count threads the copy does not have.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(poolStartedOnceAndOnlyAsFarAsNeeded(), testing::ExitedWithCode(0), "");
}

TEST(WorkBeside, IsDoneOnceWhetherOrNotAThreadTookIt) {
  // Finished at once (the caller may come before any thread), after the caller's own work,
  // by the destructor alone, and from inside a part, where it runs on that thread.
  for (int round = 0; round < 200; ++round) {
    std::atomic<int> done{0};
    auto work = [&] { done.fetch_add(1); };
    {
      WorkBeside beside(work);
      if (round % 3 == 0) beside.finish();
      if (round % 3 == 1) {
        volatile int spin = 0;
        for (int k = 0; k < 1000; ++k) spin = spin + k;
        beside.finish();
        beside.finish();  // a second finish does nothing more
      }
    }
    EXPECT_EQ(done.load(), 1) << "round " << round;
  }
  std::vector<std::atomic<int>> inParts(4);
  runInParts(4, [&](std::size_t part) {
    auto work = [&] { inParts[part].fetch_add(1); };
    WorkBeside beside(work);
  });
  for (const auto& mark : inParts) EXPECT_EQ(mark.load(), 1);
}

TEST(WorkBeside, WorkInPartsGoesOnWhileItIsUnderWay) {
  // The thread that took it is busy until it is let go; work in parts meanwhile is done by
  // the caller and the other threads, every part once.
  std::atomic<bool> release{false};
  std::atomic<int> done{0};
  auto work = [&] {
    while (!release.load()) {
    }
    done.fetch_add(1);
  };
  WorkBeside beside(work);
  for (int round = 0; round < 20; ++round) {
    EXPECT_EQ(marksOf(15), std::vector<int>(15, 1)) << "round " << round;
  }
  release.store(true);
  beside.finish();
  EXPECT_EQ(done.load(), 1);
}

namespace {

std::atomic<bool> unwaitedRelease{false};
std::atomic<int> unwaitedDone{0};
std::thread::id unwaitedThread;

// Whether the count of the work done reaches `count` within a minute: a count never reached is
// a failure, not a hang.
bool reaches(int count) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (unwaitedDone.load() != count) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::yield();
  }
  return true;
}

}  // namespace

TEST(RunUnwaited, IsDoneOnceOnAThreadOfThePoolOrElseOnTheCaller) {
  // The first is taken by a thread of the pool and held there; one more meanwhile finds the
  // slot taken and is done at once on the calling thread. Each is done once.
  runUnwaited(
      [](std::intptr_t value) {
        while (!unwaitedRelease.load()) {
        }
        unwaitedDone.fetch_add(static_cast<int>(value));
      },
      1);
  runUnwaited(
      [](std::intptr_t value) {
        unwaitedThread = std::this_thread::get_id();
        unwaitedDone.fetch_add(static_cast<int>(value));
      },
      10);
  EXPECT_EQ(unwaitedThread, std::this_thread::get_id());
  EXPECT_EQ(unwaitedDone.load(), 10);
  unwaitedRelease.store(true);
  ASSERT_TRUE(reaches(11));
  // The slot is free again once its work has ended.
  for (int round = 0; round < 100; ++round) {
    runUnwaited([](std::intptr_t value) { unwaitedDone.fetch_add(static_cast<int>(value)); }, 100);
  }
  EXPECT_TRUE(reaches(10011));
}

#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__)
namespace {

// In a child: whether every part runs once, and no thread of the pool started, in a process
// whose address space cannot take one mapping more.
[[noreturn]] void partsWithoutRoomForThreads() {
  static std::atomic<int> marks[16];
  rlimit limit{0, 0};
  getrlimit(RLIMIT_AS, &limit);
  limit.rlim_cur = 0;  // lowered below what the process holds: no new mapping fits
  if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);
  runInParts(16, [](std::size_t part) { marks[part].fetch_add(1); });
  bool once = true;
  for (const auto& mark : marks) once = once && mark.load() == 1;
  _exit(once && poolThreadsForTesting() == 0 ? 0 : 1);
}

}  // namespace

TEST(RunInParts, WithoutThreadsTheCallerDoesEveryPart) {
  // No thread of the pool can be given its stack: every part is done all the same, on the
  // calling thread. A copy of this process would have a pool that counts threads it does not
  // have: the child is a new run of the program.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(partsWithoutRoomForThreads(), testing::ExitedWithCode(0), "");
}
#endif
