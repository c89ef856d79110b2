// The POSIX rendering of the Windows calls nletter makes. Each call behaves as its Windows
// counterpart does for this program and leaves a Windows system error code as the last error.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/parallel_read_posix.h"
#include "base/wildcard_match.h"
#include "base/windows_argv.h"
#include "base/utf8.h"  // the codec has no dependencies; file names on Linux are UTF-8

extern char** environ;

namespace platform {
namespace {

thread_local std::uint32_t lastErrorValue = 0;

// Maps errno to the Windows code the same failure gives there. `missingIsFolder` says whether
// a missing entry means a missing folder on the way (the name itself was to be created).
std::uint32_t systemCodeFromErrno(int error, bool missingIsFolder = false) {
  switch (error) {
    case ENOENT: return missingIsFolder ? kErrorPathNotFound : kErrorFileNotFound;
    case ENOTDIR: return kErrorPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR: return kErrorAccessDenied;
    case EROFS: return kErrorWriteProtect;
    case EMFILE:
    case ENFILE: return kErrorTooManyOpenFiles;
    case ENOMEM: return kErrorNotEnoughMemory;
    case EINVAL: return kErrorInvalidParameter;
    case ENOSPC:
    case EDQUOT: return kErrorDiskFull;
    case EWOULDBLOCK:  // also EAGAIN: a full pipe
    case EBUSY:
    case ETXTBSY: return kErrorSharingViolation;
    case EIO: return kErrorGenFailure;
    case ENAMETOOLONG: return kErrorFilenameTooLong;
    case ENOEXEC: return kErrorBadExeFormat;
    case EBADF: return kErrorInvalidHandle;
    default: return kErrorInvalidFunction;  // anything else: a code that translates to 75
  }
}

void failWith(std::uint32_t code) { lastErrorValue = code; }
void failWithErrno(int error, bool missingIsFolder = false) {
  lastErrorValue = systemCodeFromErrno(error, missingIsFolder);
}

std::string toUtf8(const char16_t* units, std::size_t count) {
  std::string bytes(utf8::encodedLength(units, count), '\0');
  utf8::encode(units, count, reinterpret_cast<std::uint8_t*>(bytes.data()));
  return bytes;
}

std::string toUtf8(const char16_t* zeroTerminated) {
  std::size_t count = 0;
  while (zeroTerminated[count] != 0) ++count;
  return toUtf8(zeroTerminated, count);
}

std::u16string toUtf16(const std::string& bytes) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  std::u16string units(utf8::decodedLength(data, bytes.size()), u'\0');
  utf8::decode(data, bytes.size(), units.data());
  return units;
}

// Process and thread handles must never be taken for descriptors: they live below -1.
constexpr SystemHandle kThreadHandle = -2;
constexpr SystemHandle kFirstProcessHandle = -16;
SystemHandle processHandle(pid_t pid) { return kFirstProcessHandle - pid; }
pid_t pidOfHandle(SystemHandle handle) { return static_cast<pid_t>(kFirstProcessHandle - handle); }
bool isProcessHandle(SystemHandle handle) { return handle <= kFirstProcessHandle; }

struct Search {
  DIR* directory = nullptr;
  std::string folder;         // with its trailing separator, or empty for the current folder
  std::u16string namePattern;
};

// Reports the attributes the Windows search would: a name beginning with a dot is hidden,
// anything that is neither a regular file nor a folder is a system entry, a file without any
// write permission is read-only.
std::uint32_t attributesOf(const std::string& path, const char* name) {
  std::uint32_t attributes = 0;
  if (name[0] == '.') attributes |= kAttributeHidden;
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return attributes | kAttributeSystem;
  if (S_ISDIR(info.st_mode)) {
    attributes |= kAttributeDirectory;
  } else if (!S_ISREG(info.st_mode)) {
    attributes |= kAttributeSystem;
  }
  if ((info.st_mode & 0222) == 0) attributes |= kAttributeReadOnly;
  return attributes;
}

bool nextMatch(Search& search, FoundEntry* entry) {
  while (dirent* found = readdir(search.directory)) {
    const std::u16string name = toUtf16(found->d_name);
    if (name.size() >= sizeof(entry->name) / sizeof(entry->name[0])) continue;
    if (!wildcardMatch(search.namePattern, name)) continue;
    entry->attributes = attributesOf(search.folder + found->d_name, found->d_name);
    std::memcpy(entry->name, name.c_str(), (name.size() + 1) * sizeof(char16_t));
    return true;
  }
  return false;
}

// A handle opened without write access refuses writes with access denied, as on Windows.
bool refusesWrites(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0 && (flags & O_ACCMODE) == O_RDONLY) {
    failWith(kErrorAccessDenied);
    return true;
  }
  return false;
}

bool isRunnableFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool equalIgnoringAsciiCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

// Finds a program the way the Windows search does for a bare name: along the PATH, and
// without regard to case, because Windows file names ignore it (an editor installed as
// "scite" answers to "SciTE"). An exact name anywhere on the PATH wins over a name that
// differs only in case.
std::string findProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) return isRunnableFile(name) ? name : std::string();
  const char* path = std::getenv("PATH");
  std::vector<std::string> folders;
  std::string rest = path ? path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= rest.size()) {
    const std::size_t colon = rest.find(':', start);
    std::string folder = rest.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    folders.push_back(folder.empty() ? "." : folder);
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  for (const std::string& folder : folders) {
    const std::string candidate = folder + "/" + name;
    if (isRunnableFile(candidate)) return candidate;
  }
  for (const std::string& folder : folders) {
    DIR* directory = opendir(folder.c_str());
    if (!directory) continue;
    std::string match;
    while (dirent* entry = readdir(directory)) {
      if (equalIgnoringAsciiCase(entry->d_name, name) && isRunnableFile(folder + "/" + entry->d_name)) {
        match = folder + "/" + entry->d_name;
        break;
      }
    }
    closedir(directory);
    if (!match.empty()) return match;
  }
  return {};
}

std::map<pid_t, std::uint32_t>& reapedExitCodes() {
  static std::map<pid_t, std::uint32_t> codes;
  return codes;
}

std::uint32_t exitCodeFromStatus(int status) {
  if (WIFEXITED(status)) return static_cast<std::uint32_t>(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return 128u + static_cast<std::uint32_t>(WTERMSIG(status));
  return 0;
}

class PosixSystem final : public SystemInterface {
 public:
  std::uint32_t lastError() override { return lastErrorValue; }
  void setLastError(std::uint32_t code) override { lastErrorValue = code; }
  // There are no critical-error boxes to suppress on POSIX: the mode is only remembered.
  std::uint32_t setErrorMode(std::uint32_t mode) override {
    const std::uint32_t previous = errorMode_;
    errorMode_ = mode;
    return previous;
  }

  SystemHandle createFile(const char16_t* name, std::uint32_t access,
                          std::uint32_t shareMode) override try {
    const std::string path = toUtf8(name);
    const bool wantsWrite = (access & kGenericWrite) != 0;
    const bool wantsRead = (access & kGenericRead) != 0;
    struct stat before;
    const bool existed = stat(path.c_str(), &before) == 0;
    // A file without any write permission is read-only for everybody, root included, as a
    // file with the read-only attribute is on Windows.
    if (existed && wantsWrite && S_ISREG(before.st_mode) && (before.st_mode & 0222) == 0) {
      failWith(kErrorAccessDenied);
      return kInvalidHandle;
    }
    int flags = O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;  // a FIFO must not block the open
    flags |= wantsWrite ? (wantsRead ? O_RDWR : O_WRONLY) : O_RDONLY;
    const int fd = open(path.c_str(), flags, 0666);
    if (fd < 0) {
      failWithErrno(errno, /*missingIsFolder=*/true);
      return kInvalidHandle;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
      close(fd);
      failWith(kErrorAccessDenied);  // Windows refuses to open a folder as a file
      return kInvalidHandle;
    }
    // A regular file reads and writes as usual; a FIFO or device stays non-blocking, so that
    // nothing ever waits on a pipe that nobody serves.
    if (S_ISREG(info.st_mode)) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // No sharing: an exclusive lock that every other open of ours, in any process, asks for
    // too. A lock held elsewhere is a sharing violation.
    if (flock(fd, (shareMode == 0 ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
      const int error = errno;
      close(fd);
      failWithErrno(error == EWOULDBLOCK ? EWOULDBLOCK : error);
      return kInvalidHandle;
    }
    if (existed) failWith(kErrorAlreadyExists);
    return fd;
  } catch (const std::bad_alloc&) {
    failWith(kErrorNotEnoughMemory);
    return kInvalidHandle;
  }

  FileKind fileType(SystemHandle file) override {
    struct stat info;
    if (fstat(static_cast<int>(file), &info) != 0) {
      failWithErrno(errno);
      return FileKind::other;
    }
    return S_ISREG(info.st_mode) ? FileKind::disk : FileKind::other;
  }

  bool seekToStart(SystemHandle file) override {
    if (lseek(static_cast<int>(file), 0, SEEK_SET) < 0) {
      if (errno == ESPIPE) return true;  // a pipe has no position to move
      failWithErrno(errno);
      return false;
    }
    return true;
  }

  std::uint64_t fileSize(SystemHandle file) override {
    struct stat info;
    if (fstat(static_cast<int>(file), &info) != 0) {
      failWithErrno(errno);
      return 0;
    }
    return static_cast<std::uint64_t>(info.st_size);
  }

  bool readFile(SystemHandle file, void* buffer, std::size_t count, std::size_t* done) override {
    if (count >= kReadInHalvesFrom) {
      const int error = readInHalves(static_cast<int>(file), buffer, count, done);
      if (error > 0) failWithErrno(error);
      if (error >= 0) return error == 0;
    }
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    std::size_t moved = 0;
    while (moved < count) {
      const ssize_t n = read(static_cast<int>(file), bytes + moved, count - moved);
      if (n < 0) {
        if (errno == EINTR) continue;
        *done = moved;
        failWithErrno(errno);
        return false;
      }
      if (n == 0) break;
      moved += static_cast<std::size_t>(n);
    }
    *done = moved;
    return true;
  }

  bool writeFile(SystemHandle file, const void* data, std::size_t count, std::size_t* done) override {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::size_t moved = 0;
    *done = 0;
    if (refusesWrites(static_cast<int>(file))) return false;
    while (moved < count) {
      const ssize_t n = write(static_cast<int>(file), bytes + moved, count - moved);
      if (n < 0) {
        if (errno == EINTR) continue;
        *done = moved;
        failWithErrno(errno);
        return false;
      }
      moved += static_cast<std::size_t>(n);
    }
    *done = moved;
    return true;
  }

  bool truncateFile(SystemHandle file) override {
    const int fd = static_cast<int>(file);
    if (refusesWrites(fd)) return false;
    const off_t position = lseek(fd, 0, SEEK_CUR);
    if (position < 0 || ftruncate(fd, position) != 0) {
      failWithErrno(errno);
      return false;
    }
    return true;
  }

  bool closeHandle(SystemHandle handle) override {
    if (handle == kThreadHandle || isProcessHandle(handle)) {
      if (isProcessHandle(handle)) reapedExitCodes().erase(pidOfHandle(handle));
      return true;
    }
    if (handle < 0 || close(static_cast<int>(handle)) != 0) {
      failWith(handle < 0 ? kErrorInvalidHandle : systemCodeFromErrno(errno));
      return false;
    }
    return true;
  }

  SystemHandle findFirstFile(const char16_t* pattern, FoundEntry* entry) override try {
    std::u16string whole(pattern);
    const std::size_t cut = whole.rfind(kPathSeparator);
    auto* search = new Search;
    search->folder = cut == std::u16string::npos ? std::string() : toUtf8(whole.data(), cut + 1);
    search->namePattern = cut == std::u16string::npos ? whole : whole.substr(cut + 1);
    search->directory = opendir(search->folder.empty() ? "." : search->folder.c_str());
    if (!search->directory) {
      failWithErrno(errno, /*missingIsFolder=*/true);
      delete search;
      return kInvalidHandle;
    }
    if (!nextMatch(*search, entry)) {
      closedir(search->directory);
      delete search;
      failWith(kErrorFileNotFound);
      return kInvalidHandle;
    }
    return reinterpret_cast<SystemHandle>(search);
  } catch (const std::bad_alloc&) {
    failWith(kErrorNotEnoughMemory);
    return kInvalidHandle;
  }

  bool findNextFile(SystemHandle handle, FoundEntry* entry) override {
    auto* search = reinterpret_cast<Search*>(handle);
    if (nextMatch(*search, entry)) return true;
    failWith(18);  // ERROR_NO_MORE_FILES
    return false;
  }

  bool findClose(SystemHandle handle) override {
    auto* search = reinterpret_cast<Search*>(handle);
    closedir(search->directory);
    delete search;
    return true;
  }

  bool deleteFile(const char16_t* name) override {
    const std::string path = toUtf8(name);
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) {
      failWithErrno(errno);
      return false;
    }
    // Windows refuses to delete a read-only file or a folder...
    if (S_ISDIR(info.st_mode) || (S_ISREG(info.st_mode) && (info.st_mode & 0222) == 0)) {
      failWith(kErrorAccessDenied);
      return false;
    }
    // ...and a file that another program holds open without sharing.
    if (S_ISREG(info.st_mode)) {
      const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
      if (fd >= 0) {
        const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        close(fd);
        if (held) {
          failWith(kErrorSharingViolation);
          return false;
        }
      }
    }
    if (unlink(path.c_str()) != 0) {
      failWithErrno(errno);
      return false;
    }
    return true;
  }

  bool createProcess(char16_t* commandLine, std::uint16_t /*show: no meaning here*/,
                     bool /*inheritHandles: our descriptors are all close-on-exec*/,
                     StartedProcess* started) override try {
    const std::vector<std::u16string> words = splitWindowsCommandLine(commandLine);
    if (words.empty() || words[0].empty()) {
      failWith(kErrorFileNotFound);
      return false;
    }
    std::vector<std::string> arguments;
    for (const std::u16string& word : words) arguments.push_back(toUtf8(word.data(), word.size()));
    const std::string program = findProgram(arguments[0]);
    if (program.empty()) {
      failWith(kErrorFileNotFound);
      return false;
    }
    if (access(program.c_str(), X_OK) != 0) {
      failWith(kErrorAccessDenied);
      return false;
    }
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid;
    const int error = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (error != 0) {
      failWithErrno(error);
      return false;
    }
    started->process = processHandle(pid);
    started->thread = kThreadHandle;
    started->processId = static_cast<std::uint32_t>(pid);
    return true;
  } catch (const std::bad_alloc&) {
    failWith(kErrorNotEnoughMemory);
    return false;
  }

  void waitForProcess(SystemHandle process) override {
    const pid_t pid = pidOfHandle(process);
    if (reapedExitCodes().count(pid)) return;
    int status = 0;
    pid_t result;
    do {
      result = waitpid(pid, &status, 0);
    } while (result < 0 && errno == EINTR);
    if (result == pid) reapedExitCodes()[pid] = exitCodeFromStatus(status);
  }

  bool exitCodeOfProcess(SystemHandle process, std::uint32_t* code) override {
    const pid_t pid = pidOfHandle(process);
    auto found = reapedExitCodes().find(pid);
    if (found == reapedExitCodes().end()) {
      int status = 0;
      const pid_t result = waitpid(pid, &status, WNOHANG);
      if (result == 0) {
        *code = 259;  // STILL_ACTIVE
        return true;
      }
      if (result != pid) {
        failWithErrno(errno);
        return false;
      }
      found = reapedExitCodes().emplace(pid, exitCodeFromStatus(status)).first;
    }
    *code = found->second;
    return true;
  }

 private:
  std::uint32_t errorMode_ = 0;
};

SystemInterface* fakeSystem = nullptr;

// Windows-1252: bytes 0x80 to 0x9F as Windows maps them, the five it leaves undefined to the
// C1 controls of the same value; every other byte is its own code point.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t widenByte(std::uint8_t byte) {
  return byte >= 0x80 && byte <= 0x9F ? kHighControls[byte - 0x80] : static_cast<char16_t>(byte);
}

std::uint8_t narrowUnit(char16_t unit) {
  if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return static_cast<std::uint8_t>(unit);
  for (int i = 0; i < 32; ++i) {
    if (kHighControls[i] == unit) return static_cast<std::uint8_t>(0x80 + i);
  }
  return '?';
}

}  // namespace

SystemInterface& realSystem() {
  static PosixSystem system;
  return system;
}

SystemInterface& currentSystem() { return fakeSystem ? *fakeSystem : realSystem(); }

void replaceSystemForTesting(SystemInterface* fake) { fakeSystem = fake; }

void exitProcess(std::uint32_t code) {
  std::fflush(nullptr);
  _exit(static_cast<int>(code & 0xFF));
}

void sleepMilliseconds(std::uint32_t milliseconds) {
  timespec delay{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
  while (nanosleep(&delay, &delay) != 0 && errno == EINTR) {
  }
}

std::size_t executablePath(char16_t* buffer, std::size_t capacity) {
  std::string path(256, '\0');
  while (true) {
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
    if (n < 0) return 0;
    if (static_cast<std::size_t>(n) < path.size()) {
      path.resize(static_cast<std::size_t>(n));
      break;
    }
    path.resize(path.size() * 2);
  }
  const std::u16string units = toUtf16(path);
  if (units.size() + 1 > capacity) return units.size() + 1;
  std::memcpy(buffer, units.c_str(), (units.size() + 1) * sizeof(char16_t));
  return units.size();
}

bool echoesTyping(std::FILE* stream) { return isatty(fileno(stream)) != 0; }

std::size_t ansiToWide(const std::uint8_t* bytes, std::size_t count, char16_t* out,
                       std::size_t capacity) {
  if (!out) return count;
  if (capacity < count) return 0;
  for (std::size_t i = 0; i < count; ++i) out[i] = widenByte(bytes[i]);
  return count;
}

std::size_t wideToAnsi(const char16_t* units, std::size_t count, std::uint8_t* out,
                       std::size_t capacity) {
  if (!out) return count;
  if (capacity < count) return 0;
  for (std::size_t i = 0; i < count; ++i) out[i] = narrowUnit(units[i]);
  return count;
}

}  // namespace platform
