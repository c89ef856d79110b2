/*
 * Runs moduleFailureReason over a table of loader texts and checks that each comes back unchanged
 * with the expected advice appended. Several rows satisfy more than one condition, so the table
 * also pins the order in which the function tests them: memory first, then a library not found,
 * then the module itself.
 */
#include "dialogs/module_failure.h"

#include <gtest/gtest.h>

namespace {

// The module rows must begin with exactly this path, since only a match at the start of the text
// makes the failure the module's own.
constexpr const char* kModule = "/opt/nletter/nletter-gtk.so";

// The name becomes part of the test's name, so it must be unique and hold only letters and digits,
// as GoogleTest requires. An empty told means that no advice is added.
struct LoaderCase {
  const char* name;
  const char* said;
  bool outOfMemory;
  const char* told;  // what follows the loader's words
};

class ModuleFailureReason : public testing::TestWithParam<LoaderCase> {};

// The loader's texts as glibc writes them, under an address-space limit, without GTK, with a
// module gone wrong.
INSTANTIATE_TEST_SUITE_P(
    LoaderTexts, ModuleFailureReason,
    testing::Values(
        LoaderCase{"mapGtk", "libgdk-3.so.0: failed to map segment from shared object", false,
                   "; there is too little memory for them"},
        LoaderCase{"mapOther", "libgio-2.0.so.0: failed to map segment from shared object", false,
                   "; there is too little memory for them"},
        LoaderCase{"mapModule", "/opt/nletter/nletter-gtk.so: failed to map segment from shared object", false,
                   "; there is too little memory for them"},
        LoaderCase{"allocate", "libatk-1.0.so.0: cannot create shared object descriptor: Cannot allocate memory",
                   false, "; there is too little memory for them"},
        LoaderCase{"tls", "libGLX.so.0: cannot allocate memory in static TLS block", false,
                   "; there is too little memory for them"},
        LoaderCase{"errnoOnly", "libpango-1.0.so.0: error while loading shared libraries", true,
                   "; there is too little memory for them"},
        LoaderCase{"noGtk", "libgtk-3.so.0: cannot open shared object file: No such file or directory", false,
                   "; they need GTK 3"},
        LoaderCase{"noGdk", "libgdk-3.so.0: cannot open shared object file: No such file or directory", true,
                   "; they need GTK 3"},
        LoaderCase{"noOtherLibrary", "libX11.so.6: cannot open shared object file: No such file or directory",
                   false, "; a library they need is missing"},
        LoaderCase{"noModule", "/opt/nletter/nletter-gtk.so: invalid ELF header", false, "; install nletter again"},
        LoaderCase{"shortModule", "/opt/nletter/nletter-gtk.so: file too short", false, "; install nletter again"},
        LoaderCase{"moduleGoneMeanwhile",
                   "/opt/nletter/nletter-gtk.so: cannot open shared object file: No such file or directory", false,
                   "; install nletter again"},
        LoaderCase{"other", "libfoo.so.1: version `FOO_2' not found", false, ""}),
    [](const testing::TestParamInfo<LoaderCase>& info) { return std::string(info.param.name); });

// The flag alone decides errnoOnly, but noGdk sets it too and still expects the GTK advice,
// because a file not found outranks the error number. The row mapModule starts with the module's
// path yet expects the memory advice, as the words about memory are tested earlier.
TEST_P(ModuleFailureReason, SaysWhatTheLoaderSaidAndWhatToDo) {
  const LoaderCase& c = GetParam();
  EXPECT_EQ(moduleFailureReason(c.said, kModule, c.outOfMemory), std::string(c.said) + c.told);
}

}  // namespace
