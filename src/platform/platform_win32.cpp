// The real Windows calls.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "base/tuning.h"
#include "base/work_pool.h"
#include "platform/parallel_read_win32.h"

namespace platform {
namespace {

// Carries out the platform layer's system calls on Windows, converting handles, UTF-16 strings and
// split 64-bit values on the way to and from Win32. Callers reach the file, search and process
// calls through currentSystem, which gives the substitute if one is set and the single
// WindowsSystem otherwise. Failures mostly come back as false or kInvalidHandle with the reason in
// the thread's last-error value, so it must be read before another call changes it. The free
// functions for exiting, sleeping and the executable's path go straight to Windows, whatever
// substitute is set.
HANDLE asHandle(SystemHandle handle) { return reinterpret_cast<HANDLE>(handle); }
SystemHandle fromHandle(HANDLE handle) { return reinterpret_cast<SystemHandle>(handle); }

// Reads and writes move at most this much per call, so a count above 4 GiB is never cut to
// its low 32 bits.
constexpr DWORD kLargestTransfer = 1u << 30;

// The whole fixed-size name array is copied, terminator included, so no length is needed; the
// assertion stops the build if the entry could not hold it.
void copyFound(const WIN32_FIND_DATAW& data, FoundEntry* entry) {
  entry->attributes = data.dwFileAttributes;
  static_assert(sizeof(entry->name) >= sizeof(data.cFileName));
  std::memcpy(entry->name, data.cFileName, sizeof(data.cFileName));
}

// The program a command line's first word names, as CreateProcessW reads that word: between
// quotes, or up to the first blank.
std::wstring programWord(const wchar_t* line) {
  if (*line == L'"') {
    const wchar_t* end = std::wcschr(line + 1, L'"');
    return end ? std::wstring(line + 1, end) : std::wstring(line + 1);
  }
  return std::wstring(line, std::wcscspn(line, L" \t"));
}

bool isBareName(const std::wstring& name) { return name.find_first_of(L"\\/:") == std::wstring::npos; }

// Whether a folder is named from a drive's root or a share, rather than from wherever the
// process happens to stand.
bool isFullPath(const std::wstring& folder) {
  const auto slash = [](wchar_t c) { return c == L'\\' || c == L'/'; };
  if (folder.size() >= 2 && slash(folder[0]) && slash(folder[1])) return true;
  return folder.size() >= 3 && ((folder[0] | 0x20) >= L'a' && (folder[0] | 0x20) <= L'z') && folder[1] == L':' &&
         slash(folder[2]);
}

std::wstring environmentText(const wchar_t* name) {
  std::wstring value(GetEnvironmentVariableW(name, nullptr, 0), L'\0');
  if (value.empty()) return value;
  value.resize(GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size())));
  return value;
}

// The folders a program we start by name may come from, in order: this program's own, then
// those of the PATH. Never the current folder, which CreateProcessW would search before the
// PATH: whoever left a program of that name in a downloads folder would have it started. A PATH
// entry that is no full path (empty, ".") names the current folder too, and is passed over.
std::vector<std::wstring> programFolders() {
  std::vector<std::wstring> folders;
  std::wstring own(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, own.data(), static_cast<DWORD>(own.size()));
    if (length == 0) break;
    if (length < own.size()) {
      own.resize(length);
      const std::size_t slash = own.find_last_of(L"\\/");
      if (slash != std::wstring::npos) folders.push_back(own.substr(0, slash));
      break;
    }
    own.resize(own.size() * 2);
  }
  const std::wstring path = environmentText(L"PATH");
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find(L';', start), path.size());
    std::wstring folder = path.substr(start, end - start);
    if (folder.size() >= 2 && folder.front() == L'"' && folder.back() == L'"') {
      folder = folder.substr(1, folder.size() - 2);
    }
    if (isFullPath(folder)) folders.push_back(folder);
    start = end + 1;
  }
  return folders;
}

// The full path of the program a bare name names, searched in those folders alone, each
// given to SearchPathW on its own (".exe" added to a name without an extension, as
// CreateProcessW adds it); empty when none holds it.
std::wstring foundProgram(const std::wstring& name) {
  for (const std::wstring& folder : programFolders()) {
    std::wstring found(MAX_PATH, L'\0');
    const auto search = [&] {
      return SearchPathW(folder.c_str(), name.c_str(), L".exe", static_cast<DWORD>(found.size()), found.data(),
                         nullptr);
    };
    DWORD length = search();
    if (length >= found.size()) {
      found.resize(length);
      length = search();
    }
    if (length == 0 || length >= found.size()) continue;
    found.resize(length);
    const DWORD attributes = GetFileAttributesW(found.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return found;
  }
  return {};
}

class WindowsSystem final : public SystemInterface {
 public:
  std::uint32_t lastError() override { return GetLastError(); }
  void setLastError(std::uint32_t code) override { SetLastError(code); }
  std::uint32_t setErrorMode(std::uint32_t mode) override { return SetErrorMode(mode); }

  SystemHandle createFile(const char16_t* name, std::uint32_t access, std::uint32_t shareMode,
                          FileCreation creation) override {
    // The creation value is passed to Windows as a plain number, so the build must fail if the two
    // sets of constants ever differ.
    static_assert(kCreateNew == CREATE_NEW && kOpenExisting == OPEN_EXISTING && kOpenAlways == OPEN_ALWAYS);
    SECURITY_ATTRIBUTES security{};
    security.nLength = sizeof(security);
    // The handle is inheritable, so a program started later with inheritHandles set receives it
    // too.
    security.bInheritHandle = TRUE;
    const HANDLE file = CreateFileW(reinterpret_cast<LPCWSTR>(name), access, shareMode, &security,
                                    creation, FILE_ATTRIBUTE_NORMAL, nullptr);
    return file == INVALID_HANDLE_VALUE ? kInvalidHandle : fromHandle(file);
  }

  FileKind fileType(SystemHandle file) override {
    // Pipes, consoles and handles whose type cannot be told all count as other.
    return GetFileType(asHandle(file)) == FILE_TYPE_DISK ? FileKind::disk : FileKind::other;
  }

  bool seekToStart(SystemHandle file) override {
    // With no high half requested, success returns the new position, which is 0 here and cannot be
    // mistaken for the failure value.
    return SetFilePointer(asHandle(file), 0, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER;
  }

  std::uint64_t fileSize(SystemHandle file) override {
    DWORD high = 0;
    const DWORD low = GetFileSize(asHandle(file), &high);
    // The high half is widened before the shift, which would otherwise lose it: high 1 and low 5
    // give 4294967301.
    return (static_cast<std::uint64_t>(high) << 32) | low;
  }

  bool fileStamp(SystemHandle file, FileStamp* stamp) override {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(asHandle(file), &info)) return false;
    stamp->size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    stamp->modified = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                                                info.ftLastWriteTime.dwLowDateTime);
    return true;
  }

  bool readFile(SystemHandle file, void* buffer, std::size_t count, std::size_t* done) override {
    const std::size_t parts =
        count >= tuning::kReadInPartsFrom && count >= tuning::kWindowsReadInPartsFrom
            ? tuning::partsThatPay(count, tuning::kReadPartBytes, processorCount())
            : 1;
    if (parts > 1) {
      const int read = readInParts(asHandle(file), buffer, count, parts, done);
      if (read >= 0) return read == 1;
    }
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    std::size_t moved = 0;
    while (moved < count) {
      const std::size_t rest = count - moved;
      const DWORD asked = rest > kLargestTransfer ? kLargestTransfer : static_cast<DWORD>(rest);
      DWORD got = 0;
      if (!ReadFile(asHandle(file), bytes + moved, asked, &got, nullptr)) {
        *done = moved;
        return false;
      }
      if (got == 0) break;
      moved += got;
    }
    *done = moved;
    return true;
  }

  bool writeFile(SystemHandle file, const void* data, std::size_t count, std::size_t* done) override {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::size_t moved = 0;
    while (moved < count) {
      const std::size_t rest = count - moved;
      const DWORD asked = rest > kLargestTransfer ? kLargestTransfer : static_cast<DWORD>(rest);
      DWORD put = 0;
      if (!WriteFile(asHandle(file), bytes + moved, asked, &put, nullptr)) {
        *done = moved;
        return false;
      }
      // Stops a write that makes no progress from looping forever. The result is still true, so a
      // caller must compare done with count.
      if (put == 0) break;
      moved += put;
    }
    *done = moved;
    return true;
  }

  // The file ends at the current position, so the position must be set first; right after
  // seekToStart this empties the file.
  bool truncateFile(SystemHandle file) override { return SetEndOfFile(asHandle(file)) != 0; }

  bool closeHandle(SystemHandle handle) override { return CloseHandle(asHandle(handle)) != 0; }

  // Opening the search already yields the first entry. The handle returned must be ended with
  // findClose, not closeHandle.
  SystemHandle findFirstFile(const char16_t* pattern, FoundEntry* entry) override {
    WIN32_FIND_DATAW data;
    const HANDLE search = FindFirstFileW(reinterpret_cast<LPCWSTR>(pattern), &data);
    if (search == INVALID_HANDLE_VALUE) return kInvalidHandle;
    copyFound(data, entry);
    return fromHandle(search);
  }

  bool findNextFile(SystemHandle search, FoundEntry* entry) override {
    WIN32_FIND_DATAW data;
    // The end of the list is false as well; the last error, ERROR_NO_MORE_FILES, tells it from a
    // real failure.
    if (!FindNextFileW(asHandle(search), &data)) return false;
    copyFound(data, entry);
    return true;
  }

  bool findClose(SystemHandle search) override { return FindClose(asHandle(search)) != 0; }

  bool deleteFile(const char16_t* name) override {
    return DeleteFileW(reinterpret_cast<LPCWSTR>(name)) != 0;
  }

  // The reparse-point flag makes this delete a symbolic link itself rather than the file it points
  // to.
  bool deleteUnusedFile(const char16_t* name) override {
    // Opened without any sharing, the file cannot be in use elsewhere; it goes when closed.
    const HANDLE file = CreateFileW(reinterpret_cast<LPCWSTR>(name), DELETE, 0, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    return CloseHandle(file) != 0;
  }

  bool moveFileReplacing(const char16_t* from, const char16_t* to) override {
    const auto target = reinterpret_cast<LPCWSTR>(to);
    if (MoveFileExW(reinterpret_cast<LPCWSTR>(from), target, MOVEFILE_REPLACE_EXISTING)) return true;
    // The move is refused with access denied also where another program holds the file open:
    // the draft beside it was made, so the folder is writable, and a file that is neither
    // read-only nor a folder is refused because it is in use.
    if (GetLastError() == ERROR_ACCESS_DENIED) {
      const DWORD attributes = GetFileAttributesW(target);
      // A target that is read-only, a folder or unreadable in its attributes is left out here, so
      // it does not get the sharing error.
      if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) {
        SetLastError(ERROR_SHARING_VIOLATION);
      }
    }
    return false;
  }

  bool createProcess(char16_t* commandLine, std::uint16_t show, bool inheritHandles,
                     StartedProcess* started) override {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = show;
    SECURITY_ATTRIBUTES security{};
    security.nLength = sizeof(security);
    security.bInheritHandle = inheritHandles ? TRUE : FALSE;
    // A bare name is found by our own search and started by its full path; the command line
    // stays as it was, so the program sees the name it was called by. A name with a folder
    // in it is the caller's choice, and goes to the system as it is.
    const std::wstring name = programWord(reinterpret_cast<const wchar_t*>(commandLine));
    std::wstring program;
    if (isBareName(name)) {
      program = name.empty() ? std::wstring() : foundProgram(name);
      if (program.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
      }
    }
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.empty() ? nullptr : program.c_str(), reinterpret_cast<LPWSTR>(commandLine),
                        &security, &security, inheritHandles ? TRUE : FALSE, NORMAL_PRIORITY_CLASS, nullptr,
                        nullptr, &startup, &process)) {
      return false;
    }
    started->process = fromHandle(process.hProcess);
    started->thread = fromHandle(process.hThread);
    started->processId = process.dwProcessId;
    return true;
  }

  void waitForProcess(SystemHandle process) override { WaitForSingleObject(asHandle(process), INFINITE); }

  bool exitCodeOfProcess(SystemHandle process, std::uint32_t* code) override {
    // A process still running also succeeds, with the code STILL_ACTIVE (259), so wait first for a
    // final code.
    DWORD exitCode = 0;
    if (!GetExitCodeProcess(asHandle(process), &exitCode)) return false;
    *code = exitCode;
    return true;
  }
};

}  // namespace

SystemInterface& realSystem() {
  // Built on first use, so it is ready even for callers that run during static initialisation.
  static WindowsSystem system;
  return system;
}

void exitProcess(std::uint32_t code) {
  ExitProcess(code);
}

void sleepMilliseconds(std::uint32_t milliseconds) { Sleep(milliseconds); }

// A console program's answers are typed into a line editor that ends the line itself only in
// a real console; the program cannot tell, so it always ends the line.
bool echoesTyping(std::FILE*) { return false; }

// The name is ASCII: it widens unit for unit.
static std::wstring wideName(const char* name) { return std::wstring(name, name + std::strlen(name)); }

std::size_t environmentValue(const char* name, char16_t* buffer, std::size_t capacity) {
  const DWORD asked = capacity > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<DWORD>(capacity);
  // Without room, the call says how much it needs, terminator included.
  const DWORD length = GetEnvironmentVariableW(wideName(name).c_str(), reinterpret_cast<LPWSTR>(buffer), asked);
  return length;
}

bool setEnvironmentValue(const char* name, const char16_t* value) {
  return SetEnvironmentVariableW(wideName(name).c_str(), reinterpret_cast<LPCWSTR>(value)) != 0;
}

std::size_t executablePath(char16_t* buffer, std::size_t capacity) {
  // The capacity is capped because Windows takes it as 32 bits.
  const DWORD asked = capacity > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<DWORD>(capacity);
  const DWORD length = GetModuleFileNameW(nullptr, reinterpret_cast<LPWSTR>(buffer), asked);
  if (length == 0) return 0;
  // A cut path fills the buffer, so its length equals what was asked. With capacity 260 and a path
  // of 300 units this returns 520, and a result above the capacity tells the caller to retry; 0
  // means failure.
  if (length >= asked) return capacity * 2;  // cut: ask again with more room
  return length;
}

}  // namespace platform
