// Every kernel this processor runs gives, on any bytes and for any length, exactly the words of
// the plain kernel: the same places, the same lengths, the same ill-formed marks, whole and
// cut into two, three or many parts anywhere. Built with clang, so the AVX2 and AVX-512
// kernels are fuzzed too.
//
// Input: the first byte picks the length (0 to 19 mostly, 60 to 75 for the lengths around the
// 64 positions the unit-counting kernels look back over), the second where the second part
// starts (and so the cuts of three and of many parts); the rest is the dictionary.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "extraction/selection/selection_plan.h"
#include "extraction/selection/word_list_testing.h"
#include "extraction/selection/word_selection_testing.h"
#include "text/text.h"

namespace {

bool sameWords(const WordList& a, const WordList& b) {
  if (a.count() != b.count()) return false;
  for (std::size_t i = 0; i < a.count(); ++i) {
    if (elementOffset(a, i) != elementOffset(b, i) || elementLength(a, i) != elementLength(b, i) ||
        isIllFormed(a, i) != isIllFormed(b, i)) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::int32_t n = data[0] < 0xF0 ? data[0] % 20 : data[0] - 0xF0 + 60;
  const ByteText dictionary(data + 2, size - 2);
  const std::size_t split = dictionary.size() * data[1] / 255;
  const WordList plain = selectWords(dictionary, n, planWithCuts(kernelNamed("plain"), {}));
  // One part; two cut at `split`; three, the second cut there; and many: the cuts every
  // `split` bytes on, and the same cut again and again (parts with nothing to select).
  SelectionPlan plans[5];
  plans[1] = planWithCuts(nullptr, {split});
  plans[2] = planWithCuts(nullptr, {split / 2, split});
  const std::size_t step = split ? split : 1;
  for (std::size_t from = step; from < dictionary.size() && plans[3].cuts < SelectionPlan::kMostCuts; from += step) {
    plans[3].cutsFrom[plans[3].cuts++] = from;
  }
  plans[4] = planWithCuts(nullptr, {split, split, split, split + 1, split + 1});
  for (const SelectionKernel* kernel : everyKernel()) {
    if (!kernelRuns(*kernel)) continue;  // named as skipped at start
    for (SelectionPlan& plan : plans) {
      plan.kernel = kernel;
      if (!sameWords(selectWords(dictionary, n, plan), plain)) {
        std::fprintf(stderr, "%s, n=%d, %zu cuts from %zu differs from the plain kernel\n", kernel->name,
                     static_cast<int>(n), plan.cuts, plan.cuts ? plan.cutsFrom[0] : 0);
        std::abort();
      }
    }
  }
  return 0;
}

// Says once, at start, which kernels this processor lets the target run, so that a run on a
// machine without AVX-512 shows what it did not fuzz.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  for (const SelectionKernel* kernel : everyKernel()) {
    std::fprintf(stderr, "every_selector_fuzzer: %s %s\n", kernel->name,
                 kernelRuns(*kernel) ? "fuzzed" : "skipped (not on this processor)");
  }
  return 0;
}
