#include "extraction/selection/word_selection.h"

#include "extraction/selection/word_list_testing.h"
#include "extraction/selection/word_selection_testing.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "runtime/runtime_errors.h"
#include "runtime/runtime_errors_testing.h"
#include "runtime/runtime_memory.h"
#include "test_support.h"
#include "base/utf8.h"

namespace {

std::vector<std::u16string> words(const WordList& list) {
  std::vector<std::u16string> out;
  for (std::size_t i = 0; i < list.count(); ++i) out.push_back(str(element(list, i)));
  return out;
}

using Words = std::vector<std::u16string>;

// The rule as plainly as it can be said: split at line feeds, drop the first piece, decode
// each piece, keep those whose UTF-16 length is n.
Words reference(const std::string& bytes, int n) {
  Words out;
  std::vector<std::string> pieces{""};
  for (char c : bytes) {
    if (c == '\n') {
      pieces.emplace_back();
    } else {
      pieces.back() += c;
    }
  }
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    const std::u16string decoded = str(decodeUtf8(B(pieces[i])));
    if (static_cast<int>(decoded.size()) == n) out.push_back(decoded);
  }
  return out;
}

}  // namespace

TEST(SelectWords, LinesOfTheChosenLength) {
  const struct {
    std::string_view dictionary;
    int n;
    Words expected;
  } rows[] = {
      {"head\ncat\ndog\n", 3, {u"cat", u"dog"}},
      {"head\ncat\ndog\n", 4, {}},  // the first line is never examined
      {"cat\ndog\n", 3, {u"dog"}},
      {"x\ncat\n", 3, {u"cat"}},
      {"x\ncat\r\ndog\r\n", 3, {}},
      {"x\ncat\r\ndog\r\n", 4, {u"cat\r", u"dog\r"}},
      {"x\n\n\ncat\n", 3, {u"cat"}},
      {"x\ncat\ncat\n", 3, {u"cat", u"cat"}},
      {"x\ncaf\xC3\xA9\n", 4, {u"caf\x00E9"}},
      {"x\ncaf\xC3\xA9\n", 5, {}},
      {"x\n\xF0\x9F\x98\x80" "ab\n", 4, {u"\xD83D\xDE00" u"ab"}},
      {"", 3, {}},
      {"cat", 3, {}},
      {"x\ncat\n", -3, {}},
      {"x\ncat\n", 0, {u""}},  // the empty final piece is 0 units long
      {"x\ncat", 3, {u"cat"}},         // the whole final piece, not the literal cut "ca"
      {"x\ncat\nca", 2, {u"ca"}},
      {"x\nab\xFF\n", 3, {u"ab\xFFFD"}},  // a replacement character counts 1
      {"\xEF\xBB\xBF" "cat\ndog\n", 3, {u"dog"}},
      {"x\n\xEF\xBB\xBF" "ab\n", 3, {u"\xFEFF" u"ab"}},
  };
  for (const auto& row : rows) {
    const ByteText dictionary = B(row.dictionary);
    EXPECT_EQ(words(selectWords(dictionary, row.n)), row.expected)
        << testing::PrintToString(std::string(row.dictionary)) << " n=" << row.n;
  }
}

TEST(SelectWords, AgreesWithTheReferenceOnRandomBytes) {
  std::mt19937 random(7);
  const std::string alphabet[] = {"a", "b", "\n", "\n", "\r", std::string("\0", 1), "\xC3\xA9",
                                  "\xEF\xBB\xBF", "\xF0\x9F\x98\x80", "\x80", "\xE2\x82",
                                  "\xFF", "\xED\xA0\x80", "\xF4\x90"};
  for (int round = 0; round < 3000; ++round) {
    std::string bytes;
    const int pieces = static_cast<int>(random() % 40);
    for (int i = 0; i < pieces; ++i) bytes += alphabet[random() % std::size(alphabet)];
    const ByteText dictionary = B(bytes);
    for (int n = -1; n <= 20; ++n) {
      ASSERT_EQ(words(selectWords(dictionary, n)), reference(bytes, n))
          << testing::PrintToString(bytes) << " n=" << n;
    }
  }
}

TEST(SelectWords, AgreesWithTheReferenceOnLongTexts) {
  // Many lines of every length up to beyond 64 bytes, some with bytes above 0x7F (well-formed
  // or not) anywhere, so that lines cross the 64-byte blocks the scan works in.
  std::mt19937 random(11);
  const std::string strange[] = {"\xC3\xA9", "\xF0\x9F\x98\x80", "\xFF", "\xE2\x82", "\r"};
  for (int round = 0; round < 300; ++round) {
    std::string bytes = round % 2 ? "header\n" : "";
    const int lines = 20 + static_cast<int>(random() % 60);
    for (int i = 0; i < lines; ++i) {
      const int length = random() % 4 == 0 ? static_cast<int>(random() % 80) : static_cast<int>(random() % 10);
      for (int k = 0; k < length; ++k) {
        bytes += random() % 12 == 0 ? strange[random() % std::size(strange)] : std::string(1, static_cast<char>('a' + random() % 26));
      }
      if (i + 1 < lines || random() % 2) bytes += '\n';
    }
    const ByteText dictionary = B(bytes);
    for (int n : {1, 2, 3, 4, 5, 7, 9, 15, 31, 32, 62, 63, 64, 65, 70}) {
      ASSERT_EQ(words(selectWords(dictionary, n)), reference(bytes, n)) << "round " << round << " n=" << n;
    }
  }
}

TEST(SelectWords, ManyWordsKeepTheirOrder) {
  std::string dictionary = "header\n";
  for (int i = 0; i < 100000; ++i) dictionary += std::to_string(100000 + i) + "\n";
  const ByteText bytes = B(dictionary);
  const WordList list = selectWords(bytes, 6);
  ASSERT_EQ(list.count(), 100000u);
  EXPECT_EQ(str(element(list, 0)), u"100000");
  EXPECT_EQ(str(element(list, 99999)), u"199999");
}

TEST(SelectWords, OutOfMemoryEndsTheSelection) {
  const ByteText dictionary = B("x\ncat\ndog\n");
  clearErrorState();
  failAllocationForTesting(1);
  const WordList list = selectWords(dictionary, 3);
  failAllocationForTesting(0);
  EXPECT_EQ(timesRecordedForTesting(7), 1u);
  EXPECT_EQ(list.count(), 0u) << "no list short of a word passes for the selection";
  clearErrorState();
}

// --- Every way of selecting against the plain rule -----------------------------------------------

namespace {

// A selection as the tests compare it: each word's bytes in the dictionary (so a word taken
// from the wrong place shows, even with the right text) and whether it was found ill-formed.
struct Found {
  std::size_t offset;
  std::string bytes;
  bool illFormed;
  bool operator==(const Found&) const = default;
};

std::vector<Found> found(const WordList& list) {
  std::vector<Found> out;
  for (std::size_t i = 0; i < list.count(); ++i) {
    const auto bytes = elementBytes(list, i);
    out.push_back({elementOffset(list, i), std::string(bytes.begin(), bytes.end()), isIllFormed(list, i)});
  }
  return out;
}

// The plain rule, by the reference above, with the place and well-formedness of each word.
std::vector<Found> expected(const std::string& bytes, int n) {
  std::vector<Found> out;
  std::size_t feed = bytes.find('\n');
  while (feed != std::string::npos) {
    const std::size_t start = feed + 1;
    feed = bytes.find('\n', start);
    const std::string piece = bytes.substr(start, feed == std::string::npos ? std::string::npos : feed - start);
    if (static_cast<int>(str(decodeUtf8(B(piece))).size()) == n) {
      const auto* data = reinterpret_cast<const std::uint8_t*>(piece.data());
      out.push_back({start, piece, !utf8::isWellFormed(data, piece.size())});
    }
  }
  return out;
}

// The plans a split stands for: 0, one part; otherwise two parts cut there and, taking turns
// from one split to the next (so that a sweep over every split meets each kind everywhere),
// three parts with the second or the third cut there, or many parts, some of them empty, cut
// around it.
std::vector<SelectionPlan> plansAround(const SelectionKernel* kernel, std::size_t split) {
  if (split == 0) return {planWithCuts(kernel, {})};
  std::vector<SelectionPlan> plans = {planWithCuts(kernel, {split})};
  switch (split % 3) {
    case 0: plans.push_back(planWithCuts(kernel, {split / 2, split})); break;
    case 1: plans.push_back(planWithCuts(kernel, {split, split + 5})); break;
    default: plans.push_back(planWithCuts(kernel, {1, split / 3, split / 2, split, split, split + 1, split + 2, split + 64}));
  }
  return plans;
}

std::string described(const SelectionPlan& plan) {
  std::string text = std::to_string(plan.cuts + 1) + " parts, cut from";
  for (std::size_t k = 0; k < plan.cuts; ++k) text += " " + std::to_string(plan.cutsFrom[k]);
  return text;
}

// One kernel, alone and with the lines cut into parts around each of `splits`, and a long
// text in 15 parts of the same size.
void expectKernelAgrees(const SelectionKernel* kernel, const std::string& bytes, const std::vector<int>& lengths,
                          const std::vector<std::size_t>& splits, const std::string& what) {
  const ByteText dictionary = B(bytes);
  for (const int n : lengths) {
    const std::vector<Found> wanted = expected(bytes, n);
    // Fifteen parts for a text that has room for them: a short one meets many parts around
    // its splits.
    std::vector<SelectionPlan> plans;
    if (bytes.size() >= 1024) plans.push_back(planInParts(kernel, bytes.size(), 15));
    for (const std::size_t split : splits) {
      for (const SelectionPlan& plan : plansAround(kernel, split)) plans.push_back(plan);
    }
    for (const SelectionPlan& plan : plans) {
      const std::vector<Found> got = found(selectWords(dictionary, n, plan));
      ASSERT_EQ(got, wanted) << what << ", n=" << n << ", " << described(plan);
    }
  }
}

// Each split of a sweep starts the second thread and maps the lists anew. Under Wine that costs
// some 25 times what it costs natively, so there the largest sweeps check every eighth case,
// chosen so that every sequence and every place in a block is still met; the full sweeps run
// natively.
int sweepStride() { return runningUnderWine() ? 8 : 1; }

// Sequences well-formed and not, as the scan meets them; each is one entry of the alphabets.
const std::string kWellFormed[] = {"\xC3\xA9", "\xD0\x96", "\xE2\x82\xAC", "\xEF\xBB\xBF", "\xED\x9F\xBF",
                                   "\xEE\x80\x80", "\xE0\xA0\x80", "\xF0\x9F\x98\x80", "\xF0\x90\x80\x80",
                                   "\xF4\x8F\xBF\xBF", "\r"};
const std::string kIllFormed[] = {
    "\x80", "\xBF", "\xC0\x80", "\xC1\xBF", "\xC2", "\xE0\x80\x80", "\xE0\x9F\xBF", "\xED\xA0\x80",
    "\xED\xBF\xBF", "\xF0\x80\x80\x80", "\xF0\x8F\xBF\xBF", "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xF8",
    "\xFF", "\xE2\x82", "\xF0\x9F\x98", "\xC3\xA9\xA9", "\xE2\x82\xAC\x80", "\xC3\n\x80", "\xF0\n\x80\x80\x80",
    "\xE2\n\x82\xAC", "\xE2\n\x82", "\xF0\n\x80\x80", "\xF0\x9F\n\x80"};

const std::vector<int> kLengths = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 15, 16, 20, 31, 32, 62, 63, 64, 70};

// The tests below run once for each kernel, chosen by its record; one this processor (or this
// build) cannot run is reported as skipped, by name, rather than passed over.
class EverySelector : public testing::TestWithParam<const SelectionKernel*> {
 protected:
  void SetUp() override {
    if (!kernelRuns(*GetParam())) GTEST_SKIP() << GetParam()->name << " does not run on this processor or build";
  }
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(SelectWords, EverySelector, testing::ValuesIn(everyKernel()),
                         [](const testing::TestParamInfo<const SelectionKernel*>& info) {
                           return std::string(info.param->name);
                         });

TEST_P(EverySelector, AgreesWithThePlainRuleOnRandomLines) {
  // Lines of every length up to beyond a block, ASCII and not, some ill-formed, so that lines
  // and sequences cross the 64-byte blocks anywhere; files that end with a line feed and
  // files that do not; selected whole and cut in two near the middle.
  std::mt19937 random(16);
  const int stride = sweepStride();
  for (int round = 0; round < 200; ++round) {
    std::string bytes = "header\n";
    const int lines = 5 + static_cast<int>(random() % 120);
    const int strangeness = static_cast<int>(random() % 4);  // from pure ASCII to mostly other text
    for (int i = 0; i < lines; ++i) {
      const int length = random() % 5 == 0 ? static_cast<int>(random() % 90) : static_cast<int>(random() % 12);
      for (int k = 0; k < length; ++k) {
        const unsigned pick = random() % 100;
        if (pick < 10u * static_cast<unsigned>(strangeness)) {
          bytes += kWellFormed[random() % std::size(kWellFormed)];
        } else if (pick < 10u * static_cast<unsigned>(strangeness) + (round % 3 == 0 ? 3 : 0)) {
          bytes += kIllFormed[random() % std::size(kIllFormed)];
        } else {
          bytes += static_cast<char>('a' + random() % 26);
        }
      }
      if (i + 1 < lines || random() % 2) bytes += '\n';
    }
    const std::size_t cut = 1 + random() % bytes.size();
    if (round % stride != 0) continue;  // made all the same, so that every round has its own text
    expectKernelAgrees(GetParam(), bytes, kLengths, {0, bytes.size() / 2, cut}, "round " + std::to_string(round));
  }
}

TEST_P(EverySelector, AgreesWhateverTheSplit) {
  // One dictionary cut into parts around every byte: lines cross every cut.
  std::string bytes = "header\nab\n\ncaf\xC3\xA9\nx\xF0\x9F\x98\x80y\nab\xFF\n";
  for (int i = 0; i < 12; ++i) bytes += std::string(static_cast<std::size_t>(i % 7 + 1), static_cast<char>('a' + i)) + "\n";
  bytes += "\xE2\x82\xAC\xE2\x82\xAC\n\xC3\n\x80x\nend";
  std::vector<std::size_t> splits;
  for (std::size_t split = 1; split <= bytes.size() + 1; ++split) splits.push_back(split);
  expectKernelAgrees(GetParam(), bytes, {0, 1, 2, 3, 4, 5, 6, 7}, splits, "ends without a line feed");
  bytes += "\n";
  splits.push_back(bytes.size() + 1);
  expectKernelAgrees(GetParam(), bytes, {0, 1, 2, 3, 4, 5, 6, 7}, splits, "ends with a line feed");
  // With CR LF line ends, a cut falls between the two as often as anywhere else.
  std::string crlf;
  for (const char c : bytes) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  for (std::size_t split = splits.size() + 1; split <= crlf.size() + 1; ++split) splits.push_back(split);
  expectKernelAgrees(GetParam(), crlf, {0, 1, 2, 3, 4, 5, 6, 7, 8}, splits, "CR LF line ends");
}

TEST_P(EverySelector, AgreesOnEachSequenceAtEachPlaceInABlock) {
  // Each sequence, well-formed or not, at every offset in a block and across its end,
  // within a line of selectable length and at its ends, with lines of 3 and 5 units around it
  // and enough lines after it for the scan to take them in blocks.
  std::vector<std::string> sequences(std::begin(kWellFormed), std::end(kWellFormed));
  sequences.insert(sequences.end(), std::begin(kIllFormed), std::end(kIllFormed));
  const std::size_t stride = static_cast<std::size_t>(sweepStride());
  for (std::size_t index = 0; index < sequences.size(); ++index) {
    const std::string& sequence = sequences[index];
    for (std::size_t offset = index % stride; offset < 68; offset += stride) {
      std::string bytes = "h\n" + std::string(offset, 'x') + "\nab" + sequence + "c\nxyz\nabcde\n" + sequence + "\n" +
                          sequence + "de\nfghij";
      for (int i = 0; i < 30; ++i) bytes += "\n" + std::string("abcdefg").substr(0, static_cast<std::size_t>(i % 7));
      bytes += sequence;  // and once more at the very end
      expectKernelAgrees(GetParam(), bytes, {1, 2, 3, 4, 5, 6, 7}, {0, offset + 3},
                           testing::PrintToString(sequence) + " at " + std::to_string(offset));
    }
  }
}

TEST_P(EverySelector, AgreesOnLargeTextsInParts) {
  // Large enough for the planned selection to take the pool's threads and reserve its lists.
  std::mt19937 random(5);
  std::string bytes = "header\n";
  while (bytes.size() < (std::size_t{5} << 20)) {
    const int length = 1 + static_cast<int>(random() % 12);
    for (int k = 0; k < length; ++k) {
      bytes += random() % 15 == 0 ? kWellFormed[random() % std::size(kWellFormed)]
                                  : std::string(1, static_cast<char>('a' + random() % 26));
    }
    if (random() % 5000 == 0) bytes += kIllFormed[random() % std::size(kIllFormed)];
    bytes += '\n';
  }
  const ByteText dictionary = B(bytes);
  for (const int n : {3, 5, 8}) {
    for (const std::size_t parts : {2, 3, 15, 64}) {
      EXPECT_EQ(found(selectWords(dictionary, n, planInParts(GetParam(), bytes.size(), parts))), expected(bytes, n))
          << "n=" << n << ", " << parts << " parts";
    }
  }
}

TEST(SelectWords, ThePlannedSelectionAgreesOnALargeText) {
  // Large enough for the plan to take the pool's threads and reserve its lists.
  std::string bytes = "header\n";
  for (int i = 0; bytes.size() < (std::size_t{5} << 20); ++i) {
    bytes += std::string(static_cast<std::size_t>(1 + i % 11), static_cast<char>('a' + i % 26));
    if (i % 7 == 0) bytes += "\xC3\xA9";
    bytes += '\n';
  }
  const ByteText dictionary = B(bytes);
  const SelectionPlan plan = plannedSelection(dictionary);
  ASSERT_NE(plan.kernel, nullptr);
  EXPECT_TRUE(kernelRuns(*plan.kernel));
  for (const int n : {3, 5, 8}) EXPECT_EQ(found(selectWords(dictionary, n)), expected(bytes, n)) << "n=" << n;
}

TEST(SelectWords, EachKernelIsChosenByItsNameAndThePlanTakesTheFirstThatRuns) {
  // Tests, benchmarks and fuzz targets force a kernel by its name; the plan takes the first of
  // the list this processor runs, and the last, which every other falls back on, runs anywhere.
  const auto kernels = everyKernel();
  ASSERT_FALSE(kernels.empty());
  for (const SelectionKernel* kernel : kernels) EXPECT_EQ(kernelNamed(kernel->name), kernel) << kernel->name;
  EXPECT_EQ(kernelNamed("none such"), nullptr);
  EXPECT_EQ(kernels.back(), kernelNamed("plain"));
  EXPECT_TRUE(kernelRuns(*kernels.back()));
  const SelectionKernel* planned = plannedSelection(B("x\ncat\n")).kernel;
  for (const SelectionKernel* kernel : kernels) {
    if (kernel == planned) break;
    EXPECT_FALSE(kernelRuns(*kernel)) << kernel->name << " runs, and comes before " << planned->name;
  }
  ASSERT_NE(planned, nullptr);
  EXPECT_TRUE(kernelRuns(*planned));
}

TEST(SelectWords, ARefusedReservationGivesTheSameWords) {
  // The list of a large dictionary asks for its room in one go; refused, it grows as it goes,
  // on one thread.
  std::string bytes = "header\n";
  for (int i = 0; bytes.size() < (std::size_t{2} << 20); ++i) bytes += std::to_string(100000 + i % 900000) + "\n";
  const ByteText dictionary = B(bytes);
  const std::vector<Found> wanted = expected(bytes, 6);
  for (const std::size_t parts : {1, 2, 5}) {
    for (std::uint64_t refused = 1; refused <= parts + 1; ++refused) {
      clearErrorState();
      failAllocationForTesting(refused);
      const std::vector<Found> got = found(selectWords(dictionary, 6, planInParts(kernelNamed("plain"), bytes.size(), parts)));
      failAllocationForTesting(0);
      EXPECT_EQ(got, wanted) << parts << " parts, allocation " << refused << " refused";
      EXPECT_EQ(currentErrorState(), 0) << "a refused reservation is no failure";
    }
  }
  clearErrorState();
}

TEST_P(EverySelector, GivesAllTheWordsOrNone) {
  // Many one-letter words, so that the list grows many times: whichever allocation fails, from
  // then on, the selection gives every word or, having recorded 7 once, none.
  std::string bytes = "header\n";
  for (int i = 0; i < 200000; ++i) bytes += static_cast<char>('a' + i % 26), bytes += '\n';
  const ByteText dictionary = B(bytes);
  const std::vector<Found> wanted = expected(bytes, 1);
  for (const std::size_t parts : {std::size_t{1}, std::size_t{2}, std::size_t{5}}) {
    bool anyRefused = false;
    for (std::uint64_t refused = 1; refused <= 16; ++refused) {
      clearErrorState();
      failAllocationForTesting(refused, /*andAfter=*/true);
      const std::vector<Found> got = found(selectWords(dictionary, 1, planInParts(GetParam(), bytes.size(), parts)));
      const std::uint64_t allocations = allocationCountForTesting();
      failAllocationForTesting(0);
      if (allocations < refused) break;  // every allocation of the selection succeeded
      if (got.empty()) {
        anyRefused = true;
        EXPECT_EQ(timesRecordedForTesting(7), 1u) << parts << " parts, from " << refused;
      } else {
        EXPECT_EQ(got, wanted) << parts << " parts, from " << refused;
        EXPECT_EQ(currentErrorState(), 0);
      }
    }
    EXPECT_TRUE(anyRefused) << parts << " parts";
  }
  clearErrorState();
}

TEST_P(EverySelector, AgreesWhereBlocksHoldManyWords) {
  // Long stretches of one- to three-letter lines, some outside ASCII: up to 32 words end in
  // one block, and the selectors that write a block's words at once take that way.
  std::mt19937 random(32);
  std::string bytes = "header\n";
  while (bytes.size() < (std::size_t{600} << 10)) {
    const int length = 1 + static_cast<int>(random() % 3);
    for (int k = 0; k < length; ++k) {
      bytes += random() % 40 == 0 ? "\xC3\xA9" : std::string(1, static_cast<char>('a' + random() % 26));
    }
    bytes += '\n';
    if (random() % 100000 == 0) bytes += "\xFF\n";
  }
  expectKernelAgrees(GetParam(), bytes, {1, 2, 3}, {0, bytes.size() / 2}, "short lines");
}

TEST_P(EverySelector, AgreesOnWordsLongerThanTheirRecordHolds) {
  // A record keeps a length of up to 32766 bytes; a longer word's length is found again from
  // the text, up to its line feed or the end of the dictionary. Lines around that limit, ASCII
  // and not, well-formed and not, the last one without a line feed after it.
  const std::size_t limit = WordCells::kLengthUnknown;
  std::string bytes = "header\n";
  std::vector<int> lengths;
  const struct {
    std::size_t bytes;
    std::string unit;
  } lines[] = {{limit - 1, "a"}, {limit, "b"}, {limit + 1, "c"}, {limit + 2, "\xC3\xA9"},
               {limit + 3, "\xF0\x9F\x98\x80"}, {2 * limit, "d"}, {limit + 1, "\xFF"}};
  for (const auto& line : lines) {
    std::string text;
    while (text.size() + line.unit.size() <= line.bytes) text += line.unit;
    bytes += text + "\nxyz\n";
    lengths.push_back(static_cast<int>(str(decodeUtf8(B(text))).size()));
  }
  bytes += std::string(limit + 5, 'e');  // the final piece
  lengths.push_back(static_cast<int>(limit + 5));
  lengths.push_back(3);
  expectKernelAgrees(GetParam(), bytes, lengths, {0, bytes.size() / 2}, "long lines");
}
