// Facts about a file name on POSIX, as the Windows calls give them: its full path, and whether
// it names a folder, and whether two names name one file.
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <new>
#include <string>

#include "platform/platform.h"
#include "base/utf8_strings.h"  // file names on Linux are UTF-8

namespace platform {

std::size_t fullPathName(const char16_t* name, char16_t* buffer, std::size_t capacity) try {
  std::u16string path(name);
  if (path.empty()) return 0;
  // The name the user gave, in the folder it was given in: the current folder is not resolved
  // further, so a link keeps the name the user knows it by.
  if (path[0] != u'/') {
    std::string folder(256, '\0');
    while (!getcwd(folder.data(), folder.size())) {
      if (errno != ERANGE) return 0;
      folder.resize(folder.size() * 2);
    }
    folder.resize(std::strlen(folder.c_str()));
    if (folder.empty() || folder.back() != '/') folder += '/';
    path = utf8::decodeSystemName(folder) + path;
  }
  if (path.size() + 1 > capacity) return path.size() + 1;
  std::memcpy(buffer, path.c_str(), (path.size() + 1) * sizeof(char16_t));
  return path.size();
} catch (const std::bad_alloc&) {
  return 0;
}

bool namesFolder(const char16_t* name) try {
  struct stat info;
  return stat(utf8::encodeSystemName(name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
} catch (const std::bad_alloc&) {
  return false;
}

bool namesSameFile(const char16_t* first, const char16_t* second) try {
  struct stat one, other;
  return stat(utf8::encodeSystemName(first).c_str(), &one) == 0 &&
         stat(utf8::encodeSystemName(second).c_str(), &other) == 0 && one.st_dev == other.st_dev &&
         one.st_ino == other.st_ino;
} catch (const std::bad_alloc&) {
  return false;
}

}  // namespace platform
