// A system that passes every call to the real one, except the calls a test chooses to fail:
// those fail as the real call would, with a chosen system error code, and never reach the
// machine. It lets tests produce what cannot be made for real on demand (a full disk in the
// middle of a write, a close that fails, a failure of the N-th call of a run), and two answers
// that are no failure of the call itself: a file that changed between two looks at it, and a
// write that reports success with fewer bytes than asked.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"

class FaultySystem : public platform::SystemInterface {
 public:
  enum Call {
    kCreateFile, kFileType, kSeek, kFileSize, kRead, kWrite, kTruncate, kClose,
    kFindFirst, kFindNext, kDelete, kCreateProcess, kStamp, kMove, kCallKinds
  };

  FaultySystem() : real_(platform::realSystem()) { platform::replaceSystemForTesting(this); }
  ~FaultySystem() override { platform::replaceSystemForTesting(nullptr); }

  // Fails the `ordinal`-th call (from 1) of that kind with the code.
  void failCall(Call call, std::uint32_t code, int ordinal = 1) { faults_[call] = {ordinal, code}; }
  // Fails the `ordinal`-th guarded-style call of any kind with the code.
  void failNthCall(int ordinal, std::uint32_t code) {
    nthOrdinal_ = ordinal;
    nthCode_ = code;
  }
  // Makes the `ordinal`-th stamp call (from 1) answer as if the file had been written since the
  // calls before it: another time of last write, and `sizeChange` bytes more (fewer when
  // negative). A file saved again within one tick of the clock, at the same size, looks so too.
  void changeStamp(int ordinal, std::int64_t sizeChange = 0) {
    changedStamp_ = ordinal;
    stampSizeChange_ = sizeChange;
  }
  // Makes the `ordinal`-th write (from 1) move only half of the bytes asked (none of a single
  // one) and report success, as Windows' WriteFile may on a network share or a full quota.
  void shortenWrite(int ordinal) { shortWrite_ = ordinal; }
  int callCount() const { return calls_; }
  std::vector<std::u16string> commandLines;  // every command line a launch was asked for
  int callsOf(Call call) const { return perKind_[call]; }

  std::uint32_t lastError() override { return real_.lastError(); }
  void setLastError(std::uint32_t code) override { real_.setLastError(code); }
  std::uint32_t setErrorMode(std::uint32_t mode) override { return real_.setErrorMode(mode); }

  platform::SystemHandle createFile(const char16_t* name, std::uint32_t access, std::uint32_t share,
                                    platform::FileCreation creation) override {
    if (fails(kCreateFile)) return platform::kInvalidHandle;
    return real_.createFile(name, access, share, creation);
  }
  platform::FileKind fileType(platform::SystemHandle file) override {
    if (fails(kFileType)) return platform::FileKind::other;
    return real_.fileType(file);
  }
  bool seekToStart(platform::SystemHandle file) override {
    return fails(kSeek) ? false : real_.seekToStart(file);
  }
  std::uint64_t fileSize(platform::SystemHandle file) override {
    return fails(kFileSize) ? 0xFFFFFFFFu : real_.fileSize(file);
  }
  bool fileStamp(platform::SystemHandle file, platform::FileStamp* stamp) override {
    if (fails(kStamp) || !real_.fileStamp(file, stamp)) return false;
    if (perKind_[kStamp] == changedStamp_) {
      stamp->size += static_cast<std::uint64_t>(stampSizeChange_);
      stamp->modified += 1;
    }
    return true;
  }
  bool readFile(platform::SystemHandle file, void* buffer, std::size_t count, std::size_t* done) override {
    if (fails(kRead)) {
      *done = 0;
      return false;
    }
    return real_.readFile(file, buffer, count, done);
  }
  bool writeFile(platform::SystemHandle file, const void* data, std::size_t count, std::size_t* done) override {
    if (fails(kWrite)) {
      // Half of the bytes reach the disk before it is full.
      real_.writeFile(file, data, count / 2, done);
      setLastError(pendingCode_);
      return false;
    }
    if (perKind_[kWrite] == shortWrite_) return real_.writeFile(file, data, count / 2, done);
    return real_.writeFile(file, data, count, done);
  }
  bool truncateFile(platform::SystemHandle file) override {
    return fails(kTruncate) ? false : real_.truncateFile(file);
  }
  bool closeHandle(platform::SystemHandle handle) override {
    if (fails(kClose)) {
      // The handle goes all the same, as a failing close releases it on Windows too.
      const std::uint32_t code = pendingCode_;
      real_.closeHandle(handle);
      setLastError(code);
      return false;
    }
    return real_.closeHandle(handle);
  }
  platform::SystemHandle findFirstFile(const char16_t* pattern, platform::FoundEntry* entry) override {
    return fails(kFindFirst) ? platform::kInvalidHandle : real_.findFirstFile(pattern, entry);
  }
  bool findNextFile(platform::SystemHandle search, platform::FoundEntry* entry) override {
    return fails(kFindNext) ? false : real_.findNextFile(search, entry);
  }
  bool findClose(platform::SystemHandle search) override { return real_.findClose(search); }
  bool deleteFile(const char16_t* name) override { return fails(kDelete) ? false : real_.deleteFile(name); }
  bool deleteUnusedFile(const char16_t* name) override {
    return fails(kDelete) ? false : real_.deleteUnusedFile(name);
  }
  bool moveFileReplacing(const char16_t* from, const char16_t* to) override {
    return fails(kMove) ? false : real_.moveFileReplacing(from, to);
  }
  bool createProcess(char16_t* line, std::uint16_t show, bool inherit, platform::StartedProcess* started) override {
    commandLines.emplace_back(line);
    return fails(kCreateProcess) ? false : real_.createProcess(line, show, inherit, started);
  }
  void waitForProcess(platform::SystemHandle process) override { real_.waitForProcess(process); }
  bool exitCodeOfProcess(platform::SystemHandle process, std::uint32_t* code) override {
    return real_.exitCodeOfProcess(process, code);
  }

 private:
  bool fails(Call call) {
    ++calls_;
    const int ordinal = ++perKind_[call];
    std::uint32_t code = 0;
    auto fault = faults_.find(call);
    if (fault != faults_.end() && fault->second.first == ordinal) code = fault->second.second;
    if (nthOrdinal_ == calls_) code = nthCode_;
    if (code == 0) return false;
    pendingCode_ = code;
    setLastError(code);
    return true;
  }

  platform::SystemInterface& real_;
  std::map<Call, std::pair<int, std::uint32_t>> faults_;
  int perKind_[kCallKinds] = {};
  int calls_ = 0;
  int nthOrdinal_ = 0;
  std::uint32_t nthCode_ = 0;
  std::uint32_t pendingCode_ = 0;
  int changedStamp_ = 0;
  std::int64_t stampSizeChange_ = 0;
  int shortWrite_ = 0;
};
