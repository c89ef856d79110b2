// The floor of a whole run: what any program that takes a whole dictionary in must do at the
// least, read the file into fresh memory and pass over its bytes once, here to count its lines.
// It reads the way nletter does, so that the distance between the two is what nletter does
// beyond reading: room for one byte more than the size the system reports, in large pages where
// the system offers them, a large file read in as many parts at once as the program reads it
// in (one thread each), and reads until the file ends rather than trusting the size (a file
// that goes on beyond it, or a pipe, makes the room double). Linux only, like the rest of the
// benchmark.
//   read_floor FILE
// prints the number of line feeds in FILE, as `wc -l` does.
#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "base/tuning.h"

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr int kPopulateWrite = 23;   // MADV_POPULATE_WRITE, newer than some system headers
constexpr int kHugePageAdvice = 14;  // MADV_HUGEPAGE

bool hugePagesOffered() {
  std::FILE* setting = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "r");
  if (!setting) return false;
  char text[128] = {};
  const std::size_t length = std::fread(text, 1, sizeof(text) - 1, setting);
  std::fclose(setting);
  text[length] = '\0';
  return std::strstr(text, "[always]") != nullptr || std::strstr(text, "[madvise]") != nullptr;
}

// Fresh memory, taken as the program takes a block it fills at once.
std::uint8_t* freshMemory(std::size_t bytes) {
  void* block = nullptr;
  if (bytes < tuning::kLargePagesFrom) return static_cast<std::uint8_t*>(std::malloc(bytes));
  if (hugePagesOffered()) {
    if (posix_memalign(&block, kHugePage, bytes) != 0) return nullptr;
    madvise(block, bytes, kHugePageAdvice);
  } else {
    if (posix_memalign(&block, static_cast<std::size_t>(sysconf(_SC_PAGESIZE)), bytes) != 0) return nullptr;
    madvise(block, bytes, kPopulateWrite);
  }
  return static_cast<std::uint8_t*>(block);
}

// Reads by position until `count` bytes are in or the file ends; returns the bytes read, or
// -1 with errno set.
long long readAt(int file, std::uint8_t* buffer, std::size_t count, off_t offset) {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = pread(file, buffer + done, count - done, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<long long>(done);
}

// The processors the program would use: those this process may run on.
std::size_t processors() {
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0 && CPU_COUNT(&allowed) > 0) return CPU_COUNT(&allowed);
  return std::thread::hardware_concurrency();
}

// Reads from the file pointer on until `count` bytes are in or the file ends, a large piece in
// parts at once; leaves the pointer after the bytes read. Returns them, or -1.
long long readOn(int file, std::uint8_t* buffer, std::size_t count) {
  const off_t start = lseek(file, 0, SEEK_CUR);
  const std::size_t parts = count >= tuning::kReadInPartsFrom
                                ? tuning::partsThatPay(count, tuning::kReadPartBytes, processors())
                                : 1;
  if (start >= 0 && parts > 1) {
    // Every part but the first starts on a large page of its own, as the program's do.
    std::vector<std::size_t> from(parts + 1);
    for (std::size_t k = 1; k < parts; ++k) from[k] = (count / parts * k) & ~(kHugePage - 1);
    from[parts] = count;
    std::vector<long long> got(parts);
    std::vector<int> errors(parts);
    std::vector<std::thread> helpers;
    for (std::size_t k = 1; k < parts; ++k) {
      helpers.emplace_back([&, k] {
        got[k] = readAt(file, buffer + from[k], from[k + 1] - from[k], start + static_cast<off_t>(from[k]));
        errors[k] = errno;
      });
    }
    got[0] = readAt(file, buffer, from[1], start);
    errors[0] = errno;
    for (std::thread& helper : helpers) helper.join();
    long long moved = 0;
    for (std::size_t k = 0; k < parts; ++k) {
      if (got[k] < 0) {
        errno = errors[k];
        return -1;
      }
      moved += got[k];
      if (static_cast<std::size_t>(got[k]) < from[k + 1] - from[k]) break;
    }
    if (lseek(file, start + static_cast<off_t>(moved), SEEK_SET) < 0) return -1;
    return moved;
  }
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = read(file, buffer + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<long long>(done);
}

// The line feeds in one pass at memory speed: a loop over 64 byte counters that the compiler
// turns into the widest compares the processor has (one copy of it for each width, chosen
// when the program starts), the counters summed before they can overflow.
__attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
std::uint64_t countLineFeeds(const std::uint8_t* bytes, std::size_t count) {
  constexpr std::size_t kLanes = 64;
  constexpr std::size_t kMostSteps = 255;  // a byte counter holds 255
  std::uint64_t total = 0;
  std::size_t i = 0;
  while (count - i >= kLanes) {
    const std::size_t blocks = (count - i) / kLanes;
    const std::size_t steps = blocks < kMostSteps ? blocks : kMostSteps;
    std::uint8_t counters[kLanes] = {};
    for (std::size_t step = 0; step < steps; ++step, i += kLanes) {
      for (std::size_t lane = 0; lane < kLanes; ++lane) counters[lane] += bytes[i + lane] == '\n';
    }
    for (std::size_t lane = 0; lane < kLanes; ++lane) total += counters[lane];
  }
  for (; i < count; ++i) total += bytes[i] == '\n';
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: read_floor FILE\n");
    return 2;
  }
  const int file = open(argv[1], O_RDONLY | O_CLOEXEC);
  struct stat info;
  if (file < 0 || fstat(file, &info) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  const std::size_t reported = S_ISREG(info.st_mode) ? static_cast<std::size_t>(info.st_size) : 0;
  std::size_t room = reported == 0 ? std::size_t{1} << 20 : reported + 1;
  std::uint8_t* bytes = freshMemory(room);
  std::size_t filled = 0;
  while (bytes) {
    const long long done = readOn(file, bytes + filled, room - filled);
    if (done < 0) {
      std::perror(argv[1]);
      return 1;
    }
    filled += static_cast<std::size_t>(done);
    if (filled < room) break;  // the read met the end
    std::uint8_t* grown = freshMemory(room * 2);
    if (grown) std::memcpy(grown, bytes, filled);
    std::free(bytes);
    bytes = grown;
    room *= 2;
  }
  if (!bytes) {
    std::fprintf(stderr, "%s: out of memory\n", argv[1]);
    return 1;
  }
  std::printf("%llu\n", static_cast<unsigned long long>(countLineFeeds(bytes, filled)));
  std::free(bytes);
  close(file);
  return 0;
}
