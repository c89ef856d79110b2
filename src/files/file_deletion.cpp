#include "files/file_deletion.h"

#include <cstring>

#include "files/owned_handles.h"
#include "runtime/runtime_errors.h"
#include "platform/platform.h"

namespace {

constexpr std::uint32_t kSkippedAttributes = platform::kAttributeHidden | platform::kAttributeSystem |
                                             platform::kAttributeVolumeLabel |
                                             platform::kAttributeDirectory;

bool sameUnits(const char16_t* one, const char16_t* other) {
  while (*one != 0 && *one == *other) ++one, ++other;
  return *one == *other;
}

// Deletes the ordinary files the zero-terminated search pattern matches; the folder part of a
// found name is the pattern's first `folderLength` units. Returns the error to record, once
// the search has been ended.
ErrorNumber deleteMatches(const char16_t* search, std::size_t folderLength, const char16_t* spare) {
  platform::SystemInterface& system = platform::currentSystem();
  FileSearch found(system);
  if (!found.hasEntry()) return kErrorOutOfMemory;
  if (!found.first(search)) return kErrorFileNotFoundNumber;
  char16_t fullName[kLongestPattern + 4 + sizeof(platform::FoundEntry::name) / sizeof(char16_t)];
  std::memcpy(fullName, search, folderLength * sizeof(char16_t));
  do {
    const platform::FoundEntry& entry = found.entry();
    if (entry.attributes & kSkippedAttributes) continue;
    std::size_t nameLength = 0;
    while (entry.name[nameLength] != 0) ++nameLength;
    std::memcpy(fullName + folderLength, entry.name, (nameLength + 1) * sizeof(char16_t));
    // The spared file by the very name is spared without asking the system: two lookups of the
    // name, one for each side, could each meet another file when another run moves its list
    // over the name between them. Only another spelling of the name is compared by identity.
    if (spare && sameUnits(fullName, spare)) continue;
    if (spare && platform::namesSameFile(fullName, spare)) continue;
    const auto deleted = guardedSystemCall([&] { return system.deleteFile(fullName); });
    if (deleted.failed) return deleted.error;
  } while (found.next());
  return kNoError;
}

}  // namespace

namespace {

void deleteMatchingFilesExcept(const WideText& pattern, const char16_t* spare) {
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

  const ErrorNumber failure = deleteMatches(search, folderLength, spare);
  if (failure != kNoError && !(spare && failure == kErrorFileNotFoundNumber)) recordError(failure);
}

}  // namespace

void deleteMatchingFiles(const WideText& pattern) { deleteMatchingFilesExcept(pattern, nullptr); }

void deleteMatchingFilesSparing(const WideText& pattern, const WideText& spare) {
  char16_t spared[kLongestPattern + 1];
  if (spare.empty() || spare.size() > kLongestPattern) {
    recordError(kErrorBadFileName);
    return;
  }
  std::memcpy(spared, spare.data(), spare.size() * sizeof(char16_t));
  spared[spare.size()] = 0;
  deleteMatchingFilesExcept(pattern, spared);
}
