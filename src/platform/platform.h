// The few operating-system calls nletter needs, in the terms of the Windows API that the
// program's rules were written against: a call reports its own result, and a failure leaves
// a Windows system error code (2 for a missing file, 32 for a sharing violation...) as the
// thread's last-error value. The Windows build makes the real calls; the POSIX build renders
// them with POSIX calls and maps errno to the same codes, so everything above this layer has
// one code path.
//
// The calls are reached through SystemInterface so that tests can put a fake in front of the
// real system and make any call fail with a chosen code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace platform {

using SystemHandle = std::intptr_t;
inline constexpr SystemHandle kInvalidHandle = -1;

// Windows system error codes that the POSIX rendering produces, the tests use and the
// messages explain.
enum SystemError : std::uint32_t {
  kErrorSuccess = 0,
  kErrorInvalidFunction = 1,
  kErrorFileNotFound = 2,
  kErrorPathNotFound = 3,
  kErrorTooManyOpenFiles = 4,
  kErrorAccessDenied = 5,
  kErrorInvalidHandle = 6,
  kErrorArenaTrashed = 7,
  kErrorNotEnoughMemory = 8,
  kErrorInvalidBlock = 9,
  kErrorBadEnvironment = 10,
  kErrorOutOfMemory = 14,
  kErrorWriteProtect = 19,
  kErrorGenFailure = 31,
  kErrorSharingViolation = 32,
  kErrorLockViolation = 33,
  kErrorHandleEof = 38,
  kErrorHandleDiskFull = 39,
  kErrorFileExists = 80,
  kErrorInvalidParameter = 87,
  kErrorDiskFull = 112,
  kErrorInvalidName = 123,
  kErrorBadPathname = 161,
  kErrorBadFileType = 222,
  kErrorFileTooLarge = 223,
  kErrorAlreadyExists = 183,
  kErrorBadExeFormat = 193,
  kErrorFilenameTooLong = 206,
  kErrorBadDevice = 1200,
};

// Access rights and sharing flags, with the Windows values.
inline constexpr std::uint32_t kGenericRead = 0x80000000u;
inline constexpr std::uint32_t kGenericWrite = 0x40000000u;
// Lets the file be renamed while it is open (on POSIX the lock is then shared, and still keeps
// every exclusive one out).
inline constexpr std::uint32_t kShareDelete = 0x4u;

// What an open does, with the Windows values: create a file that must not exist yet (never
// through a link), open an existing one (else fail), or open or create.
enum FileCreation : std::uint32_t { kCreateNew = 1, kOpenExisting = 3, kOpenAlways = 4 };

// The error mode a guarded call runs under: no critical-error box, no missing-file box.
inline constexpr std::uint32_t kQuietErrorMode = 0x8001u;

enum class FileKind { disk, other };

// File attribute bits as the Windows search reports them.
inline constexpr std::uint32_t kAttributeReadOnly = 0x1;
inline constexpr std::uint32_t kAttributeHidden = 0x2;
inline constexpr std::uint32_t kAttributeSystem = 0x4;
inline constexpr std::uint32_t kAttributeVolumeLabel = 0x8;
inline constexpr std::uint32_t kAttributeDirectory = 0x10;

// One entry of a file search: its attributes and its (long) name, zero-terminated.
struct FoundEntry {
  std::uint32_t attributes = 0;
  char16_t name[512] = {};
};

// What tells whether a file changed between two moments: its size and its last write time.
struct FileStamp {
  std::uint64_t size = 0;
  std::int64_t modified = 0;  // in the system's own units
  friend bool operator==(const FileStamp& a, const FileStamp& b) {
    return a.size == b.size && a.modified == b.modified;
  }
  friend bool operator!=(const FileStamp& a, const FileStamp& b) { return !(a == b); }
};

struct StartedProcess {
  SystemHandle process = kInvalidHandle;
  SystemHandle thread = kInvalidHandle;
  std::uint32_t processId = 0;
};

class SystemInterface {
 public:
  virtual ~SystemInterface() = default;

  // The thread's last-error value and the process error mode.
  virtual std::uint32_t lastError() = 0;
  virtual void setLastError(std::uint32_t code) = 0;
  virtual std::uint32_t setErrorMode(std::uint32_t mode) = 0;

  // Opens the zero-terminated name (normal attributes, a handle that children may inherit);
  // kOpenAlways creates a missing file, kOpenExisting fails with kErrorFileNotFound (or
  // kErrorPathNotFound for a missing folder). A file made by kCreateNew is always writable by
  // its owner, so that what the program made it can always remove again. Returns kInvalidHandle on failure. Opening an
  // existing file with kOpenAlways leaves kErrorAlreadyExists as the last error, as the
  // Windows call does. kCreateNew fails with kErrorFileExists where anything has the name, a
  // link included: it never opens what is there.
  virtual SystemHandle createFile(const char16_t* name, std::uint32_t access, std::uint32_t shareMode,
                                  FileCreation creation = kOpenAlways) = 0;
  virtual FileKind fileType(SystemHandle file) = 0;
  // Moves the file pointer to byte 0; false on failure.
  virtual bool seekToStart(SystemHandle file) = 0;
  // The file's size in bytes; on failure the last error is set and the value is meaningless.
  virtual std::uint64_t fileSize(SystemHandle file) = 0;
  // The file's size and last write time; false on failure.
  virtual bool fileStamp(SystemHandle file, FileStamp* stamp) = 0;
  // Reads up to count bytes, looping over short reads until count bytes are moved or the end
  // of the file is reached. *done receives the bytes moved; false on failure.
  virtual bool readFile(SystemHandle file, void* buffer, std::size_t count, std::size_t* done) = 0;
  virtual bool writeFile(SystemHandle file, const void* data, std::size_t count,
                         std::size_t* done) = 0;
  // Cuts the file at the current file pointer.
  virtual bool truncateFile(SystemHandle file) = 0;
  virtual bool closeHandle(SystemHandle handle) = 0;

  // File search with the Windows wildcard rules, and deletion.
  virtual SystemHandle findFirstFile(const char16_t* pattern, FoundEntry* entry) = 0;
  virtual bool findNextFile(SystemHandle search, FoundEntry* entry) = 0;
  virtual bool findClose(SystemHandle search) = 0;
  virtual bool deleteFile(const char16_t* name) = 0;
  // Deletes the file only where no program has it open at all, whatever sharing that open
  // grants; a file in use is refused with kErrorSharingViolation.
  virtual bool deleteUnusedFile(const char16_t* name) = 0;
  // Moves a file to another name in the same folder in one step, replacing a file of that
  // name, as MoveFileExW with MOVEFILE_REPLACE_EXISTING does: a read-only file, a folder or a
  // file another program holds without sharing is not replaced. A link of that name is
  // replaced itself, never written through. false on failure.
  virtual bool moveFileReplacing(const char16_t* from, const char16_t* to) = 0;

  // Starts the program that the first token of the writable, zero-terminated command line
  // names, found by the system's normal search. false on failure.
  virtual bool createProcess(char16_t* commandLine, std::uint16_t show, bool inheritHandles,
                             StartedProcess* started) = 0;
  // Waits without a time limit until the process has ended.
  virtual void waitForProcess(SystemHandle process) = 0;
  virtual bool exitCodeOfProcess(SystemHandle process, std::uint32_t* code) = 0;
};

// The real system of this build.
SystemInterface& realSystem();
// The system every service calls: the real one unless a test has put a fake in its place.
SystemInterface& currentSystem();
// Puts a fake in place of the real system (nullptr restores it). For tests only.
void replaceSystemForTesting(SystemInterface* fake);

// Ends the process at once with the given exit code: no clean-up, nothing shown.
[[noreturn]] void exitProcess(std::uint32_t code);

// While armed, an interruption of the process (on POSIX SIGINT, SIGTERM, SIGHUP and SIGQUIT; on
// Windows the console's Ctrl+C, Ctrl+Break and close) removes the zero-terminated file, open
// under the handle, before the process ends as it would have: a file half written must not
// outlive the run. One file at a time; disarm once it is complete, or gone.
void removeOnInterruption(const char16_t* name, SystemHandle handle);
void keepOnInterruption();
// Holds interruptions back from before a file is made until it is armed for removal, so that
// none comes between the two and leaves it behind; one that came meanwhile arrives on release.
void holdInterruptions();
void releaseInterruptions();

// Sleeps the calling thread.
void sleepMilliseconds(std::uint32_t milliseconds);

// The full path of the running executable, zero-terminated, the whole of it. Returns the
// number of units written (without the terminator) into a buffer of `capacity` units, or the
// capacity needed plus one when it does not fit, or 0 on failure.
std::size_t executablePath(char16_t* buffer, std::size_t capacity);

// A variable of the process's environment, which the programs it starts inherit, by its ASCII
// name: its value, zero-terminated, into a buffer of `capacity` units. Returns the units written
// (without the terminator), the capacity needed plus one when it does not fit, or 0 when it is
// unset or empty.
std::size_t environmentValue(const char* name, char16_t* buffer, std::size_t capacity);

// Sets such a variable to a zero-terminated value, for the programs started from now on.
bool setEnvironmentValue(const char* name, const char16_t* value);

// The separator of folders in a path on this system, and whether a character ends the folder
// part of a path (on Windows a drive's colon does too: "C:" names the drive's current folder).
#ifdef _WIN32
inline constexpr char16_t kPathSeparator = u'\\';
inline constexpr bool endsFolderPart(char16_t c) { return c == u'\\' || c == u':'; }
#else
inline constexpr char16_t kPathSeparator = u'/';
inline constexpr bool endsFolderPart(char16_t c) { return c == u'/'; }
#endif

// Whether a character separates folders in a path (Windows takes either slash).
#ifdef _WIN32
inline constexpr bool isFolderSeparator(char16_t c) { return c == u'\\' || c == u'/'; }
#else
inline constexpr bool isFolderSeparator(char16_t c) { return c == u'/'; }
#endif

// The absolute path of a zero-terminated name, as GetFullPathNameW gives it (on POSIX: the
// current folder joined with a relative name; links are not followed). Returns the units
// written (without the terminator) into a buffer of `capacity` units, or the capacity needed,
// terminator included, when it does not fit; 0 on failure.
std::size_t fullPathName(const char16_t* name, char16_t* buffer, std::size_t capacity);

// Whether the zero-terminated name names an existing folder.
bool namesFolder(const char16_t* name);

// Whether two zero-terminated names name one and the same existing file, links followed: the
// same device and inode on POSIX, the same volume serial number and file index on Windows.
// Whatever the names look like: a file has many names (links, a folder's other spellings).
bool namesSameFile(const char16_t* first, const char16_t* second);

// Whether the C stream is a terminal that echoes what the user types.
bool echoesTyping(std::FILE* stream);

// Conversions through the process's ANSI code page, in the two-call style of the Windows
// conversion calls: with no output buffer they return the number of units the result needs.
// Both return 0 when nothing can be converted.
std::size_t ansiToWide(const std::uint8_t* bytes, std::size_t count, char16_t* out,
                       std::size_t capacity);
std::size_t wideToAnsi(const char16_t* units, std::size_t count, std::uint8_t* out,
                       std::size_t capacity);

// --- Memory for large dictionaries (memory_win32.cpp, memory_posix.cpp) ----------------------
//
// A run touches a few hundred megabytes of fresh memory, and on some machines the first touch
// of each small page costs more than the work done on it. These calls obtain the large blocks
// in large pages where the system has them, and let a list grow where it lies.

// A block of `bytes` that the caller fills at once, backed by the system in one go where it
// can be (large pages, or all pages at once); nullptr when refused. Released with std::free.
void* allocateFilledBlock(std::size_t bytes);

// Address space for a block that grows up to `bytes` without ever moving: nothing is usable
// until committed. nullptr when refused.
void* reserveAddressSpace(std::size_t bytes);
// Makes the first `bytes` of a reserved block usable (a multiple of reservationGranule(), or
// the whole reservation); false when the system has no memory for them. Safe on any thread.
bool commitAddressSpace(void* block, std::size_t bytes);
// Gives back a whole reserved block; `bytes` is the size it was reserved with.
void releaseAddressSpace(void* block, std::size_t bytes);
// The step in which a reserved block is best committed: a large page where there are some.
std::size_t reservationGranule();

}  // namespace platform
