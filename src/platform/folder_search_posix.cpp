// The Windows file search on POSIX: a folder read entry by entry, each name matched with the
// Windows wildcard rules and reported with the attributes Windows would give it.
#include <dirent.h>
#include <errno.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "platform/posix_internal.h"
#include "base/utf8_strings.h"  // names on Linux are bytes, mostly UTF-8
#include "base/wildcard_match.h"

namespace platform::posix {
namespace {

// An open search owns its folder stream.
struct Search {
  ~Search() {
    if (directory) closedir(directory);
  }
  DIR* directory = nullptr;
  std::string folder;         // with its trailing separator, or empty for the current folder
  std::u16string namePattern;
};

constexpr std::uint32_t kErrorNoMoreFiles = 18;

// Reports the attributes the Windows search would: a name beginning with a dot is hidden,
// anything that is neither a regular file nor a folder is a system entry, a file without any
// write permission is read-only. A symbolic link is reported as the link it is, as Windows
// reports one: a folder when it leads to a folder, else a file of its own, whatever it leads to
// or whether that exists. So the deletion deletes a link in a list's place, and the list is
// then written as a new file, never through the link into a file elsewhere.
std::uint32_t attributesOf(const std::string& path, const char* name) {
  std::uint32_t attributes = 0;
  if (name[0] == '.') attributes |= kAttributeHidden;
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) return attributes | kAttributeSystem;
  if (S_ISLNK(info.st_mode)) {
    struct stat target;
    if (stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode)) attributes |= kAttributeDirectory;
    return attributes;
  }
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
    const std::u16string name = utf8::decodeSystemName(found->d_name);
    if (name.size() >= sizeof(entry->name) / sizeof(entry->name[0])) continue;
    if (!wildcardMatch(search.namePattern, name)) continue;
    entry->attributes = attributesOf(search.folder + found->d_name, found->d_name);
    std::memcpy(entry->name, name.c_str(), (name.size() + 1) * sizeof(char16_t));
    return true;
  }
  return false;
}

}  // namespace

SystemHandle findFirstFile(const char16_t* pattern, FoundEntry* entry) try {
  std::u16string whole(pattern);
  const std::size_t cut = whole.rfind(kPathSeparator);
  auto search = std::make_unique<Search>();
  search->folder = cut == std::u16string::npos ? std::string() : utf8::encodeSystemName({whole.data(), cut + 1});
  search->namePattern = cut == std::u16string::npos ? whole : whole.substr(cut + 1);
  search->directory = opendir(search->folder.empty() ? "." : search->folder.c_str());
  if (!search->directory) {
    failWithErrno(errno, /*missingIsFolder=*/true);
    return kInvalidHandle;
  }
  if (!nextMatch(*search, entry)) {
    failWith(kErrorFileNotFound);
    return kInvalidHandle;
  }
  return reinterpret_cast<SystemHandle>(search.release());
} catch (const std::bad_alloc&) {
  failWith(kErrorNotEnoughMemory);
  return kInvalidHandle;
}

bool findNextFile(SystemHandle handle, FoundEntry* entry) {
  auto* search = reinterpret_cast<Search*>(handle);
  if (nextMatch(*search, entry)) return true;
  failWith(kErrorNoMoreFiles);
  return false;
}

bool findClose(SystemHandle handle) {
  delete reinterpret_cast<Search*>(handle);
  return true;
}

}  // namespace platform::posix
