#include "files/file_replacement.h"

#include <cstring>
#include <ctime>

#include "files/file_channels.h"
#include "files/file_names.h"
#include "files/owned_handles.h"
#include "runtime/runtime_errors.h"
#include "platform/platform.h"

namespace {

// "~nletter", six hexadecimal digits, ".tmp": no longer than the shortest list name, so that a
// list whose path the system takes has a draft whose path it takes too; never ending in ".txt",
// so that no list's name, as a search pattern, can meet a draft.
constexpr std::u16string_view kDraftPrefix = u"~nletter";
constexpr std::u16string_view kDraftSuffix = u".tmp";
constexpr std::size_t kDraftDigits = 6;
constexpr std::size_t kDraftNameLength = 8 + kDraftDigits + 4;
// A name taken by another run's draft is passed over for another; this many tries mean the
// folder refuses new files for another reason, which the last try reports.
constexpr int kDraftNameTries = 64;

constexpr char16_t kHexDigits[] = u"0123456789abcdef";

std::size_t folderLengthOf(const WideText& path) {
  std::size_t length = path.size();
  while (length > 0 && !platform::endsFolderPart(path[length - 1])) --length;
  return length;
}

// A number that differs between runs and between tries, for the draft's name: the name only
// has to be unlikely to be taken, as a taken one is passed over.
std::uint32_t draftNumber(int attempt) {
  static std::uint32_t state = 0;
  if (state == 0) {
    int onStack = 0;
    state = static_cast<std::uint32_t>(std::time(nullptr)) ^
            static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&onStack) >> 4) ^ 0x9E3779B9u;
  }
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state + static_cast<std::uint32_t>(attempt);
}

// Removes a draft that failed: its name goes, whatever else happened on the way.
void discardDraft(platform::SystemInterface& system, const char16_t* draft) {
  guardedSystemCall([&] { return system.deleteFile(draft); });
}

}  // namespace

bool isDraftName(std::u16string_view name) {
  if (name.size() != kDraftNameLength || name.substr(0, kDraftPrefix.size()) != kDraftPrefix ||
      name.substr(kDraftNameLength - kDraftSuffix.size()) != kDraftSuffix) {
    return false;
  }
  for (const char16_t c : name.substr(kDraftPrefix.size(), kDraftDigits)) {
    if (std::u16string_view(kHexDigits).find(c) == std::u16string_view::npos) return false;
  }
  return true;
}

void removeAbandonedDrafts(const WideText& folder, const WideText& spare) {
  if (holdsWildcard(folder) || folder.size() + kDraftNameLength > kLongestFileName) return;
  char16_t name[kLongestFileName + 1];
  std::memcpy(name, folder.data(), folder.size() * sizeof(char16_t));
  std::size_t length = folder.size();
  for (const std::u16string_view piece : {kDraftPrefix, std::u16string_view(u"*"), kDraftSuffix}) {
    std::memcpy(name + length, piece.data(), piece.size() * sizeof(char16_t));
    length += piece.size();
  }
  name[length] = 0;
  platform::SystemInterface& system = platform::currentSystem();
  FileSearch found(system);
  if (!found.hasEntry() || !found.first(name)) return;
  constexpr std::uint32_t kNotAFile = platform::kAttributeDirectory | platform::kAttributeSystem |
                                      platform::kAttributeVolumeLabel;
  do {
    const platform::FoundEntry& entry = found.entry();
    const std::u16string_view found_name(entry.name);
    if ((entry.attributes & kNotAFile) || !isDraftName(found_name)) continue;
    std::memcpy(name + folder.size(), found_name.data(), found_name.size() * sizeof(char16_t));
    name[folder.size() + found_name.size()] = 0;
    if (!spare.empty() && namesSameFile(WideText::quietCopy(name, folder.size() + found_name.size()), spare)) continue;
    // A draft that a run still writes is open, from its making until it has taken its name,
    // and its removal is refused.
    guardedSystemCall([&] { return system.deleteUnusedFile(name); });
  } while (found.next());
}

void replaceFileWith(const WideText& path, std::initializer_list<const ByteText*> parts, const WideText& spare) {
  const std::size_t folderLength = folderLengthOf(path);
  if (path.empty() || folderLength == path.size()) {
    recordError(kErrorBadFileName, platform::kErrorInvalidName);
    return;
  }
  if (path.size() > kLongestFileName) {
    recordError(kErrorBadFileName, platform::kErrorFilenameTooLong);
    return;
  }
  const WideText folder = sliceText(path, 1, static_cast<std::int32_t>(folderLength));
  if (folder.size() != folderLength) return;  // no memory: recorded by the slice
  const WideText name = sliceText(path, static_cast<std::int32_t>(folderLength + 1),
                                  static_cast<std::int32_t>(path.size() - folderLength));
  if (name.size() != path.size() - folderLength) return;  // no memory: recorded by the slice
  if (holdsWildcard(name)) {
    recordError(kErrorBadFileName, platform::kErrorInvalidName);
    return;
  }
  // A folder whose name holds a wildcard (Linux allows one) is no search pattern: drafts left
  // there stay, and are never mistaken for another folder's.
  removeAbandonedDrafts(folder, spare);

  char16_t target[kLongestFileName + 1];
  std::memcpy(target, path.data(), path.size() * sizeof(char16_t));
  target[path.size()] = 0;
  // The draft's name is no longer than the file's, so it fits where the file's does.
  char16_t draft[kLongestFileName + 1 + kDraftNameLength];
  std::memcpy(draft, folder.data(), folderLength * sizeof(char16_t));
  std::memcpy(draft + folderLength, kDraftPrefix.data(), kDraftPrefix.size() * sizeof(char16_t));
  std::memcpy(draft + folderLength + kDraftNameLength - kDraftSuffix.size(), kDraftSuffix.data(),
              kDraftSuffix.size() * sizeof(char16_t));
  draft[folderLength + kDraftNameLength] = 0;

  platform::SystemInterface& system = platform::currentSystem();
  OwnedHandle file;
  // An interruption between the draft's making and its arming for removal would leave it
  // behind: it waits until the draft is armed, or until no draft was made.
  struct HeldInterruptions {
    HeldInterruptions() { platform::holdInterruptions(); }
    ~HeldInterruptions() { platform::releaseInterruptions(); }
    HeldInterruptions(const HeldInterruptions&) = delete;
    HeldInterruptions& operator=(const HeldInterruptions&) = delete;
  };
  {
    HeldInterruptions held;
    for (int attempt = 0; attempt < kDraftNameTries; ++attempt) {
      std::uint32_t number = draftNumber(attempt);
      for (std::size_t i = 0; i < kDraftDigits; ++i, number >>= 4) {
        draft[folderLength + kDraftPrefix.size() + kDraftDigits - 1 - i] = kHexDigits[number & 0xF];
      }
      // Judged by the handle alone, as every open is.
      // Open until it has taken its name, and renamed while open: no other run can take it for
      // one left behind meanwhile.
      const auto created = guardedSystemCall([&] {
        return system.createFile(draft, platform::kGenericWrite, platform::kShareDelete, platform::kCreateNew);
      });
      if (created.result != platform::kInvalidHandle) {
        file = OwnedHandle(created.result);
        break;
      }
      const bool taken = created.code == platform::kErrorFileExists || created.code == platform::kErrorAlreadyExists;
      if (!taken || attempt + 1 == kDraftNameTries) {
        recordError(created.failed ? created.error : kErrorUnspecified, created.code);
        return;
      }
    }
    platform::removeOnInterruption(draft, file.get());
  }

  // Every byte is written, and only then does the draft take the name.
  const auto fail = [&](ErrorNumber number, std::uint32_t code) {
    file.close();
    discardDraft(system, draft);
    platform::keepOnInterruption();
    recordError(number, code);
  };
  for (const ByteText* part : parts) {
    if (part->empty()) continue;
    std::size_t done = 0;
    const auto written =
        guardedSystemCall([&] { return system.writeFile(file.get(), part->data(), part->size(), &done); });
    if (written.failed) return fail(written.error, written.code);
    // Fewer bytes than asked, without a failure of its own, is a full disk.
    if (done < part->size()) return fail(kErrorDiskFull, platform::kErrorDiskFull);
  }
  // Judged by the call's own result: the move is the one step that must not pass for done.
  const auto moved = guardedSystemCall([&] { return system.moveFileReplacing(draft, target); });
  if (!moved.result) {
    return fail(moved.failed ? moved.error : kErrorUnspecified, moved.failed ? moved.code : 0);
  }
  platform::keepOnInterruption();
  // Every byte was taken by the system before the move; the list is in place, and the handle
  // only goes (its closing has nothing left to fail on a local disk).
  file.close();
}
