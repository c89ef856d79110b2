// Facts about a file name on Windows: its full path, and whether it names a folder.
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

}  // namespace platform
