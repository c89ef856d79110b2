#include "files/file_replacement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "faulty_system.h"
#include "files/file_names.h"
#include "runtime/runtime_errors.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

class ReplaceFileWith : public testing::Test {
 protected:
  void SetUp() override { clearErrorState(); }
  // What the folder holds, by name.
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder.path())) found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
  }
  fs::path list() const { return folder / "3_letter_wordsX19.txt"; }
  void replace(std::initializer_list<const ByteText*> parts) { replaceFileWith(widePath(list()), parts); }
  ScratchFolder folder;
  const ByteText first = B("\xEF\xBB\xBF");
  const ByteText words = B("cat\ndog");
};

}  // namespace

TEST_F(ReplaceFileWith, WritesTheWholeFileAndLeavesNothingElse) {
  writeWholeFile(list(), "an earlier, longer list of words");
  replace({&first, &words});
  EXPECT_EQ(currentErrorState(), 0);
  // The literal is split because a hexadecimal escape takes in every hex digit that follows it,
  // and the c and a of cat would be swallowed.
  EXPECT_EQ(readWholeFile(list()), "\xEF\xBB\xBF" "cat\ndog");
  EXPECT_EQ(names(), std::vector<std::string>{"3_letter_wordsX19.txt"});
}

// Whatever fails on the way, the earlier file is as it was and no draft stays.
TEST_F(ReplaceFileWith, AFailureLeavesTheEarlierFileAsItWas) {
  // The ordinal counts calls of one kind: write 2 is the second part, refused when the first is
  // already in the draft. A row holds the ordinal before the code, while failCall takes the code
  // first.
  const struct {
    const char* what;
    FaultySystem::Call call;
    int ordinal;
    std::uint32_t code;
  } rows[] = {
      {"the draft refused", FaultySystem::kCreateFile, 1, platform::kErrorAccessDenied},
      {"a full disk at the first part", FaultySystem::kWrite, 1, platform::kErrorDiskFull},
      {"a full disk at the second part", FaultySystem::kWrite, 2, platform::kErrorDiskFull},
      {"the move refused", FaultySystem::kMove, 1, platform::kErrorSharingViolation},
  };
  for (const auto& row : rows) {
    writeWholeFile(list(), "the earlier list");
    clearErrorState();
    {
      FaultySystem system;
      system.failCall(row.call, row.code, row.ordinal);
      replace({&first, &words});
    }
    EXPECT_EQ(currentErrorState(), translateSystemError(row.code)) << row.what;
    EXPECT_EQ(readWholeFile(list()), "the earlier list") << row.what;
    EXPECT_EQ(names(), std::vector<std::string>{"3_letter_wordsX19.txt"}) << row.what;
  }
}

// A write that reports success but moved fewer bytes than asked left a draft short of them:
// it never takes the list's name.
TEST_F(ReplaceFileWith, AWriteShortOfItsBytesIsAFullDiskAndTheDraftGoes) {
  const struct {
    const char* what;
    int ordinal;
  } rows[] = {{"at the first part", 1}, {"at the second part", 2}};
  for (const auto& row : rows) {
    writeWholeFile(list(), "the earlier list");
    clearErrorState();
    {
      FaultySystem system;
      system.shortenWrite(row.ordinal);
      replace({&first, &words});
    }
    EXPECT_EQ(currentErrorState(), kErrorDiskFull) << row.what;
    EXPECT_EQ(readWholeFile(list()), "the earlier list") << row.what;
    EXPECT_EQ(names(), std::vector<std::string>{"3_letter_wordsX19.txt"}) << row.what;
  }
}

TEST_F(ReplaceFileWith, ATakenDraftNameIsPassedOver) {
  FaultySystem system;
  // Only the first creation is refused, as if the draft's name were taken; the count of 2 below
  // shows one further try, and the refusal must not stay recorded.
  system.failCall(FaultySystem::kCreateFile, platform::kErrorFileExists, 1);
  replace({&words});
  EXPECT_EQ(currentErrorState(), 0);
  EXPECT_EQ(readWholeFile(list()), "cat\ndog");
  EXPECT_EQ(system.callsOf(FaultySystem::kCreateFile), 2);
}

TEST_F(ReplaceFileWith, APathTooLongMakesNothing) {
  // 240 units of folder, a separator and 21 of file name make 262, over the limit of 255 whatever
  // the scratch folder's own path adds.
  const fs::path deep = folder / std::string(240, 'd');
  replaceFileWith(widePath(deep / "3_letter_wordsX19.txt"), {&words});
  EXPECT_EQ(currentErrorState(), kErrorBadFileName);
  EXPECT_EQ(names(), std::vector<std::string>{});
}

#ifndef _WIN32
// Moving a draft over the name replaces the link itself; writing through it would change
// theirs.txt, which is read back last.
TEST_F(ReplaceFileWith, ALinkInTheFilesPlaceIsReplacedNeverWrittenThrough) {
  writeWholeFile(folder / "theirs.txt", "a file of the user's");
  fs::create_symlink(folder / "theirs.txt", list());
  replace({&words});
  EXPECT_EQ(currentErrorState(), 0);
  EXPECT_FALSE(fs::is_symlink(list()));
  EXPECT_EQ(readWholeFile(list()), "cat\ndog");
  EXPECT_EQ(readWholeFile(folder / "theirs.txt"), "a file of the user's");
}
#endif

// Drafts that a run ended outright left behind go at the next replacement in their folder; a
// draft another run is writing stays, and so does every file that only looks like one.
TEST_F(ReplaceFileWith, AbandonedDraftsGoOthersStay) {
  const std::vector<std::string> kept = {"3_letter_wordsX19.txt", "~nletter0000ab.txt", "~nletter00ab.tmp",
                                         "~nletter0000ag.tmp", "~nletter0000ab.tmp.bak", "~nlettered.tmp",
                                         "~nletter0000cd.tmp"};
  for (const char* name : {"~nletter0000ab.tmp", "~nletterabcdef.tmp"}) writeWholeFile(folder / name, "x");
  for (const std::string& name : kept) writeWholeFile(folder / name, "x");
  // Held as a run holds the draft it writes: shared for deletion, so that it can take its name
  // while open. Only a removal that asks whether the file is in use at all leaves it.
  const platform::SystemHandle writing =
      platform::realSystem().createFile(str(widePath(folder / "~nletter0000cd.tmp")).c_str(), platform::kGenericWrite,
                                        platform::kShareDelete, platform::kOpenExisting);
  ASSERT_NE(writing, platform::kInvalidHandle);
  replace({&words});
  platform::realSystem().closeHandle(writing);
  std::vector<std::string> expected = kept;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names(), expected);
  EXPECT_EQ(readWholeFile(list()), "cat\ndog");
}

TEST(DraftName, OnlyTheDraftsOwnShape) {
  EXPECT_TRUE(isDraftName(u"~nletter0a1b2c.tmp"));
  for (const std::u16string_view name : {u"~nletter0a1b2.tmp", u"~nletter0a1b2cd.tmp", u"~nletter0a1b2g.tmp",
                                         u"~nletter0a1b2c.txt", u"nletter0a1b2c.tmp", u"3_letter_wordsX19.txt"}) {
    EXPECT_FALSE(isDraftName(name)) << testing::PrintToString(std::u16string(name));
  }
}

TEST(ReservedDeviceName, WindowsKeepsTheseForItsDevices) {
  // Case, an extension, a trailing blank or trailing colons do not free a device name, and neither
  // does a folder or drive before it.
  for (const std::u16string_view name : {u"con", u"CON.txt", u"aux", u"Aux.dic.txt", u"nul ", u"prn.txt",
                                         u"com1", u"LPT9.txt", u"conin$", u"com\u00B9", u"aux:", u"nul::",
                                         u"C:\\x\\con.txt", u"C:aux", u"/x/prn"}) {
    EXPECT_TRUE(isReservedDeviceName(name)) << testing::PrintToString(std::u16string(name));
  }
  // Only the last part of a path counts, so a folder named con passes; com0 and com10 fall outside
  // the single digits 1 to 9.
  for (const std::u16string_view name : {u"console.txt", u"com0.txt", u"com10", u"lpt", u"words.txt", u"xcon",
                                         u"", u".con", u"a.con", u"C:\\con\\words.txt", u"aux:x"}) {
    EXPECT_FALSE(isReservedDeviceName(name)) << testing::PrintToString(std::u16string(name));
  }
}

namespace {

// Another run starting in the same folder while this one moves its draft: it clears away what
// it takes for drafts left behind just before the move, as its own clean-up does.
class AnotherRunCleansUp : public FaultySystem {
 public:
  explicit AnotherRunCleansUp(fs::path folder) : folder_(std::move(folder)) {}
  bool moveFileReplacing(const char16_t* from, const char16_t* to) override {
    for (const auto& entry : fs::directory_iterator(folder_)) {
      if (isDraftName(entry.path().filename().u16string())) {
        // Deletes through the real system, past this object's own fault rules. A file held open is
        // not deleted, so the draft survives only if its writer still holds it during the move.
        platform::realSystem().deleteUnusedFile(str(widePath(entry.path())).c_str());
      }
    }
    return FaultySystem::moveFileReplacing(from, to);
  }

 private:
  fs::path folder_;
};

}  // namespace

TEST_F(ReplaceFileWith, ADraftBeingMovedIsNotTakenForOneLeftBehind) {
  writeWholeFile(list(), "the earlier list");
  {
    AnotherRunCleansUp system(folder.path());
    replace({&words});
  }
  EXPECT_EQ(currentErrorState(), 0);
  EXPECT_EQ(readWholeFile(list()), "cat\ndog");
  EXPECT_EQ(names(), std::vector<std::string>{"3_letter_wordsX19.txt"});
}

TEST_F(ReplaceFileWith, AFileLikeADraftThatIsSparedStays) {
  // The name has a draft's shape and nobody holds the file open, so the third argument alone keeps
  // it from the clean-up.
  writeWholeFile(folder / "~nletter123456.tmp", "the dictionary being read");
  replaceFileWith(widePath(list()), {&words}, widePath(folder / "~nletter123456.tmp"));
  EXPECT_EQ(readWholeFile(folder / "~nletter123456.tmp"), "the dictionary being read");
  EXPECT_EQ(readWholeFile(list()), "cat\ndog");
}
