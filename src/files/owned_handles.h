// System handles that close themselves: whatever way a function leaves, a handle it owns is
// given back to the system once, in the same order the hand-written clean-up would have used.
#pragma once

#include <memory>
#include <new>
#include <utility>

#include "runtime/runtime_errors.h"
#include "platform/platform.h"

// A file handle, closed through a guarded call when its owner goes. The close goes to the
// system in place at that moment, as a hand-written close would.
class OwnedHandle {
 public:
  OwnedHandle() = default;
  explicit OwnedHandle(platform::SystemHandle handle) : handle_(handle) {}
  OwnedHandle(OwnedHandle&& other) noexcept : handle_(std::exchange(other.handle_, platform::kInvalidHandle)) {}
  OwnedHandle& operator=(OwnedHandle&& other) {
    if (this != &other) {
      close();
      handle_ = std::exchange(other.handle_, platform::kInvalidHandle);
    }
    return *this;
  }
  // Closing on the way out has nobody to tell of a failure: it is dropped.
  ~OwnedHandle() { close(); }

  platform::SystemHandle get() const { return handle_; }

  // Closes the handle now and hands back the guarded call's verdict, for a caller that
  // reports a failed close. The handle is gone even when the close fails, as on Windows.
  GuardedResult<bool> close() {
    if (handle_ == platform::kInvalidHandle) return {true, false, 0, kNoError};
    const platform::SystemHandle handle = handle_;
    handle_ = platform::kInvalidHandle;
    platform::SystemInterface& system = platform::currentSystem();
    return guardedSystemCall([&] { return system.closeHandle(handle); });
  }

 private:
  platform::SystemHandle handle_ = platform::kInvalidHandle;
};

// A file search with its found entry: the search is ended and the entry released when it goes.
class FileSearch {
 public:
  explicit FileSearch(platform::SystemInterface& system)
      : system_(system), entry_(new (std::nothrow) platform::FoundEntry) {}
  FileSearch(const FileSearch&) = delete;
  FileSearch& operator=(const FileSearch&) = delete;
  ~FileSearch() {
    if (handle_ != platform::kInvalidHandle) system_.findClose(handle_);
  }

  // Whether the memory for the found entry was obtained; nothing else works without it.
  bool hasEntry() const { return entry_ != nullptr; }
  // Starts the search; false when nothing matches or the folder cannot be searched.
  bool first(const char16_t* pattern) {
    handle_ = system_.findFirstFile(pattern, entry_.get());
    return handle_ != platform::kInvalidHandle;
  }
  bool next() { return system_.findNextFile(handle_, entry_.get()); }
  const platform::FoundEntry& entry() const { return *entry_; }

 private:
  platform::SystemInterface& system_;
  std::unique_ptr<platform::FoundEntry> entry_;
  platform::SystemHandle handle_ = platform::kInvalidHandle;
};
