// Facts about a file name on Windows: its full path, whether it names a folder, and whether two
// names name one file.
#include <windows.h>

#include "platform/platform.h"

namespace platform {

std::size_t fullPathName(const char16_t* name, char16_t* buffer, std::size_t capacity) {
  const DWORD asked = capacity > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<DWORD>(capacity);
  return GetFullPathNameW(reinterpret_cast<LPCWSTR>(name), asked, reinterpret_cast<LPWSTR>(buffer), nullptr);
}

bool namesFolder(const char16_t* name) {
  const DWORD attributes = GetFileAttributesW(reinterpret_cast<LPCWSTR>(name));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

namespace {

// The identity of the file a name names, links followed; false when it cannot be opened even
// to read its attributes. Opened with every kind of sharing, so that an open of another
// program's (or our own) is neither refused nor disturbed.
bool identityOf(const char16_t* name, BY_HANDLE_FILE_INFORMATION* identity) {
  const HANDLE file = CreateFileW(reinterpret_cast<LPCWSTR>(name), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool known = GetFileInformationByHandle(file, identity) != 0;
  CloseHandle(file);
  return known;
}

}  // namespace

bool namesSameFile(const char16_t* first, const char16_t* second) {
  BY_HANDLE_FILE_INFORMATION one, other;
  return identityOf(first, &one) && identityOf(second, &other) &&
         one.dwVolumeSerialNumber == other.dwVolumeSerialNumber && one.nFileIndexHigh == other.nFileIndexHigh &&
         one.nFileIndexLow == other.nFileIndexLow;
}

}  // namespace platform
