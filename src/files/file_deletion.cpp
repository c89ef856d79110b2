#include "files/file_deletion.h"

#include <cstring>
#include <new>

#include "runtime/runtime_errors.h"
#include "platform/platform.h"

namespace {

constexpr std::uint32_t kSkippedAttributes = platform::kAttributeHidden | platform::kAttributeSystem |
                                             platform::kAttributeVolumeLabel |
                                             platform::kAttributeDirectory;

}  // namespace

void deleteMatchingFiles(const WideText& pattern) {
  if (pattern.empty()) return;
  if (pattern.size() > kLongestPattern) {
    recordError(kErrorFileNotFoundNumber);
    return;
  }
  // The pattern, then "*.*" when it names a bare folder, then the found names, all in one
  // buffer whose folder part stays in place.
  char16_t search[kLongestPattern + 4];
  std::size_t length = pattern.size();
  std::memcpy(search, pattern.data(), length * sizeof(char16_t));
  if (platform::endsFolderPart(search[length - 1])) {
    std::memcpy(search + length, u"*.*", 3 * sizeof(char16_t));
    length += 3;
  }
  search[length] = 0;
  std::size_t folderLength = 0;
  for (std::size_t i = 0; i < length; ++i) {
    if (platform::endsFolderPart(search[i])) folderLength = i + 1;
  }

  platform::SystemInterface& system = platform::currentSystem();
  auto* entry = new (std::nothrow) platform::FoundEntry;
  if (!entry) {
    recordError(kErrorOutOfMemory);
    return;
  }
  const platform::SystemHandle found = system.findFirstFile(search, entry);
  if (found == platform::kInvalidHandle) {
    delete entry;
    recordError(kErrorFileNotFoundNumber);
    return;
  }
  char16_t fullName[kLongestPattern + 4 + sizeof(entry->name) / sizeof(char16_t)];
  std::memcpy(fullName, search, folderLength * sizeof(char16_t));
  do {
    if (entry->attributes & kSkippedAttributes) continue;
    std::size_t nameLength = 0;
    while (entry->name[nameLength] != 0) ++nameLength;
    std::memcpy(fullName + folderLength, entry->name, (nameLength + 1) * sizeof(char16_t));
    const auto deleted = guardedSystemCall([&] { return system.deleteFile(fullName); });
    if (deleted.failed) {
      system.findClose(found);
      delete entry;
      recordError(deleted.error);
      return;
    }
  } while (system.findNextFile(found, entry));
  system.findClose(found);
  delete entry;
}
