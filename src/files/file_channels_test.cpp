#include "files/file_channels.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "faulty_system.h"
#include "files/file_channels_testing.h"
#include "runtime/runtime_errors.h"
#include "test_support.h"

#ifndef _WIN32
#include <sys/file.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// The reset in TearDown runs while `folder` still exists, because a fixture's members are
// destroyed after TearDown. Keep that order, so that channels are dealt with before the scratch
// folder holding their files goes.
class FileChannels : public testing::Test {
 protected:
  void SetUp() override {
    resetFileChannels();
    clearErrorState();
  }
  void TearDown() override { resetFileChannels(); }

  // Opens the file on a fresh number with the program's request and returns the number.
  FileNumber open(const fs::path& path) {
    // The number is returned whether or not the open succeeded, so a test that expects a failure
    // can still ask about that number afterwards.
    const FileNumber number = nextFreeFileNumber();
    openFile(number, widePath(path));
    return number;
  }

  ScratchFolder folder;
};

// fs::permissions replaces the whole mode by default, so no write bit is left, not even the
// owner's.
void makeReadOnly(const fs::path& path) {
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

// Whether the system refuses write access to a read-only file. Wine run by root does not:
// it hands the open to the host, where root may write anything.
bool systemEnforcesReadOnly(const fs::path& path) {
  // Asks the real system for write access instead of looking at the permission bits, which say
  // nothing about a privileged user. Any failed open counts as enforcement, so the file has to
  // exist before this is called. The handle is closed again so that the probe does not itself hold
  // the file when the test opens it.
  const auto handle = platform::realSystem().createFile(str(widePath(path)).c_str(), platform::kGenericWrite, 7);
  if (handle == platform::kInvalidHandle) return true;
  platform::realSystem().closeHandle(handle);
  return false;
}

}  // namespace

TEST_F(FileChannels, NumbersRotateAndSkipOpenOnes) {
  EXPECT_EQ(nextFreeFileNumber(), 1);
  openFile(1, widePath(folder / "a"));
  closeFile(1);
  EXPECT_EQ(nextFreeFileNumber(), 2) << "a closed number is not handed out again at once";

  // Seeds the counter so that the next number is 32767. The one after that would be 1, but 1 is
  // open here, so 2 is expected.
  resetFileChannels(32766);
  openFile(1, widePath(folder / "a"));
  EXPECT_EQ(nextFreeFileNumber(), 32767);
  EXPECT_EQ(nextFreeFileNumber(), 2) << "the counter wraps past the open 1";
  EXPECT_EQ(currentErrorState(), 0);
}

TEST_F(FileChannels, AMissingFileIsCreatedEmpty) {
  const fs::path path = folder / "new.txt";
  const FileNumber number = open(path);
  EXPECT_TRUE(fs::exists(path));
  EXPECT_EQ(fileLength(number), 0u);
  EXPECT_TRUE(readBytes(number, 0).empty());
  closeFile(number);
  EXPECT_EQ(currentErrorState(), 0);
}

TEST_F(FileChannels, ReadsStopAtTheEndWithoutAnError) {
  const fs::path path = folder / "ten";
  writeWholeFile(path, "0123456789");
  const FileNumber number = open(path);
  EXPECT_EQ(fileLength(number), 10u);
  EXPECT_EQ(str(readBytes(number, 4)), "0123");
  // Four of the ten bytes are already consumed, so a request for 20 gets the remaining six, and
  // the next request gets none.
  EXPECT_EQ(str(readBytes(number, 20)), "456789");
  EXPECT_TRUE(readBytes(number, 5).empty());
  closeFile(number);
  EXPECT_EQ(currentErrorState(), 0);
}

TEST_F(FileChannels, WritingOverwritesFromTheStartAndCutsOnlyWhenAsked) {
  const fs::path path = folder / "ten";
  writeWholeFile(path, "0123456789");
  FileNumber number = open(path);
  writeBytes(number, B("abc"));
  closeFile(number);
  // Three bytes replace "012" and the other seven stay, which is why a writer of shorter content
  // has to cut the file itself.
  EXPECT_EQ(readWholeFile(path), "abc3456789") << "nothing is truncated at the open or close";

  number = open(path);
  writeBytes(number, B("xy"));
  // The cut falls at the current position: after two bytes written from the start, the file ends
  // at length 2.
  cutFileHere(number);
  closeFile(number);
  EXPECT_EQ(readWholeFile(path), "xy");
  EXPECT_EQ(currentErrorState(), 0);
}

TEST_F(FileChannels, AReadOnlyFileOpensForReadingAndRefusesWrites) {
  const fs::path path = folder / "locked.txt";
  writeWholeFile(path, "kept");
  makeReadOnly(path);
  if (!systemEnforcesReadOnly(path)) GTEST_SKIP() << "this system lets the user write read-only files";
  const FileNumber number = open(path);
  EXPECT_EQ(currentErrorState(), 0) << "the open falls back to read access";
  EXPECT_EQ(str(readBytes(number, 4)), "kept");
  writeBytes(number, B("new"));
  EXPECT_EQ(currentErrorState(), 70);
  // Cleared so that the second 70 can come only from the cut, not from the refused write before
  // it.
  clearErrorState();
  cutFileHere(number);
  EXPECT_EQ(currentErrorState(), 70);
  closeFile(number);
  EXPECT_EQ(readWholeFile(path), "kept");
}

TEST_F(FileChannels, AFileHeldOpenElsewhereIsASharingViolation) {
  const fs::path path = folder / "held.txt";
  writeWholeFile(path, "x");
  const FileNumber holder = open(path);
  const FileNumber second = nextFreeFileNumber();
  // The first channel is still open, so the conflict arises even between two numbers of the same
  // process.
  openFile(second, widePath(path));
  EXPECT_EQ(currentErrorState(), 70);
  EXPECT_FALSE(isFileOpenForTesting(second));
  clearErrorState();
  // Using the number after its failed open gives 52, the error of a number that is not open, and
  // no longer the sharing violation.
  EXPECT_EQ(fileLength(second), 0u);
  EXPECT_EQ(currentErrorState(), 52);
  closeFile(holder);
}

#ifndef _WIN32
TEST_F(FileChannels, AFileLockedByAnotherProcessIsASharingViolation) {
  const fs::path path = folder / "held.txt";
  writeWholeFile(path, "x");
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  // The child takes the lock because the conflict has to come from another process. It leaves
  // through _exit, so it never returns into the test runner's code or runs the exit handlers it
  // inherited.
  const pid_t child = fork();
  if (child == 0) {
    const int fd = ::open(path.c_str(), O_RDWR);
    flock(fd, LOCK_EX);
    (void)!write(ready[1], "r", 1);
    // Keeps the lock held while the parent tests. The limit also ends the child by itself if the
    // parent leaves early at a failed assertion.
    sleep(30);
    _exit(0);
  }
  char signal;
  // Blocks until the child reports that it has tried for the lock. Without this wait the open
  // below could run first and succeed.
  ASSERT_EQ(read(ready[0], &signal, 1), 1);
  open(path);
  EXPECT_EQ(currentErrorState(), 70);
  // Ends the child at once instead of waiting out its sleep; waitpid then reaps it so that no
  // zombie stays behind.
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
}

TEST_F(FileChannels, DevicesAndPipesHaveNoLengthAndDoNotBlock) {
  const fs::path fifo = folder / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  FileNumber number = open(fifo);
  EXPECT_EQ(fileLength(number), 0u);
  EXPECT_TRUE(readBytes(number, fileLength(number)).empty());
  closeFile(number);
  number = open("/dev/zero");
  EXPECT_EQ(fileLength(number), 0u);
  closeFile(number);
  EXPECT_EQ(currentErrorState(), 0);
}

// Held by another program (here: by another open), a pipe is refused, as its readers would each
// take part of what it sends; a device is one node for everybody, and opens all the same.
TEST_F(FileChannels, APipeHeldElsewhereIsRefusedADeviceIsNot) {
  const fs::path fifo = folder / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  // A node of /dev/null's own kind, so that the lock taken here is on no device others use.
  const fs::path device = folder / "null";
  if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) GTEST_SKIP() << "no device nodes may be made here";
  for (const fs::path& node : {fifo, device}) {
    const int locker = ::open(node.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(locker, 0);
    ASSERT_EQ(flock(locker, LOCK_EX | LOCK_NB), 0);
    clearErrorState();
    const FileNumber number = open(node);
    EXPECT_EQ(currentErrorState(), node == fifo ? 70 : 0) << node;
    EXPECT_EQ(isFileOpenForTesting(number), node == device) << node;
    closeFile(number);
    ::close(locker);
  }
}
#endif

// Each row gives a name, a channel number and the expected error. The row with number -1 has a
// perfectly good name, so its 52 is about the number alone; the row with the missing folders gets
// 76, not the 64 of a malformed name.
TEST_F(FileChannels, RefusedNamesAndNumbers) {
  const struct {
    std::u16string name;
    FileNumber number;
    ErrorNumber expected;
  } rows[] = {
      {u"", 1, 64},
      {str(widePath(folder / "a*b")), 1, 64},
      {str(widePath(folder / "a?b")), 1, 64},
      {str(widePath(folder.path())) + u"/" + std::u16string(300, u'n'), 1, 64},
      {str(widePath(folder / "fine")), -1, 52},
      {str(widePath(folder / "no" / "such" / "folder.txt")), 1, 76},
      {str(widePath(folder.path())), 1, 70},  // a folder is no file
  };
  for (const auto& row : rows) {
    clearErrorState();
    openFile(row.number, W(row.name));
    EXPECT_EQ(currentErrorState(), row.expected) << testing::PrintToString(row.name);
    EXPECT_FALSE(isFileOpenForTesting(row.number));
  }
  // File systems outside Windows generally allow a star in a name, so this shows that the refusal
  // left no such file behind.
  EXPECT_FALSE(fs::exists(folder / "a*b"));
}

TEST_F(FileChannels, ANumberAlreadyOpenIsRefusedAndKept) {
  writeWholeFile(folder / "one", "1");
  openFile(3, widePath(folder / "one"));
  openFile(3, widePath(folder / "two"));
  EXPECT_EQ(currentErrorState(), 55);
  EXPECT_FALSE(fs::exists(folder / "two"));
  // The refused second open must leave channel 3 on its first file, at its old position: the byte
  // read is still the "1" of that file.
  EXPECT_EQ(str(readBytes(3, 1)), "1");
  closeFile(3);
}

TEST_F(FileChannels, ChannelsThatAreNotOpen) {
  closeFile(9);
  EXPECT_EQ(currentErrorState(), 0) << "closing a free number is no error";
  const struct {
    // The lambdas capture nothing, so they convert to a plain function pointer, and they drop
    // their results so that calls with different return types fit one table.
    void (*operation)();
  } rows[] = {
      {[] { fileLength(9); }},
      {[] { readBytes(9, 1); }},
      {[] { writeBytes(9, B("x")); }},
  };
  for (const auto& row : rows) {
    clearErrorState();
    row.operation();
    EXPECT_EQ(currentErrorState(), 52);
  }
  // A channel opened in text mode is open, yet byte transfers on it are refused with 54; 52 is
  // kept for numbers that are not open.
  OpenRequest textMode;
  textMode.mode = TransferMode::text;
  openFile(4, widePath(folder / "t"), textMode);
  clearErrorState();
  readBytes(4, 1);
  EXPECT_EQ(currentErrorState(), 54);
  clearErrorState();
  writeBytes(4, B("x"));
  EXPECT_EQ(currentErrorState(), 54);
  closeFile(4);
}

TEST_F(FileChannels, FaultsThatCannotBeMadeForReal) {
  const fs::path path = folder / "out";
  {
    FaultySystem system;
    system.failCall(FaultySystem::kWrite, platform::kErrorDiskFull);
    const FileNumber number = open(path);
    writeBytes(number, B("abcdefgh"));
    EXPECT_EQ(currentErrorState(), 61) << "a full disk";
    clearErrorState();
    system.failCall(FaultySystem::kClose, platform::kErrorInvalidHandle);
    closeFile(number);
    EXPECT_EQ(currentErrorState(), 51);
    EXPECT_FALSE(isFileOpenForTesting(number)) << "the number is free even after a failed close";
  }
  {
    FaultySystem system;
    // The open itself runs into the seek fault, so it fails as a whole and leaves its number free.
    system.failCall(FaultySystem::kSeek, platform::kErrorGenFailure);
    const FileNumber number = open(path);
    EXPECT_EQ(currentErrorState(), 72);
    EXPECT_FALSE(isFileOpenForTesting(number));
    clearErrorState();
    // The faults belong to different calls, so the order of arming them does not matter: the
    // length query meets its own first and gives 51, then the read gives 70. Nothing is cleared in
    // between, so the later error has to replace the earlier one.
    system.failCall(FaultySystem::kRead, platform::kErrorSharingViolation);
    system.failCall(FaultySystem::kFileSize, platform::kErrorInvalidHandle);
    const FileNumber again = open(path);
    EXPECT_EQ(fileLength(again), 0u);
    EXPECT_EQ(currentErrorState(), 51);
    EXPECT_TRUE(readBytes(again, 4).empty());
    EXPECT_EQ(currentErrorState(), 70);
    closeFile(again);
  }
}

TEST_F(FileChannels, AnOpenOfExistingFilesNeverCreatesOne) {
  writeWholeFile(folder / "there", "x");
  OpenRequest existing;
  existing.creation = platform::kOpenExisting;
  // The last two rows separate a missing file in an existing folder (53) from a missing folder
  // (76).
  const struct {
    fs::path path;
    ErrorNumber error;
    std::uint32_t systemCode;
  } rows[] = {
      {folder / "there", kNoError, 0},
      {folder / "absent", 53, platform::kErrorFileNotFound},
      {folder / "gone" / "absent", 76, platform::kErrorPathNotFound},
  };
  for (const auto& row : rows) {
    clearErrorState();
    FailureWatch watch;
    const FileNumber number = nextFreeFileNumber();
    openFile(number, widePath(row.path), existing);
    EXPECT_EQ(watch.first().number, row.error) << row.path;
    EXPECT_EQ(watch.first().systemCode, row.systemCode) << row.path << ": the system's own code is kept";
    EXPECT_EQ(isFileOpenForTesting(number), row.error == kNoError) << row.path;
    EXPECT_FALSE(createdByOpen(number)) << row.path;
    // Two of the rows never opened the number; closing a free number is no error, so the call can
    // stand for every row.
    closeFile(number);
  }
  EXPECT_FALSE(fs::exists(folder / "absent"));
  EXPECT_FALSE(fs::exists(folder / "gone"));
}

TEST_F(FileChannels, AnOpenTellsWhetherItMadeTheFile) {
  writeWholeFile(folder / "there", "x");
  const FileNumber made = open(folder / "new");
  const FileNumber found = open(folder / "there");
  EXPECT_TRUE(createdByOpen(made));
  EXPECT_FALSE(createdByOpen(found));
  closeFile(made);
  EXPECT_FALSE(createdByOpen(made)) << "a closed number has no file";
  closeFile(found);
}

TEST_F(FileChannels, AFailedOpenTakesBackTheFileItMade) {
  writeWholeFile(folder / "there", "old");
  FaultySystem system;
  // A seek needs an open file, so by the time this fault strikes the new file already exists and
  // the open has to remove it again.
  system.failCall(FaultySystem::kSeek, platform::kErrorGenFailure);
  const FileNumber made = open(folder / "new");
  EXPECT_FALSE(isFileOpenForTesting(made));
  EXPECT_FALSE(fs::exists(folder / "new"));
  system.failCall(FaultySystem::kSeek, platform::kErrorGenFailure, 2);
  const FileNumber found = open(folder / "there");
  EXPECT_FALSE(isFileOpenForTesting(found));
  EXPECT_EQ(readWholeFile(folder / "there"), "old") << "a file that was there stays";
}

TEST_F(FileChannels, AWriteThatMovesFewerBytesIsAFullDisk) {
  FaultySystem system;
  system.shortenWrite(1);
  const FileNumber number = open(folder / "out");
  FailureWatch watch;
  writeBytes(number, B("abcdefgh"));
  EXPECT_EQ(watch.first().number, 61);
  EXPECT_EQ(watch.first().systemCode, platform::kErrorDiskFull);
  closeFile(number);
}
