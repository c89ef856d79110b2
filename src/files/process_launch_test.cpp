#include "files/process_launch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "command_line/program_location.h"
#include "runtime/runtime_errors.h"
#include "test_support.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#endif

namespace fs = std::filesystem;

namespace {

// The stand-in editor is built beside the tests.
std::u16string fakeEditor() {
#ifdef _WIN32
  return str(programFolder()) + u"fake_editor.exe";
#else
  return str(programFolder()) + u"fake_editor";
#endif
}

void setEnvironment(const char* name, const std::string& value) {
#ifdef _WIN32
  _putenv_s(name, value.c_str());
#else
  setenv(name, value.c_str(), 1);
#endif
}

// As the extraction starts the editor: a normal window, waited for.
std::int32_t launchAndWait(const WideText& command) {
  return launchProgram(command, kSwShowNormal, LaunchWait::untilEnded, HandleInheritance::none);
}

class LaunchProgram : public testing::Test {
 protected:
  void SetUp() override {
    clearErrorState();
    setEnvironment("NLETTER_EDITOR_LOG", (folder / "editor.log").string());
    // 7 differs from the 0 that launchProgram returns on failure, so a test can tell the child's
    // exit code from a launch that never happened.
    setEnvironment("NLETTER_EDITOR_EXIT", "7");
    setEnvironment("NLETTER_EDITOR_SLEEP_MS", "0");
  }
  ScratchFolder folder;
};

}  // namespace

TEST_F(LaunchProgram, WaitsForTheProgramAndGivesItsExitCode) {
  const fs::path file = folder / "My Words.txt";
  writeWholeFile(file, "abc");
  // The file name holds a blank, so without its own quotes it would reach the editor as two
  // arguments.
  const std::u16string command = u"\"" + fakeEditor() + u"\" \"" + str(widePath(file)) + u"\"";
  EXPECT_EQ(launchAndWait(W(command)), 7);
  EXPECT_EQ(readWholeFile(folder / "editor.log"), "<" + file.string() + "> sizes 3\n");
  EXPECT_EQ(currentErrorState(), 0);
}

TEST_F(LaunchProgram, AMissingProgramIs53AndNothingWaits) {
  EXPECT_EQ(launchAndWait(W(u"nletter-no-such-editor-here \"x.txt\"")), 0);
  EXPECT_EQ(currentErrorState(), 53);
  EXPECT_FALSE(fs::exists(folder / "editor.log"));
}

TEST_F(LaunchProgram, ALongCommandReachesTheProgramWhole) {
  const std::string longArgument(400, 'w');
  const std::u16string command = u"\"" + fakeEditor() + u"\" " + std::u16string(longArgument.begin(), longArgument.end());
  EXPECT_EQ(launchAndWait(W(command)), 7);
  EXPECT_EQ(readWholeFile(folder / "editor.log"), "<" + longArgument + "> sizes -1\n");
}

// A program of the name we start, left where the run happens to stand (a downloads folder), is
// never the one started: not before the PATH, as Windows' own search would have it, nor through
// PATH entries that name the current folder. The copy on the PATH is the one started.
TEST_F(LaunchProgram, ABareNameIsNeverFoundInTheCurrentFolder) {
#ifdef _WIN32
  const std::string program = "nletterprobe.exe", separator = ";";
#else
  const std::string program = "nletterprobe", separator = ":";
#endif
  const fs::path here = folder / "here", bin = folder / "bin";
  fs::create_directories(here / "rel");
  fs::create_directory(bin);
  for (const fs::path& copy : {here / program, here / "rel" / program, bin / program}) {
    fs::copy_file(fs::path(fakeEditor()), copy);
  }
  const fs::path where = folder / "where.log";
  setEnvironment("NLETTER_EDITOR_WHERE_LOG", where.string());
  const struct {
    std::string path;
    bool found;  // the copy on the PATH; otherwise none
  } rows[] = {
      {bin.string(), true},
      {"." + separator + separator + bin.string(), true},  // ".", then an empty entry
      {"rel" + separator + bin.string() + separator, true},
      {"." + separator + "rel", false},
  };
  const char* path = std::getenv("PATH");
  const std::string previous = path ? path : "";
  const fs::path start = fs::current_path();
  fs::current_path(here);
  for (const auto& row : rows) {
    clearErrorState();
    fs::remove(where);
    setEnvironment("PATH", row.path);
    const std::int32_t code = launchAndWait(W(u"nletterprobe \"x.txt\""));
    if (row.found) {
      EXPECT_EQ(code, 7) << row.path;
      const std::string started = readWholeFile(where);
      EXPECT_TRUE(!started.empty() && fs::equivalent(fs::path(std::u8string(started.begin(), started.end() - 1)), bin / program))
          << row.path << ": " << started;
    } else {
      EXPECT_EQ(code, 0) << row.path;
      EXPECT_EQ(currentErrorState(), 53) << row.path;
      EXPECT_FALSE(fs::exists(where)) << row.path;
    }
  }
  fs::current_path(start);
  setEnvironment("PATH", previous);
  setEnvironment("NLETTER_EDITOR_WHERE_LOG", "");
}

#ifndef _WIN32
TEST_F(LaunchProgram, WithoutWaitingGivesTheProcessIdentifierAtOnce) {
  setEnvironment("NLETTER_EDITOR_SLEEP_MS", "30000");
  const std::int32_t pid = launchProgram(W(u"\"" + fakeEditor() + u"\""), kSwShowNormal, LaunchWait::returnAtOnce,
                                         HandleInheritance::none);
  ASSERT_GT(pid, 0);
  EXPECT_EQ(kill(pid, 0), 0) << "the program is still running";
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

TEST_F(LaunchProgram, FindsTheProgramOnThePathWhateverItsCase) {
  fs::create_directory(folder / "bin");
  fs::copy_file(fs::path(fakeEditor()), folder / "bin" / "scite");
  // PATH belongs to the whole process: it is copied before it is changed, and put back ahead of
  // the checks so that later tests see the old one.
  const std::string previous = std::getenv("PATH") ? std::getenv("PATH") : "";
  // Only this folder: an editor installed on the machine (Debian's is /usr/bin/SciTE) would win.
  setEnvironment("PATH", (folder / "bin").string());
  const std::int32_t code = launchAndWait(W(u"SciTE \"a b.txt\""));
  setEnvironment("PATH", previous);
  EXPECT_EQ(code, 7);
  EXPECT_EQ(readWholeFile(folder / "editor.log"), "<a b.txt> sizes -1\n");
}

// What the Windows call reports here is the system's own (Wine says 2 where Windows says 3);
// the POSIX rendering must give what Windows gives.
TEST_F(LaunchProgram, AMissingFolderOnTheProgramsPathIs76) {
  writeWholeFile(folder / "file.txt", "not a folder");
  const std::u16string scratch = str(widePath(folder.path()));
  const std::u16string programs[] = {
      scratch + u"/no-such-dir/SciTE",
      u"nletter-no-such-dir/SciTE",  // relative to the current folder
      scratch + u"/no/such/SciTE",
      scratch + u"/file.txt/SciTE",  // a file where a folder should be
  };
  for (const std::u16string& program : programs) {
    clearErrorState();
    EXPECT_EQ(launchAndWait(W(u"\"" + program + u"\" \"x.txt\"")), 0) << testing::PrintToString(program);
    EXPECT_EQ(currentErrorState(), 76) << testing::PrintToString(program);
  }
  EXPECT_FALSE(fs::exists(folder / "editor.log"));
}

TEST_F(LaunchProgram, AFileThatIsNoProgram) {
  writeWholeFile(folder / "notes", "just text");
  // Here the execute permission is set but the contents are no program, which gives 75; the file
  // plain below lacks the permission and gives 70.
  fs::permissions(folder / "notes", fs::perms::owner_all);
  EXPECT_EQ(launchAndWait(W(u"\"" + str(widePath(folder / "notes")) + u"\"")), 0);
  EXPECT_EQ(currentErrorState(), 75);
  clearErrorState();
  writeWholeFile(folder / "plain", "x");
  fs::permissions(folder / "plain", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(launchAndWait(W(u"\"" + str(widePath(folder / "plain")) + u"\"")), 0);
  EXPECT_EQ(currentErrorState(), 70);
}

TEST_F(LaunchProgram, AProgramKilledBySignalGivesTheShellsCode) {
  const std::u16string command = u"/bin/sh -c \"kill -9 $$\"";
  // The shell replaces $$ with its own process number and so kills itself with signal 9; the
  // expected result is 128 + 9 = 137.
  EXPECT_EQ(launchAndWait(W(command)), 128 + 9);
}
#endif
