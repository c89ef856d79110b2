#include "files/file_deletion.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "faulty_system.h"
#include "runtime/runtime_errors.h"
#include "test_support.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace {

class DeleteMatchingFiles : public testing::Test {
 protected:
  void SetUp() override { clearErrorState(); }
  void make(std::string_view name) { writeWholeFile(folder / name, "x"); }
  bool has(std::string_view name) { return fs::exists(folder / name); }
  WideText pattern(std::string_view name) { return widePath(folder / name); }
  ScratchFolder folder;
};

void makeReadOnly(const fs::path& path) {
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

}  // namespace

TEST_F(DeleteMatchingFiles, AnExistingFileGoesAMissingOneIs53) {
  make("3_letter_wordsX19.txt");
  deleteMatchingFiles(pattern("3_letter_wordsX19.txt"));
  EXPECT_FALSE(has("3_letter_wordsX19.txt"));
  EXPECT_EQ(currentErrorState(), 0);
  deleteMatchingFiles(pattern("3_letter_wordsX19.txt"));
  EXPECT_EQ(currentErrorState(), 53);
  clearErrorState();
  // A missing folder gives the same 53 as a missing file, because the deletion reports any search
  // that cannot start as nothing found.
  deleteMatchingFiles(pattern("no-folder/x.txt"));
  EXPECT_EQ(currentErrorState(), 53);
  clearErrorState();
  deleteMatchingFiles(WideText());
  EXPECT_EQ(currentErrorState(), 0) << "an empty pattern does nothing";
}

TEST_F(DeleteMatchingFiles, AFolderPatternTakesItsOrdinaryFilesOnly) {
  make("a.txt");
  make("noext");
  fs::create_directory(folder / "sub");
  writeWholeFile(folder / "sub" / "inner.txt", "x");
#ifdef _WIN32
  make("hidden.txt");
  SetFileAttributesW((folder / "hidden.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
  const char* hidden = "hidden.txt";
#else
  // Outside Windows a leading dot is what marks a file as hidden, so no attribute has to be set.
  make(".hidden");
  const char* hidden = ".hidden";
#endif
  // The separator at the end is what makes this a folder pattern, to which "*.*" is added. Without
  // it the pattern would name the scratch folder itself.
  deleteMatchingFiles(W(str(widePath(folder.path())) + std::u16string(1, platform::kPathSeparator)));
  EXPECT_EQ(currentErrorState(), 0);
  EXPECT_FALSE(has("a.txt"));
  EXPECT_FALSE(has("noext")) << "*.* matches a name without a dot";
  EXPECT_TRUE(has(hidden));
  // The subfolder is skipped for its directory attribute and the search does not descend, so the
  // file inside stays.
  EXPECT_TRUE(fs::exists(folder / "sub" / "inner.txt"));
}

TEST_F(DeleteMatchingFiles, WildcardsMatchByTheWindowsRules) {
  // (Windows also matches the short 8.3 names, so "c.tmpx" would match "*.tmp" there.)
  for (const char* name : {"a.tmp", "b.tmp", "c.tmq", "ab.txt"}) make(name);
  deleteMatchingFiles(pattern("*.tmp"));
  EXPECT_FALSE(has("a.tmp"));
  EXPECT_FALSE(has("b.tmp"));
  EXPECT_TRUE(has("c.tmq"));
  deleteMatchingFiles(pattern("a?.txt"));
  EXPECT_FALSE(has("ab.txt"));
  EXPECT_EQ(currentErrorState(), 0);
}

TEST_F(DeleteMatchingFiles, AReadOnlyMatchStopsTheDeletionWith70) {
  make("only.tmp");
  makeReadOnly(folder / "only.tmp");
#ifdef _WIN32
  // Wine run by root deletes read-only files; a real Windows refuses.
  if (!(GetFileAttributesW((folder / "only.tmp").c_str()) & FILE_ATTRIBUTE_READONLY)) {
    GTEST_SKIP() << "the read-only attribute did not take";
  }
#endif
  // POSIX judges a removal by the folder's permissions, not the file's, so the 70 expected here is
  // the Windows rule applied on other systems too.
  deleteMatchingFiles(pattern("only.tmp"));
  EXPECT_EQ(currentErrorState(), 70);
  EXPECT_TRUE(has("only.tmp"));
}

TEST_F(DeleteMatchingFiles, AnOverlongPatternDeletesNothing) {
  make("keep.txt");
  // The star and the 300 letters alone pass the limit of 256 units, so the pattern is refused
  // before any search, however short the scratch folder's path is.
  const std::u16string longName = str(widePath(folder.path())) + std::u16string(1, platform::kPathSeparator) +
                                  u"*" + std::u16string(300, u'x');
  deleteMatchingFiles(W(longName));
  EXPECT_EQ(currentErrorState(), 53);
  EXPECT_TRUE(has("keep.txt"));
}

TEST_F(DeleteMatchingFiles, APatternWithoutAFolderSearchesTheCurrentOne) {
  make("here.tmp");
  const fs::path previous = fs::current_path();
  // The current folder belongs to the whole process, so it is put back before the checks. With no
  // folder part in the pattern, the found names are deleted as bare names relative to it.
  fs::current_path(folder.path());
  deleteMatchingFiles(W(u"*.tmp"));
  fs::current_path(previous);
  EXPECT_FALSE(has("here.tmp"));
  EXPECT_EQ(currentErrorState(), 0);
}

TEST_F(DeleteMatchingFiles, AFailingDeletionClosesTheSearchAndRecords) {
  make("x.tmp");
  FaultySystem system;
  // The injected failure takes the place of the real deletion, so the file must still be there
  // afterwards.
  system.failCall(FaultySystem::kDelete, platform::kErrorSharingViolation);
  deleteMatchingFiles(pattern("x.tmp"));
  EXPECT_EQ(currentErrorState(), 70);
  EXPECT_TRUE(has("x.tmp"));
}

TEST_F(DeleteMatchingFiles, AFileHeldOpenIsASharingViolation) {
  make("held.txt");
  const platform::SystemHandle holder =
      platform::realSystem().createFile(str(pattern("held.txt")).c_str(), platform::kGenericRead, 0);
  ASSERT_NE(holder, platform::kInvalidHandle);
  deleteMatchingFiles(pattern("held.txt"));
  EXPECT_EQ(currentErrorState(), 70);
  EXPECT_TRUE(has("held.txt"));
  platform::realSystem().closeHandle(holder);
}

#ifndef _WIN32
// The file spared by its very name stays whatever a lookup of that name would find meanwhile
// (here nothing: a link that leads nowhere, as a name between two runs' moves can): only the
// other names the pattern meets go.
TEST_F(DeleteMatchingFiles, TheFileSparedByItsVeryNameStaysWhateverALookupFinds) {
  fs::create_symlink(folder / "gone", folder / "3_letter_wordsX19.txt");
  make("3_letter_wordsX18.txt");
  deleteMatchingFilesSparing(pattern("3_letter_wordsX1?.txt"), pattern("3_letter_wordsX19.txt"));
  EXPECT_TRUE(fs::is_symlink(folder / "3_letter_wordsX19.txt"));
  EXPECT_FALSE(has("3_letter_wordsX18.txt"));
  EXPECT_EQ(currentErrorState(), 0);
}
#endif
