#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "base/float_state.h"
#include "base/utf8_strings.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

// Older GoogleTest releases name their flags only this way.
#ifndef GTEST_FLAG_GET
#define GTEST_FLAG_GET(name) ::testing::GTEST_FLAG(name)
#endif

namespace {

void removeEverything(const std::filesystem::path& folder) {
  std::error_code ignored;
  // Read-only leftovers must not survive: give every entry its write permission back first.
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  }
  std::filesystem::remove_all(folder, ignored);
}

// Every test runs under the program's own floating-point control word, as the program does.
class ProgramFloatEnvironment : public testing::Environment {
 public:
  void SetUp() override { platform::setX87ControlWord(platform::kProgramControlWord); }
};

#ifndef _WIN32
// On Linux the ANSI code page follows the locale's language, and the tests of the conversions
// are written for the Western one: whatever the machine's locale, the run uses C. (Tests of the
// choice itself set the variables they need.)
class WesternLocaleEnvironment : public testing::Environment {
 public:
  void SetUp() override { setenv("LC_ALL", "C.UTF-8", 1); }
};
const auto* const locale = testing::AddGlobalTestEnvironment(new WesternLocaleEnvironment);
#endif

// The fresh folder this run works in; every scratch folder of a test is made inside it, so
// that what a death test's child leaves behind goes with it.
std::filesystem::path runFolder;

// The folder of a run is handed down to the copies of this binary that death tests start.
constexpr const char* kFolderVariable = "NLETTER_TEST_FOLDER";

// Every test runs in a fresh folder of its own, wherever the binary was started: a test that
// writes a relative path, or code that writes beside the current folder, can then never leave
// files in the source tree. A death test's child (a new start of this binary that runs one
// statement and exits without tearing down) works in its parent's folder, which the parent
// removes. At the end the start folder is the current one again first, as Windows cannot
// remove a folder that is a process's current folder.
class ScratchWorkingFolder : public testing::Environment {
 public:
  void SetUp() override {
    start_ = std::filesystem::current_path();
    const char* parents = std::getenv(kFolderVariable);
    if (!GTEST_FLAG_GET(internal_run_death_test).empty() && parents && *parents) {
      runFolder = parents;
      std::filesystem::current_path(runFolder);
      return;
    }
    std::random_device random;
    folder_ = std::filesystem::temp_directory_path() / ("nletter-tests-" + std::to_string(random()));
    std::filesystem::create_directories(folder_);
    std::filesystem::current_path(folder_);
    runFolder = folder_;
    // putenv keeps the text itself, so it lives as long as the run.
    variable_ = std::string(kFolderVariable) + "=" + folder_.string();
    putenv(variable_.data());
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::current_path(start_, ignored);
    if (!folder_.empty()) removeEverything(folder_);
  }

 private:
  std::filesystem::path start_;
  std::filesystem::path folder_;  // empty when the folder is a parent's
  std::string variable_;
};

const auto* const environment = testing::AddGlobalTestEnvironment(new ProgramFloatEnvironment);
const auto* const workingFolder = testing::AddGlobalTestEnvironment(new ScratchWorkingFolder);

}  // namespace

std::string str8(std::u16string_view units) { return utf8::fromUtf16(units); }

WideText widePath(const std::filesystem::path& path) {
  const std::u16string units = path.u16string();
  return W(units);
}

ScratchFolder::ScratchFolder() {
  std::random_device random;
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string("nletter-") + (info ? info->name() : "test") + "-" +
                     std::to_string(random());
  for (char& c : name) {
    if (c == '/' || c == '\\') c = '_';
  }
  path_ = (runFolder.empty() ? std::filesystem::temp_directory_path() : runFolder) / name;
  std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() { removeEverything(path_); }

std::FILE* scratchStream() {
  static int made = 0;
  std::random_device random;
#ifdef _WIN32
  const unsigned long process = GetCurrentProcessId();
#else
  const unsigned long process = static_cast<unsigned long>(getpid());
#endif
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
      ("nletter-stream-" + std::to_string(process) + "-" + std::to_string(++made) + "-" + std::to_string(random()));
#ifdef _WIN32
  return _wfopen(path.c_str(), L"w+bD");  // D: removed when closed
#else
  std::FILE* stream = std::fopen(path.c_str(), "w+bx");
  if (stream) std::filesystem::remove(path);
  return stream;
#endif
}

bool runningUnderWine() {
#ifdef _WIN32
  // Wine's ntdll exports its version; Windows' does not.
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
  return false;
#endif
}

std::string readWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

void writeWholeFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
