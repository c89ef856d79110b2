// The dispatch: what the processor offers, and the plan made from it.
#include "extraction/selection/selection_plan.h"

#include <iterator>

#include "base/side_by_side.h"
#include "base/tuning.h"
#include "extraction/selection/kernels.h"

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace {

#if NLETTER_WIDE_SELECTORS
// The selectors that measure every line deposit and extract bits (pdep, pext), which some
// processors that have the instructions run a hundred times slower than the others: AMD's
// before its family 19h.
bool bitDepositIsSlow() {
  unsigned eax, ebx, ecx, edx;
  if (!__get_cpuid(0, &eax, &ebx, &ecx, &edx)) return true;
  const bool amd = ebx == 0x68747541 && edx == 0x69746e65 && ecx == 0x444d4163;    // AuthenticAMD
  const bool hygon = ebx == 0x6f677948 && edx == 0x6e65476e && ecx == 0x656e6975;  // HygonGenuine
  if (!amd && !hygon) return false;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return true;
  const unsigned base = (eax >> 8) & 0xF;
  const unsigned family = base + (base == 0xF ? (eax >> 20) & 0xFF : 0);
  return family < 0x19;
}
#endif

}  // namespace

bool selectRange(Selector selector, const SelectionRange& range, WordList& words) {
  switch (selector) {
    case Selector::avx512: return selectAvx512(range, words);
    case Selector::avx2: return selectAvx2(range, words);
    case Selector::sse2: return selectSse2(range, words);
    case Selector::plain: break;
  }
  return selectPlain(range, words);
}

const char* selectorName(Selector selector) {
  switch (selector) {
    case Selector::plain: return "plain";
    case Selector::sse2: return "sse2";
    case Selector::avx2: return "avx2";
    case Selector::avx512: return "avx512";
  }
  return "?";
}

namespace {

bool processorRuns(Selector selector) {
  switch (selector) {
    case Selector::plain: return true;
    case Selector::sse2:
#if defined(__SSE2__)
      return true;
#else
      return false;
#endif
    case Selector::avx2:
    case Selector::avx512:
#if NLETTER_WIDE_SELECTORS
      __builtin_cpu_init();
      if (!__builtin_cpu_supports("bmi2") || !__builtin_cpu_supports("popcnt") || bitDepositIsSlow()) return false;
      if (selector == Selector::avx2) return __builtin_cpu_supports("avx2");
      return __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi2");
#else
      return false;
#endif
  }
  return false;
}

}  // namespace

bool selectorRuns(Selector selector) {
  // Asked once: under a hypervisor each question to the processor costs a trip out of it.
  static const bool runs[] = {processorRuns(Selector::plain), processorRuns(Selector::sse2),
                              processorRuns(Selector::avx2), processorRuns(Selector::avx512)};
  const auto index = static_cast<std::size_t>(selector);
  return index < std::size(runs) && runs[index];
}

SelectionPlan plannedSelection(const ByteText& dictionary) {
  SelectionPlan plan;
  for (const Selector selector : kEverySelector) {
    if (selectorRuns(selector)) plan.selector = selector;  // the list runs from slow to fast
  }
  if (dictionary.size() >= tuning::kSelectInTwoPartsFrom && twoThreadsPay()) plan.splitFrom = dictionary.size() / 2;
  return plan;
}
