/*
 * Checks how a path is split into its parts, first on fixed paths and then on the path of the
 * running test program.
 */
#include "command_line/program_location.h"

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "test_support.h"

TEST(PathPart, SplitsAtTheLastSeparator) {
  const char16_t s = platform::kPathSeparator;
  // Puts the platform's separator in place of each backslash, so the same sample paths serve on
  // every system.
  const auto path = [s](std::u16string text) {
    for (char16_t& c : text) {
      if (c == u'\\') c = s;
    }
    return text;
  };
  const WideText app = W(path(u"D:\\Tools\\app.exe"));
  EXPECT_EQ(str(pathPart(app, PathPart::extension)), u".exe");
  EXPECT_EQ(str(pathPart(app, PathPart::whole)), path(u"D:\\Tools\\app.exe"));
  EXPECT_EQ(str(pathPart(app, PathPart::name)), u"app");
  EXPECT_EQ(str(pathPart(app, PathPart::fileName)), u"app.exe");
  EXPECT_EQ(str(pathPart(app, PathPart::folder)), path(u"D:\\Tools\\"));
  EXPECT_EQ(str(pathPart(app, PathPart{9})), u"app") << "a part with no name";
  // The only full stop lies in the folder's name, before the file name starts, so it must not
  // count as an extension.
  const WideText bare = W(path(u"D:\\Tools.2\\app"));
  EXPECT_EQ(str(pathPart(bare, PathPart::extension)), u"");
  EXPECT_EQ(str(pathPart(bare, PathPart::name)), u"app");
}

TEST(ProgramLocation, TheRunningExecutable) {
  const std::u16string folder = str(programFolder());
  const std::u16string whole = str(programPathPart(PathPart::whole));
  // Stops here on an empty folder, since back() below needs at least one character.
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), platform::kPathSeparator);
  EXPECT_EQ(whole, folder + str(programPathPart(PathPart::fileName)));
  EXPECT_NE(whole.find(u"nletter_tests"), std::u16string::npos);
}
