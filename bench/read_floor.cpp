// The floor of a whole run: what any program that takes a whole dictionary in must do at the
// least, read the file into fresh memory and pass over its bytes once, here to count its lines.
// It reads the way nletter does, so that the distance between the two is what nletter does
// beyond reading: room for one byte more than the size the system reports, in large pages where
// the system offers them, a large file read in two halves at once on two threads, and reads
// until the file ends rather than trusting the size (a file that goes on beyond it, or a pipe,
// makes the room double). Linux only, like the rest of the benchmark.
//   read_floor FILE
// prints the number of line feeds in FILE, as `wc -l` does.
#include <emmintrin.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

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

// Reads from the file pointer on until `count` bytes are in or the file ends, a large piece in
// two halves at once; leaves the pointer after the bytes read. Returns them, or -1.
long long readOn(int file, std::uint8_t* buffer, std::size_t count) {
  const off_t start = lseek(file, 0, SEEK_CUR);
  if (start >= 0 && count >= tuning::kReadInHalvesFrom) {
    // The second half starts on a large page of its own, as the program's does.
    const std::size_t half = (count / 2) & ~(kHugePage - 1);
    long long second = 0;
    int secondError = 0;
    std::thread helper([&] {
      second = readAt(file, buffer + half, count - half, start + static_cast<off_t>(half));
      secondError = errno;
    });
    const long long first = readAt(file, buffer, half, start);
    const int firstError = errno;
    helper.join();
    if (first < 0 || second < 0) {
      errno = first < 0 ? firstError : secondError;
      return -1;
    }
    const long long moved = static_cast<std::size_t>(first) < half ? first : first + second;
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

// The line feeds in one pass, 16 bytes a step: byte counters that are summed before they can
// overflow.
std::uint64_t countLineFeeds(const std::uint8_t* bytes, std::size_t count) {
  std::uint64_t total = 0;
  std::size_t i = 0;
  const __m128i feed = _mm_set1_epi8('\n');
  while (count - i >= 16) {
    __m128i counters = _mm_setzero_si128();
    for (int step = 0; step < 255 && count - i >= 16; ++step, i += 16) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
      counters = _mm_sub_epi8(counters, _mm_cmpeq_epi8(block, feed));
    }
    const __m128i sums = _mm_sad_epu8(counters, _mm_setzero_si128());
    total += static_cast<std::uint64_t>(_mm_cvtsi128_si64(sums)) +
             static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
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
