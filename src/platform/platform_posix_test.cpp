// The POSIX rendering against the real system: each call must answer as its Windows
// counterpart would, in Windows codes, so that everything above the platform layer runs one
// code path on both systems.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "platform/posix_internal.h"
#include "test_support.h"

namespace fs = std::filesystem;
using platform::kInvalidHandle;
using platform::SystemHandle;

namespace {

// The calls take zero-terminated UTF-16 names. The returned string is a temporary, so
// u16(path).c_str() is valid only until the end of the statement that makes the call.
std::u16string u16(const fs::path& path) { return path.u16string(); }

// The last error that `call` leaves, starting from a cleared one.
std::uint32_t errorAfter(const std::function<void()>& call) {
  // A call that succeeds need not touch the last error: createFile leaves it alone when it makes a
  // new file. Without the reset, such a call would seem to report whatever an earlier one left
  // behind.
  platform::realSystem().setLastError(0);
  call();
  return platform::realSystem().lastError();
}

// Runs `check` where permission bits bind: at once for an ordinary user; for root, who passes
// every permission check, in a child process that has become the unprivileged "nobody".
// Gives check's answer (below 255), or nothing when root could not give up its rights.
std::optional<int> withoutRootRights(const std::function<int()>& check) {
  // For an ordinary user the check runs in the test process itself, so whatever it opens or sets
  // stays there. For root it runs in a copy of the process, and only the exit status comes back.
  if (geteuid() != 0) return check();
  // Rights given up with setuid cannot be taken back, so a child gives them up and the test
  // process stays root for the tests that follow.
  const pid_t child = fork();
  if (child == 0) {
    constexpr uid_t kNobody = 65534;
    // The group has to go first: once the user is no longer root, setgid would be refused. Status
    // 255 is kept for this failure, which is why a check must answer with less.
    if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(255);
    // _exit skips the exit handlers and the flushing of stdio buffers copied from the parent, so
    // the child can neither print the parent's pending output again nor go on running tests.
    _exit(check());
  }
  int status = 0;
  // A failed fork, a child ended by a signal and a refused change of user all count as "could not
  // check", so none of them is mistaken for an answer.
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) == 255) {
    return std::nullopt;
  }
  return WEXITSTATUS(status);
}

// By default everybody may read and run the script and its owner may write it (mode 0755). A
// caller passes a mode without execute bits to get a file that exists but may not be run.
void makeScript(const fs::path& path, const std::string& body,
                fs::perms perms = fs::perms::owner_all | fs::perms::group_read |
                                  fs::perms::group_exec | fs::perms::others_read |
                                  fs::perms::others_exec) {
  writeWholeFile(path, "#!/bin/sh\n" + body + "\n");
  // The mode given here replaces the one the file was created with, so the umask has no say in the
  // result.
  fs::permissions(path, perms);
}

// Sets PATH for one test and puts the old one back.
class PathForTest {
 public:
  explicit PathForTest(const std::string& value) {
    // The value is copied because setenv may invalidate the pointer getenv returned. previous_
    // stays empty when PATH was not set at all, which the destructor must tell apart from a PATH
    // set to an empty text.
    if (const char* old = std::getenv("PATH")) previous_ = old;
    setenv("PATH", value.c_str(), 1);
  }
  ~PathForTest() {
    if (previous_) {
      setenv("PATH", previous_->c_str(), 1);
    } else {
      unsetenv("PATH");
    }
  }

 private:
  std::optional<std::string> previous_;
};

// Holds what the tests below share: the real system, reached directly so that a fake put in place
// elsewhere has no effect, and a scratch folder. The system is one object for the whole process,
// so its last error carries over from test to test, while googletest builds a new fixture, and
// with it a new folder member, for each test.
class PosixSystem : public testing::Test {
 protected:
  platform::SystemInterface& system = platform::realSystem();
  ScratchFolder folder;

  // Starts the command line and gives the process's exit code once it has ended, or the last
  // error of a start that failed as a negative number.
  std::int64_t run(std::u16string commandLine) {
    platform::StartedProcess started;
    system.setLastError(0);
    // createProcess wants a writable command line, so run takes its text by value and hands over
    // its own copy; the caller's table row stays as it was.
    if (!system.createProcess(commandLine.data(), 1, false, &started)) {
      // The code is widened before it is negated, because negating an unsigned 32-bit value would
      // wrap: a missing program gives -2, not 4294967294. Exit codes are never negative, so the
      // two kinds of result cannot be confused.
      return -static_cast<std::int64_t>(system.lastError());
    }
    // Without the wait the exit code could still read as "running". The handles are closed only
    // after the code has been fetched, since the code is looked up through the process handle.
    system.waitForProcess(started.process);
    std::uint32_t code = 0;
    EXPECT_TRUE(system.exitCodeOfProcess(started.process, &code));
    system.closeHandle(started.process);
    system.closeHandle(started.thread);
    return code;
  }
};

}  // namespace

TEST(PosixErrors, ErrnoBecomesTheCodeWindowsGivesForTheSameFailure) {
  const struct {
    int error;
    bool missingIsFolder;
    std::uint32_t expected;
  } rows[] = {
      {ENOENT, false, platform::kErrorFileNotFound},
      {ENOENT, true, platform::kErrorPathNotFound},  // the name was to be created: its folder is missing
      {ENOTDIR, false, platform::kErrorPathNotFound},
      {EACCES, false, platform::kErrorAccessDenied},
      {EPERM, false, platform::kErrorAccessDenied},
      {EISDIR, false, platform::kErrorAccessDenied},
      {EROFS, false, platform::kErrorWriteProtect},
      {EMFILE, false, platform::kErrorTooManyOpenFiles},
      {ENFILE, false, platform::kErrorTooManyOpenFiles},
      {ENOMEM, false, platform::kErrorNotEnoughMemory},
      {EINVAL, false, platform::kErrorInvalidParameter},
      {ENOSPC, false, platform::kErrorDiskFull},
      {EDQUOT, false, platform::kErrorDiskFull},
      {EAGAIN, false, platform::kErrorSharingViolation},  // a full pipe, or a lock held elsewhere
      {EWOULDBLOCK, false, platform::kErrorSharingViolation},
      {EBUSY, false, platform::kErrorSharingViolation},
      {ETXTBSY, false, platform::kErrorSharingViolation},
      {EIO, false, platform::kErrorGenFailure},
      {ENAMETOOLONG, false, platform::kErrorFilenameTooLong},
      {ENOEXEC, false, platform::kErrorBadExeFormat},
      {EBADF, false, platform::kErrorInvalidHandle},
      {ENXIO, false, platform::kErrorBadFileType},  // a socket opened as a file
      {ENODEV, false, platform::kErrorBadFileType},
      {ELOOP, false, platform::kErrorInvalidFunction},  // anything unforeseen
      {0, false, platform::kErrorInvalidFunction},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(platform::posix::systemCodeFromErrno(row.error, row.missingIsFolder), row.expected)
        << "errno " << row.error << (row.missingIsFolder ? " (creating)" : "");
  }
}

TEST_F(PosixSystem, CreateFileAnswersAsWindowsDoes) {
  writeWholeFile(folder / "existing", "x");
  writeWholeFile(folder / "readonly", "x");
  fs::permissions(folder / "readonly", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  writeWholeFile(folder / "held", "x");
  fs::create_directory(folder / "sub");
  // Share mode 0 takes an exclusive flock. Such a lock belongs to the open file and not to the
  // process, so the second open of "held" in the table collides with it although both come from
  // this test.
  const SystemHandle holder = system.createFile(u16(folder / "held").c_str(), platform::kGenericRead, 0);
  ASSERT_NE(holder, kInvalidHandle);

  constexpr std::uint32_t kReadWrite = platform::kGenericRead | platform::kGenericWrite;
  // The rows use createFile's default, kOpenAlways. That is why "new" succeeds with no error, an
  // existing file opens and yet leaves kErrorAlreadyExists, and a missing folder is reported as a
  // missing path. The name of 300 letters is longer than the 255 bytes Linux file systems commonly
  // allow for one name.
  const struct {
    fs::path path;
    std::uint32_t access;
    bool opens;
    std::uint32_t lastError;
  } rows[] = {
      {folder / "new", kReadWrite, true, 0},  // created
      {folder / "existing", kReadWrite, true, platform::kErrorAlreadyExists},
      {folder / "no" / "such", kReadWrite, false, platform::kErrorPathNotFound},
      {folder / "existing" / "inside", kReadWrite, false, platform::kErrorPathNotFound},
      {folder / "sub", platform::kGenericRead, false, platform::kErrorAccessDenied},
      {folder / "sub", kReadWrite, false, platform::kErrorAccessDenied},
      // Without any write permission a file is read-only for everybody, root included.
      {folder / "readonly", kReadWrite, false, platform::kErrorAccessDenied},
      {folder / "readonly", platform::kGenericRead, true, platform::kErrorAlreadyExists},
      {folder / "held", platform::kGenericRead, false, platform::kErrorSharingViolation},
      {folder / std::string(300, 'n'), kReadWrite, false, platform::kErrorFilenameTooLong},
  };
  for (const auto& row : rows) {
    SystemHandle file = kInvalidHandle;
    const std::uint32_t error = errorAfter([&] { file = system.createFile(u16(row.path).c_str(), row.access, 0); });
    EXPECT_EQ(file != kInvalidHandle, row.opens) << row.path;
    EXPECT_EQ(error, row.lastError) << row.path;
    if (file != kInvalidHandle) {
      // Closing comes after the error was taken, so it cannot disturb the value under test, and it
      // releases the exclusive lock before the next row.
      EXPECT_TRUE(system.closeHandle(file));
    }
  }
  // An open may create the file but never the folders leading to it, so "no" must still be absent.
  EXPECT_TRUE(fs::is_regular_file(folder / "new"));
  EXPECT_FALSE(fs::exists(folder / "no"));
  // The holder stays open until the table is done, because the sharing violation expected for
  // "held" depends on its lock.
  system.closeHandle(holder);
}

// A file another open holds: one that shares (a run's list, open for a moment after it took its
// name) may be replaced or removed, as Windows allows with delete sharing; one held without
// sharing may not. Only the question whether a file is unused at all sees every open.
TEST_F(PosixSystem, AFileHeldWithSharingGivesWayOneHeldWithoutDoesNot) {
  for (const std::uint32_t share : {platform::kShareDelete, 0u}) {
    const bool givesWay = share != 0;
    writeWholeFile(folder / "held", "held");
    writeWholeFile(folder / "new", "new");
    const SystemHandle holder = system.createFile(u16(folder / "held").c_str(), platform::kGenericWrite, share);
    ASSERT_NE(holder, kInvalidHandle);
    const std::uint32_t unused = errorAfter([&] { EXPECT_FALSE(system.deleteUnusedFile(u16(folder / "held").c_str())); });
    EXPECT_EQ(unused, platform::kErrorSharingViolation) << share;
    bool moved = false;
    const std::uint32_t moving =
        errorAfter([&] { moved = system.moveFileReplacing(u16(folder / "new").c_str(), u16(folder / "held").c_str()); });
    EXPECT_EQ(moved, givesWay) << share;
    EXPECT_EQ(readWholeFile(folder / "held"), givesWay ? "new" : "held") << share;
    if (!givesWay) {
      EXPECT_EQ(moving, platform::kErrorSharingViolation);
    }
    writeWholeFile(folder / "other", "other");
    const SystemHandle second = system.createFile(u16(folder / "other").c_str(), platform::kGenericWrite, share);
    ASSERT_NE(second, kInvalidHandle);
    EXPECT_EQ(system.deleteFile(u16(folder / "other").c_str()), givesWay) << share;
    EXPECT_EQ(fs::exists(folder / "other"), !givesWay) << share;
    EXPECT_TRUE(system.closeHandle(second));
    EXPECT_TRUE(system.closeHandle(holder));
    fs::remove(folder / "held");
    fs::remove(folder / "new");
    fs::remove(folder / "other");
  }
}

TEST_F(PosixSystem, PermissionBitsRefuseOthersWithAccessDenied) {
  writeWholeFile(folder / "secret", "x");
  // With no bits at all the file also lacks write permission, but createFile's own read-only check
  // applies only to opens that want to write. These opens only read, so the refusal has to come
  // from the system.
  fs::permissions(folder / "secret", fs::perms::none);
  fs::create_directory(folder / "closed");
  fs::permissions(folder / "closed", fs::perms::none);
  const struct {
    const char* what;
    std::function<void()> call;
  } rows[] = {
      {"a file nobody may read",
       [&] { system.createFile(u16(folder / "secret").c_str(), platform::kGenericRead, 0); }},
      {"a file in a folder nobody may enter",
       [&] { system.createFile(u16(folder / "closed" / "x").c_str(), platform::kGenericRead, 0); }},
      {"a search in a folder nobody may read", [&] {
         platform::FoundEntry entry;
         system.findFirstFile(u16(folder / "closed" / "*").c_str(), &entry);
       }},
  };
  for (const auto& row : rows) {
    // In the child the last error lives in the child's memory, so it travels back as the exit
    // status. The expected code, 5, fits well within the range below 255.
    const std::optional<int> error = withoutRootRights([&] { return static_cast<int>(errorAfter(row.call)); });
    if (!error) GTEST_SKIP() << "root could not give up its rights here";
    EXPECT_EQ(*error, static_cast<int>(platform::kErrorAccessDenied)) << row.what;
  }
}

TEST_F(PosixSystem, FolderSearchReportsTheAttributesWindowsWould) {
  writeWholeFile(folder / "plain", "x");
  writeWholeFile(folder / ".dotted", "x");
  writeWholeFile(folder / "readonly", "x");
  fs::permissions(folder / "readonly", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::create_directory(folder / "sub");
  fs::create_directory(folder / ".dotsub");
  ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0666), 0);
  // The links cover a missing target, a plain file, a FIFO, a read-only file and a folder, so that
  // an attribute wrongly taken from a link's target would show up.
  fs::create_symlink(folder / "gone", folder / "dangling");
  fs::create_symlink(folder / "plain", folder / "link");
  fs::create_symlink(folder / "fifo", folder / "fifolink");
  fs::create_symlink(folder / "readonly", folder / "readonlylink");
  fs::create_symlink(folder / "sub", folder / "sublink");

  // A folder lists its entries in no fixed order, so they are collected by name before they are
  // compared.
  std::map<std::u16string, std::uint32_t> found;
  platform::FoundEntry entry;
  const SystemHandle search = system.findFirstFile(u16(folder / "*").c_str(), &entry);
  ASSERT_NE(search, kInvalidHandle);
  // findFirstFile has already filled in the first entry, so it is recorded before the search moves
  // on. The last error is then read before findClose, which might change it.
  do {
    found[entry.name] = entry.attributes;
  } while (system.findNextFile(search, &entry));
  EXPECT_EQ(system.lastError(), 18u) << "the end of a search is ERROR_NO_MORE_FILES";
  EXPECT_TRUE(system.findClose(search));

  using namespace platform;
  const std::map<std::u16string, std::uint32_t> expected = {
      {u".", kAttributeHidden | kAttributeDirectory},
      {u"..", kAttributeHidden | kAttributeDirectory},
      {u"plain", 0},
      {u".dotted", kAttributeHidden},
      {u"readonly", kAttributeReadOnly},
      {u"sub", kAttributeDirectory},
      {u".dotsub", kAttributeHidden | kAttributeDirectory},
      {u"fifo", kAttributeSystem},
      // A link is a file of its own, whatever it leads to, unless it leads to a folder: the
      // deletion of a list deletes a link in its place, and nothing is written through it.
      {u"dangling", 0},
      {u"link", 0},
      {u"fifolink", 0},
      {u"readonlylink", 0},
      {u"sublink", kAttributeDirectory},
  };
  // Comparing whole maps also catches an entry that is missing or one too many, not just a wrong
  // attribute.
  EXPECT_EQ(found, expected);
}

TEST_F(PosixSystem, FolderSearchMatchesTheNamePartOnly) {
  for (const char* name : {"a.txt", "b.txt", "a", "ab.txt", "a.txt.bak"}) writeWholeFile(folder / name, "x");
  // A plain file used as if it were a folder, for the last row: the pattern's folder part must
  // name a folder, or the path counts as not found.
  writeWholeFile(folder / "file", "x");
  const struct {
    fs::path pattern;
    std::set<std::u16string> names;
    std::uint32_t error;  // of the first call when nothing matches
  } rows[] = {
      {folder / "*.txt", {u"a.txt", u"b.txt", u"ab.txt"}, 0},
      {folder / "?.txt", {u"a.txt", u"b.txt"}, 0},
      {folder / "a.*", {u"a", u"a.txt", u"a.txt.bak"}, 0},  // ".*" also takes a name without a dot
      {folder / "a.txt", {u"a.txt"}, 0},
      {folder / "nothing*", {}, platform::kErrorFileNotFound},
      {folder / "missing" / "*", {}, platform::kErrorPathNotFound},
      {folder / "file" / "*", {}, platform::kErrorPathNotFound},
  };
  for (const auto& row : rows) {
    std::set<std::u16string> names;
    platform::FoundEntry entry;
    SystemHandle search = kInvalidHandle;
    const std::uint32_t error = errorAfter([&] { search = system.findFirstFile(u16(row.pattern).c_str(), &entry); });
    if (search != kInvalidHandle) {
      do {
        names.insert(entry.name);
      } while (system.findNextFile(search, &entry));
      system.findClose(search);
    } else {
      // The error is compared only when the search failed to start. A search that fails although
      // names were expected is still caught by the comparison of the two sets, as nothing was
      // collected.
      EXPECT_EQ(error, row.error) << row.pattern;
    }
    EXPECT_EQ(names, row.names) << row.pattern;
  }
}

TEST_F(PosixSystem, TheProgramSearchFollowsThePathAsWindowsWould) {
  const fs::path first = folder / "first", second = folder / "second";
  // Each script ends with an exit code of its own, so the result tells which file was run; 8 marks
  // one that must never run.
  const struct {
    const char* what;
    std::function<void()> make;
    std::int64_t expected;  // the exit code, or the negated last error of a failed start
  } rows[] = {
      {"an exact name later on the PATH wins over a case-different one earlier",
       [&] {
         makeScript(first / "Tool", "exit 1");
         makeScript(second / "tool", "exit 2");
       },
       2},
      {"a case-different name is taken when there is no exact one", [&] { makeScript(second / "TOOL", "exit 3"); },
       3},
      {"a folder of the name is passed over",
       [&] {
         fs::create_directory(first / "tool");
         makeScript(second / "tool", "exit 4");
       },
       4},
      {"a file that may not be run is passed over for one that may",
       [&] {
         makeScript(first / "tool", "exit 8", fs::perms::owner_read | fs::perms::owner_write);
         makeScript(second / "tool", "exit 5");
       },
       5},
      {"a file that may not be run, and nothing else, is access denied",
       [&] { makeScript(first / "tool", "exit 8", fs::perms::owner_read | fs::perms::owner_write); },
       -static_cast<std::int64_t>(platform::kErrorAccessDenied)},
      {"no such program", [] {}, -static_cast<std::int64_t>(platform::kErrorFileNotFound)},
  };
  // PATH holds only these two folders, in this order, so no program installed on the machine can
  // answer to "tool". The scripts still work, because they name /bin/sh in full and use only the
  // shell's own exit.
  const PathForTest path(first.string() + ":" + second.string());
  for (const auto& row : rows) {
    // Both folders start empty for each row. A script left by an earlier row would be found by a
    // later one, and "no such program" would then start something.
    fs::remove_all(first);
    fs::remove_all(second);
    fs::create_directory(first);
    fs::create_directory(second);
    row.make();
    EXPECT_EQ(run(u"tool"), row.expected) << row.what;
  }
}

// A program of the name we start, left where the run happens to stand (a downloads folder), is
// never the one started: the PATH entries that name the current folder are passed over.
TEST_F(PosixSystem, TheProgramSearchNeverLooksInTheCurrentFolder) {
  const fs::path here = folder / "here", bin = folder / "bin";
  fs::create_directories(here / "rel");
  fs::create_directory(bin);
  makeScript(here / "tool", "exit 6");
  makeScript(here / "rel" / "tool", "exit 6");
  makeScript(bin / "tool", "exit 2");
  const struct {
    std::string path;
    std::int64_t expected;
  } rows[] = {
      {":" + bin.string(), 2},        // an empty entry first
      {bin.string() + ":", 2},        // ...or last
      {"." + std::string(":") + bin.string(), 2},
      {"rel:" + bin.string(), 2},     // a folder below the current one
      {"", -static_cast<std::int64_t>(platform::kErrorFileNotFound)},
      {".:rel::", -static_cast<std::int64_t>(platform::kErrorFileNotFound)},
  };
  const fs::path previous = fs::current_path();
  fs::current_path(here);
  for (const auto& row : rows) {
    const PathForTest path(row.path);
    EXPECT_EQ(run(u"tool"), row.expected) << "PATH=" << row.path;
    EXPECT_EQ(run(u"TOOL"), row.expected) << "whatever the case, PATH=" << row.path;
  }
  fs::current_path(previous);
}

TEST_F(PosixSystem, AProcessIsStartedWaitedForAndGivesItsExitCode) {
  // printf repeats its format for each argument, so every argument lands in its own pair of
  // brackets and a wrong split shows in args.out. The file is written beside the script, wherever
  // the test runs.
  makeScript(folder / "args", "printf '<%s>' \"$@\" > \"$(dirname \"$0\")/args.out\"; exit 9");
  const struct {
    std::u16string commandLine;
    std::int64_t expected;
  } rows[] = {
      {u"/bin/sh -c \"exit 7\"", 7},
      {u"/bin/sh -c \"kill -9 $$\"", 128 + 9},  // killed: the code a shell would give
      {u"\"" + u16(folder / "args") + u"\" a \"b c\" d\\\"e", 9},
      {u"", -static_cast<std::int64_t>(platform::kErrorFileNotFound)},
      {u"\"" + u16(folder / "none") + u"\"", -static_cast<std::int64_t>(platform::kErrorFileNotFound)},
  };
  for (const auto& row : rows) EXPECT_EQ(run(row.commandLine), row.expected) << testing::PrintToString(row.commandLine);
  // run waited for the script to end, so the file is complete by now. The backslash before the
  // quote in the third command line makes it a literal character, which gives d"e as one argument.
  EXPECT_EQ(readWholeFile(folder / "args.out"), "<a><b c><d\"e>") << "Windows splitting, no shell between";
}

TEST_F(PosixSystem, AProcessStillRunningIsStillActive) {
  // The child waits on a FIFO until the test writes to it: no timing is involved.
  ASSERT_EQ(mkfifo((folder / "go").c_str(), 0666), 0);
  // The shell blocks while opening the FIFO until someone opens it for writing, so the child is
  // certain to be alive when its exit code is first asked for.
  std::u16string line = u"/bin/sh -c \"read x < '" + u16(folder / "go") + u"'; exit 6\"";
  platform::StartedProcess started;
  ASSERT_TRUE(system.createProcess(line.data(), 1, false, &started));
  EXPECT_GT(started.processId, 0u);
  std::uint32_t code = 0;
  EXPECT_TRUE(system.exitCodeOfProcess(started.process, &code));
  EXPECT_EQ(code, 259u) << "STILL_ACTIVE";
  // The newline completes the child's read, and the child then goes on to its exit 6.
  writeWholeFile(folder / "go", "\n");
  system.waitForProcess(started.process);
  system.waitForProcess(started.process);  // waiting again for an ended process returns at once
  EXPECT_TRUE(system.exitCodeOfProcess(started.process, &code));
  EXPECT_EQ(code, 6u);
  EXPECT_TRUE(system.exitCodeOfProcess(started.process, &code)) << "the code stays until the handle is closed";
  EXPECT_EQ(code, 6u);
  EXPECT_TRUE(system.closeHandle(started.process));
  EXPECT_TRUE(system.closeHandle(started.thread));
}

TEST(PosixExecutablePath, GivesTheWholePathOrTheRoomItNeeds) {
  // Reads the same link by another route, so the expected path does not come from the function
  // under test.
  const std::u16string expected = fs::read_symlink("/proc/self/exe").u16string();
  char16_t buffer[4096];
  ASSERT_LT(expected.size() + 1, std::size(buffer));
  EXPECT_EQ(platform::executablePath(buffer, std::size(buffer)), expected.size());
  EXPECT_EQ(std::u16string(buffer), expected);
  // These calls pin the exact limit. For a path of 20 units, a capacity of 21 holds it with its
  // terminator and returns 20, while a capacity of 20 returns the 21 needed. A result below the
  // capacity therefore means success.
  EXPECT_EQ(platform::executablePath(buffer, expected.size() + 1), expected.size()) << "room for the terminator only";
  EXPECT_EQ(platform::executablePath(buffer, expected.size()), expected.size() + 1) << "one unit short";
  // The size is checked before anything is copied, so a null buffer of capacity 0 can be used to
  // ask for the room needed.
  EXPECT_EQ(platform::executablePath(nullptr, 0), expected.size() + 1);
}

// An interruption that comes while a file is being made, before it is armed for removal, waits
// until it is armed and then removes it, whichever thread the system hands it to (the windows'
// toolkit has threads of its own, which a mask set by the program's thread does not cover).
TEST(PosixInterruptions, OneTakenByAnotherThreadWhileHeldRemovesTheFileOnceArmed) {
  ScratchFolder folder;
  const fs::path file = folder / "~draft.tmp";
  const std::u16string name = u16(file);
  EXPECT_EXIT(
      {
        platform::holdInterruptions();
        std::ofstream(file) << "half written";
        std::thread([] { pthread_kill(pthread_self(), SIGTERM); }).join();
        if (!fs::exists(file)) std::_Exit(3);  // the interruption was not held
        platform::removeOnInterruption(name.c_str(), kInvalidHandle);
        platform::releaseInterruptions();
        std::_Exit(4);  // the held interruption was lost
      },
      testing::KilledBySignal(SIGTERM), "");
  EXPECT_FALSE(fs::exists(file));
}
