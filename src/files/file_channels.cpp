#include "files/file_channels.h"

#include <cstring>
#include <mutex>
#include <new>

#include "files/file_channels_testing.h"
#include "files/owned_handles.h"
#include "runtime/runtime_errors.h"
#include "runtime/runtime_memory.h"
#include "base/spin_lock.h"

namespace {

struct Channel {
  FileNumber number;
  TransferMode mode;
  OwnedHandle handle;
  platform::FileKind kind = platform::FileKind::other;
  bool created = false;  // the open made the file
  Channel* older = nullptr;
};

// Channels live in the runtime's memory; releasing one closes its handle first.
void release(Channel* channel) {
  channel->~Channel();
  releaseMemory(channel);
}

// The table: newest channel first. Lock order: the number lock, then the table lock, then the
// guarded call's own lock; the table lock is never held across a system call.
Channel* newest = nullptr;
std::int16_t counter = 0;
SpinLock numberLock;
SpinLock tableLock;

Channel* find(FileNumber number) {
  std::lock_guard<SpinLock> guard(tableLock);
  for (Channel* c = newest; c; c = c->older) {
    if (c->number == number) return c;
  }
  return nullptr;
}

void insert(Channel* channel) {
  std::lock_guard<SpinLock> guard(tableLock);
  channel->older = newest;
  newest = channel;
}

void remove(Channel* channel) {
  std::lock_guard<SpinLock> guard(tableLock);
  for (Channel** link = &newest; *link; link = &(*link)->older) {
    if (*link == channel) {
      *link = channel->older;
      return;
    }
  }
}

// The channel of a number, open for binary transfers; null, with the error recorded, when none.
Channel* binaryChannel(FileNumber number) {
  Channel* channel = find(number);
  if (!channel) {
    recordError(kErrorBadFileNumber);
  } else if (channel->mode != TransferMode::binary) {
    recordError(kErrorBadFileMode);
    channel = nullptr;
  }
  return channel;
}

// Room for `count` bytes read from a file (at least one); without memory for them, 7 is
// recorded and the text is empty.
ByteText room(std::uint64_t count) {
  bool ok = count != 0 && count <= SIZE_MAX;
  ByteText bytes = ok ? ByteText::uninitialized(static_cast<std::size_t>(count), &ok) : ByteText();
  if (!ok) recordError(kErrorOutOfMemory);
  return bytes;
}

}  // namespace

bool holdsWildcard(const WideText& name) {
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == u'*' || name[i] == u'?') return true;
  }
  return false;
}

FileNumber nextFreeFileNumber() {
  std::lock_guard<SpinLock> guard(numberLock);
  // With every number in use this would turn for ever; a run opens two channels at most,
  // so the search simply stops after one full turn and hands out the number it reached.
  for (int turn = 0; turn < 32767; ++turn) {
    counter = counter >= 32767 ? 1 : static_cast<std::int16_t>(counter + 1);
    if (!find(counter)) break;
  }
  return counter;
}

void openFile(FileNumber number, const WideText& name, const OpenRequest& request) {
  std::lock_guard<SpinLock> guard(numberLock);
  if (name.empty() || holdsWildcard(name)) {
    recordError(kErrorBadFileName);
    return;
  }
  if (name.size() > kLongestFileName) {
    recordError(kErrorBadFileName, platform::kErrorFilenameTooLong);  // told as what it is
    return;
  }
  if (number < 0) {
    recordError(kErrorBadFileNumber);
    return;
  }
  if (find(number)) {
    recordError(kErrorFileAlreadyOpen);
    return;
  }
  void* memory = allocateMemory(sizeof(Channel));
  char16_t zeroTerminated[kLongestFileName + 1];
  if (!memory) {
    recordError(kErrorOutOfMemory);
    return;
  }
  auto* channel = new (memory) Channel{number, request.mode, {}};
  insert(channel);
  std::memcpy(zeroTerminated, name.data(), name.size() * sizeof(char16_t));
  zeroTerminated[name.size()] = 0;

  platform::SystemInterface& system = platform::currentSystem();
  std::uint32_t access = request.access;
  // Success is judged by the handle alone: opening an existing file leaves a last error.
  const auto create = [&] {
    return guardedSystemCall(
        [&] { return system.createFile(zeroTerminated, access, request.shareMode, request.creation); });
  };
  auto opened = create();
  if (opened.result == platform::kInvalidHandle && request.readOnlyFallback &&
      (access & platform::kGenericWrite)) {
    access &= ~platform::kGenericWrite;
    opened = create();
  }
  ErrorNumber failure = kNoError;
  std::uint32_t failureCode = 0;
  if (opened.result == platform::kInvalidHandle) {
    failure = opened.code ? opened.error : kErrorUnspecified;
    failureCode = opened.code;
  } else {
    channel->handle = OwnedHandle(opened.result);
    // An open that may create reports a file that was already there; one that made it does not.
    channel->created = request.creation == platform::kOpenAlways && opened.code != platform::kErrorAlreadyExists;
    const platform::SystemHandle handle = channel->handle.get();
    channel->kind = guardedSystemCall([&] { return system.fileType(handle); }).result;
    const auto moved = guardedSystemCall([&] { return system.seekToStart(handle); });
    if (moved.failed) {
      failure = moved.error;
      failureCode = moved.code;
    }
  }
  if (failure != kNoError) {
    const bool created = channel->created;
    remove(channel);
    release(channel);
    // An open that fails has not happened: a file it made on the way goes again.
    if (created) guardedSystemCall([&] { return system.deleteFile(zeroTerminated); });
    recordError(failure, failureCode);
  }
}

bool createdByOpen(FileNumber number) {
  const Channel* channel = find(number);
  return channel && channel->created;
}

std::uint64_t fileLength(FileNumber number) {
  Channel* channel = find(number);
  if (!channel) {
    recordError(kErrorBadFileNumber);
    return 0;
  }
  if (channel->kind != platform::FileKind::disk) return 0;
  platform::SystemInterface& system = platform::currentSystem();
  const auto size = guardedSystemCall([&] { return system.fileSize(channel->handle.get()); });
  if (size.failed) {
    recordError(size.error, size.code);
    return 0;
  }
  return size.result;
}

ByteText readBytes(FileNumber number, std::uint64_t count) {
  Channel* channel = binaryChannel(number);
  if (!channel) return {};
  if (count == 0) return {};
  ByteText bytes = room(count);
  if (bytes.empty()) return {};
  platform::SystemInterface& system = platform::currentSystem();
  std::size_t done = 0;
  const auto read = guardedSystemCall(
      [&] { return system.readFile(channel->handle.get(), bytes.data(), bytes.size(), &done); });
  if (read.failed) {
    recordError(read.error, read.code);
    return {};
  }
  if (done == 0) return {};
  bytes.shorten(done);
  return bytes;
}

ByteText readToEnd(FileNumber number) {
  Channel* channel = binaryChannel(number);
  if (!channel) return {};
  FailureWatch measuring;
  const std::uint64_t reported = fileLength(number);
  if (measuring.first()) return {};
  // One byte more than the size the system gives: a read that fills it all has not met the end.
  // A pipe starts with room for a good part of a dictionary and doubles as it must.
  constexpr std::uint64_t kFirstRoomWithoutSize = std::uint64_t{1} << 20;
  ByteText bytes = room(reported == 0 ? kFirstRoomWithoutSize : reported + 1);
  if (bytes.empty()) return {};
  platform::SystemInterface& system = platform::currentSystem();
  std::size_t filled = 0;
  while (true) {
    std::size_t done = 0;
    const auto read = guardedSystemCall([&] {
      return system.readFile(channel->handle.get(), bytes.data() + filled, bytes.size() - filled, &done);
    });
    if (read.failed) {
      recordError(read.error, read.code);
      return {};
    }
    filled += done;
    if (filled < bytes.size()) break;  // the read met the end
    // A file on disk that goes on beyond the size it gave is being written meanwhile: chasing
    // its end could take for ever, and what was read is no whole file anyway.
    if (channel->kind == platform::FileKind::disk && reported != 0) {
      recordError(kErrorUnspecified, platform::kErrorHandleEof);
      return {};
    }
    // A stream, or a system file that gives no size, may never end (/dev/zero,
    // /proc/self/pagemap): what no dictionary comes near is refused as too large long before
    // the memory runs out.
    if (filled >= kLongestStream) {
      recordError(kErrorOutOfMemory, platform::kErrorNotEnoughMemory);
      return {};
    }
    ByteText grown = room(std::uint64_t{bytes.size()} * 2);
    if (grown.empty()) return {};
    std::memcpy(grown.data(), bytes.data(), filled);
    bytes = std::move(grown);
  }
  if (filled == 0) return {};
  bytes.shorten(filled);
  return bytes;
}

platform::FileStamp fileStamp(FileNumber number) {
  Channel* channel = find(number);
  if (!channel) {
    recordError(kErrorBadFileNumber);
    return {};
  }
  if (channel->kind != platform::FileKind::disk) return {};
  platform::SystemInterface& system = platform::currentSystem();
  platform::FileStamp stamp;
  // Judged by the call's own result: a successful query may leave a last error behind.
  const auto stamped = guardedSystemCall([&] { return system.fileStamp(channel->handle.get(), &stamp); });
  if (!stamped.result) {
    recordError(stamped.failed ? stamped.error : kErrorUnspecified, stamped.code);
    return {};
  }
  return stamp;
}

void writeBytes(FileNumber number, const ByteText& data) {
  Channel* channel = find(number);
  if (!channel) {
    recordError(kErrorBadFileNumber);
    return;
  }
  if (channel->mode != TransferMode::binary) {
    recordError(kErrorBadFileMode);
    return;
  }
  if (data.empty()) return;
  platform::SystemInterface& system = platform::currentSystem();
  std::size_t done = 0;
  const auto written = guardedSystemCall(
      [&] { return system.writeFile(channel->handle.get(), data.data(), data.size(), &done); });
  if (written.failed) {
    recordError(written.error, written.code);
  } else if (done < data.size()) {
    recordError(kErrorDiskFull, platform::kErrorDiskFull);
  }
}

void cutFileHere(FileNumber number) {
  Channel* channel = find(number);
  if (!channel) {
    recordError(kErrorBadFileNumber);
    return;
  }
  if (channel->kind != platform::FileKind::disk) return;
  platform::SystemInterface& system = platform::currentSystem();
  const auto cut = guardedSystemCall([&] { return system.truncateFile(channel->handle.get()); });
  if (cut.failed) recordError(cut.error, cut.code);
}

void closeFile(FileNumber number) {
  Channel* channel = find(number);
  if (!channel) return;
  remove(channel);
  const auto closed = channel->handle.close();
  release(channel);
  if (closed.failed) recordError(closed.error, closed.code);
}

bool isFileOpenForTesting(FileNumber number) { return find(number) != nullptr; }

void resetFileChannels(std::int16_t start) {
  while (newest) closeFile(newest->number);
  counter = start;
}
