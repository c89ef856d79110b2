// The POSIX rendering of the Windows calls nletter makes. Each call behaves as its Windows
// counterpart does for this program and leaves a Windows system error code as the last error.
// This file holds the file calls and the system they make up; the file search, the processes,
// the program search, the errno mapping and the code page have files of their own.
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/platform.h"
#include "platform/posix_internal.h"
#include "base/utf8_strings.h"  // names on Linux are bytes, mostly UTF-8
#include "platform/parallel_read_posix.h"
#include "base/tuning.h"
#include "base/work_pool.h"

namespace platform {
namespace {

using posix::failWith;
using posix::failWithErrno;

// Whether the folder a path names its file in exists: a missing name in it is a missing file,
// not a missing folder.
bool folderOfExists(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  struct stat info;
  return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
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

// Whether a failed flock says the file system has no such locks to give, rather than that
// another process holds one: NFS carries flock by byte-range locks, and refuses an exclusive
// one on a file opened only for reading (EBADF); a server without a lock manager says ENOLCK;
// some file systems have no flock at all. The file is then used without that lock, as Windows
// uses a file on a file system without share modes.
bool lockUnavailable(int error) {
  return error == EBADF || error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS;
}

// Why Windows would refuse to remove or replace the entry that lstat described: a folder, a
// read-only file, or a file another program holds open without sharing; 0 when it would not.
// An open that shares (a run's list, still open for a moment after it took its name) holds a
// shared lock and refuses nothing, nor does another run's check at the same moment: only an
// open without sharing, an exclusive lock, does. Asked whether a file is unused at all, any
// open of ours refuses, and so does a file system that cannot give the check its exclusive lock
// (NFS without the file open for writing, a server without a lock manager): a file that cannot
// be shown unused is kept, as it may be another run's draft.
// The check's own open, with its lock, is left in `kept` when one is given, for the caller to
// close once the file is gone: a run that makes the file meanwhile (a draft, just created and
// not yet locked) then finds it locked and takes another name, rather than losing it after it
// was found unused.
std::uint32_t refusalToRemove(const std::string& path, const struct stat& info, bool unusedOnly = false,
                              int* kept = nullptr) {
  if (S_ISDIR(info.st_mode) || (S_ISREG(info.st_mode) && (info.st_mode & 0222) == 0)) return kErrorAccessDenied;
  if (S_ISREG(info.st_mode)) {
    constexpr int kFlags = O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW;
    // The exclusive lock is asked on a file open for writing, where NFS can give it.
    int fd = unusedOnly ? open(path.c_str(), O_RDWR | kFlags) : -1;
    if (fd < 0) fd = open(path.c_str(), O_RDONLY | kFlags);
    if (fd >= 0) {
      const bool locked = flock(fd, (unusedOnly ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0;
      const bool held = !locked && (errno == EWOULDBLOCK || (unusedOnly && lockUnavailable(errno)));
      if (held || !kept) {
        close(fd);
      } else {
        *kept = fd;
      }
      if (held) return kErrorSharingViolation;
    }
  }
  return 0;
}

class PosixSystem final : public SystemInterface {
 public:
  std::uint32_t lastError() override { return posix::lastError(); }
  void setLastError(std::uint32_t code) override { posix::setLastError(code); }
  // There are no critical-error boxes to suppress on POSIX: the mode is only remembered.
  std::uint32_t setErrorMode(std::uint32_t mode) override {
    const std::uint32_t previous = errorMode_;
    errorMode_ = mode;
    return previous;
  }

  SystemHandle createFile(const char16_t* name, std::uint32_t access, std::uint32_t shareMode,
                          FileCreation creation) override try {
    const std::string path = utf8::encodeSystemName(name);
    const bool wantsWrite = (access & kGenericWrite) != 0;
    const bool wantsRead = (access & kGenericRead) != 0;
    struct stat before;
    const bool existed = stat(path.c_str(), &before) == 0;
    // A file without any write permission is read-only for everybody, root included, as a
    // file with the read-only attribute is on Windows.
    if (existed && creation != kCreateNew && wantsWrite && S_ISREG(before.st_mode) && (before.st_mode & 0222) == 0) {
      failWith(kErrorAccessDenied);
      return kInvalidHandle;
    }
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;  // a FIFO must not block the open
    if (creation == kOpenAlways) flags |= O_CREAT;
    // A new file is made here or nothing is opened: whatever has the name, a link above all,
    // is never opened or written through.
    if (creation == kCreateNew) flags |= O_CREAT | O_EXCL | O_NOFOLLOW;
    // A file made here is opened for reading too: NFS carries flock by byte-range locks, and
    // gives the shared lock a draft holds only on a file open for reading. Without it another
    // run would find the draft unlocked and take it for abandoned.
    flags |= wantsWrite ? (wantsRead || creation == kCreateNew ? O_RDWR : O_WRONLY) : O_RDONLY;
    int fd = open(path.c_str(), flags, 0666);
    if (fd < 0) {
      const int error = errno;
      // Where the open would have created the file, only a folder can be missing.
      failWithErrno(error, creation != kOpenExisting || (error == ENOENT && !folderOfExists(path)));
      return kInvalidHandle;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
      close(fd);
      failWith(kErrorAccessDenied);  // Windows refuses to open a folder as a file
      return kInvalidHandle;
    }
    // A regular file reads and writes as usual. A FIFO or device opened for writing stays
    // non-blocking, so that nothing ever waits on a pipe that nobody serves; one opened only to
    // be read is read to its end, so its reads wait for what its writer still sends (a pipe
    // whose writer has gone reads as ended at once).
    if (S_ISREG(info.st_mode) || !wantsWrite) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // No sharing: an exclusive lock that every other open of ours, in any process, asks for
    // too. A lock held elsewhere is a sharing violation. A pipe is locked as a file is: two
    // readers would each take part of what it sends. A device is not: it is one node for
    // everybody (/dev/zero, /dev/null), and a lock on it would refuse it to every other program
    // that locks it, another run of ours among them. A lock the file system cannot give at all
    // is done without.
    const bool device = S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode);
    if (!device && flock(fd, (shareMode == 0 ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0 && !lockUnavailable(errno)) {
      const int error = errno;
      close(fd);
      // A new file locked by someone else in the moment between its making and its lock is one
      // that another run takes for left behind, and removes: the name is taken.
      if (creation == kCreateNew && error != EWOULDBLOCK) unlink(path.c_str());  // made just now
      failWithErrno(creation == kCreateNew && error == EWOULDBLOCK ? EEXIST : error);
      return kInvalidHandle;
    }
    if (creation == kCreateNew) {
      // ...and one removed in that moment is no longer under its name: another name is tried.
      struct stat named;
      if (lstat(path.c_str(), &named) != 0 || named.st_dev != info.st_dev || named.st_ino != info.st_ino) {
        close(fd);
        failWith(kErrorFileExists);
        return kInvalidHandle;
      }
      if ((info.st_mode & S_IWUSR) == 0) fchmod(fd, (info.st_mode & 07777) | S_IWUSR);
    }
    if (existed && creation == kOpenAlways) failWith(kErrorAlreadyExists);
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

  bool fileStamp(SystemHandle file, FileStamp* stamp) override {
    struct stat info;
    if (fstat(static_cast<int>(file), &info) != 0) {
      failWithErrno(errno);
      return false;
    }
    stamp->size = static_cast<std::uint64_t>(info.st_size);
    stamp->modified = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return true;
  }

  bool readFile(SystemHandle file, void* buffer, std::size_t count, std::size_t* done) override {
    const std::size_t parts =
        count >= tuning::kReadInPartsFrom ? tuning::partsThatPay(count, tuning::kReadPartBytes, processorCount()) : 1;
    if (parts > 1) {
      const int error = readInParts(static_cast<int>(file), buffer, count, parts, done);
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
      // A write that takes nothing would be asked again for ever: what it moved is reported,
      // and the caller takes the shortfall for a full disk, as Windows' own does.
      if (n == 0) break;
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
    if (posix::closeProcessHandle(handle)) return true;
    if (handle < 0 || close(static_cast<int>(handle)) != 0) {
      failWith(handle < 0 ? kErrorInvalidHandle : posix::systemCodeFromErrno(errno));
      return false;
    }
    return true;
  }

  SystemHandle findFirstFile(const char16_t* pattern, FoundEntry* entry) override {
    return posix::findFirstFile(pattern, entry);
  }
  bool findNextFile(SystemHandle search, FoundEntry* entry) override {
    return posix::findNextFile(search, entry);
  }
  bool findClose(SystemHandle search) override { return posix::findClose(search); }

  bool deleteFile(const char16_t* name) override { return deleteIf(name, false); }

  // Every open of ours holds a lock, so the deletion's own check finds a file in use.
  bool deleteUnusedFile(const char16_t* name) override { return deleteIf(name, true); }

  bool moveFileReplacing(const char16_t* from, const char16_t* to) override {
    const std::string source = utf8::encodeSystemName(from);
    const std::string target = utf8::encodeSystemName(to);
    struct stat info;
    // The check's own open of the earlier file is kept across the rename: the file's last name
    // goes with it, and with its last open the system frees its pages, which for a list of
    // some megabytes takes about as long as writing it. That closing is left to a thread of
    // the pool, while the run goes on; nothing waits for it, and the system would close it at
    // the end all the same.
    int earlier = -1;
    if (lstat(target.c_str(), &info) == 0) {
      if (const std::uint32_t refusal = refusalToRemove(target, info, false, &earlier)) {
        failWith(refusal);
        return false;
      }
      // A pipe, a device or a socket is nothing a file was ever written to: it is left alone,
      // as the file search leaves it. A link is only a name, and goes with the rename.
      if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) {
        if (earlier >= 0) close(earlier);
        failWith(kErrorBadFileType);
        return false;
      }
    }
    if (rename(source.c_str(), target.c_str()) != 0) {
      const int error = errno;
      if (earlier >= 0) close(earlier);
      failWithErrno(error);
      return false;
    }
    if (earlier >= 0) runUnwaited([](std::intptr_t fd) { close(static_cast<int>(fd)); }, earlier);
    return true;
  }

  bool createProcess(char16_t* commandLine, std::uint16_t /*show: no meaning here*/,
                     bool /*inheritHandles: our descriptors are all close-on-exec*/,
                     StartedProcess* started) override {
    return posix::createProcess(commandLine, started);
  }
  void waitForProcess(SystemHandle process) override { posix::waitForProcess(process); }
  bool exitCodeOfProcess(SystemHandle process, std::uint32_t* code) override {
    return posix::exitCodeOfProcess(process, code);
  }

 private:
  bool deleteIf(const char16_t* name, bool unusedOnly) {
    const std::string path = utf8::encodeSystemName(name);
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) {
      failWithErrno(errno);
      return false;
    }
    int checked = -1;
    if (const std::uint32_t refusal = refusalToRemove(path, info, unusedOnly, &checked)) {
      failWith(refusal);
      return false;
    }
    const bool removed = unlink(path.c_str()) == 0;
    const int error = errno;
    if (checked >= 0) close(checked);
    if (!removed) {
      failWithErrno(error);
      return false;
    }
    return true;
  }

  std::uint32_t errorMode_ = 0;
};

}  // namespace

SystemInterface& realSystem() {
  static PosixSystem system;
  return system;
}

void exitProcess(std::uint32_t code) {
  std::fflush(nullptr);
  _exit(static_cast<int>(code & 0xFF));
}

void sleepMilliseconds(std::uint32_t milliseconds) {
  timespec delay{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
  while (nanosleep(&delay, &delay) != 0 && errno == EINTR) {
  }
}

std::size_t environmentValue(const char* name, char16_t* buffer, std::size_t capacity) try {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return 0;
  const std::u16string units = utf8::decodeSystemName(value);
  if (units.size() + 1 > capacity) return units.size() + 1;
  std::memcpy(buffer, units.data(), units.size() * sizeof(char16_t));
  buffer[units.size()] = u'\0';
  return units.size();
} catch (const std::bad_alloc&) {
  return 0;
}

bool setEnvironmentValue(const char* name, const char16_t* value) try {
  std::size_t length = 0;
  while (value[length] != u'\0') ++length;
  return setenv(name, utf8::encodeSystemName(std::u16string_view(value, length)).c_str(), 1) == 0;
} catch (const std::bad_alloc&) {
  return false;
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
  const std::u16string units = utf8::decodeSystemName(path);
  if (units.size() + 1 > capacity) return units.size() + 1;
  std::memcpy(buffer, units.c_str(), (units.size() + 1) * sizeof(char16_t));
  return units.size();
}

bool echoesTyping(std::FILE* stream) { return isatty(fileno(stream)) != 0; }

}  // namespace platform
