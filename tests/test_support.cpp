#include "test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "base/float_state.h"

namespace {

// Every test runs under the program's own floating-point control word, as the program does.
class ProgramFloatEnvironment : public testing::Environment {
 public:
  void SetUp() override { platform::setX87ControlWord(platform::kProgramControlWord); }
};

const auto* const environment = testing::AddGlobalTestEnvironment(new ProgramFloatEnvironment);

}  // namespace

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
  path_ = std::filesystem::temp_directory_path() / name;
  std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // Read-only leftovers must not survive: give every entry its write permission back first.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  }
  std::filesystem::remove_all(path_, ignored);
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
