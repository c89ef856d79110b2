// The dispatch: what the processor offers, the kernels in order of preference, and the plan
// made from them.
#include "extraction/selection/selection_plan.h"

#include "base/tuning.h"
#include "base/work_pool.h"
#include "extraction/selection/kernels.h"

#if defined(__x86_64__)
#include <cpuid.h>
#endif

// Each kernel's record, defined in its own file. The first the processor runs is chosen; the
// plain kernel, last, runs everywhere.
extern const SelectionKernel kAvx512Kernel, kAvx2Kernel, kSse2Kernel;
static constexpr const SelectionKernel* kKernels[] = {&kAvx512Kernel, &kAvx2Kernel, &kSse2Kernel, &kPlainKernel};

namespace {

#if NLETTER_WIDE_SELECTORS
// AMD's processors before its family 19h (and Hygon's, made from them) deposit and extract
// bits a hundred times slower than their other instructions.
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

unsigned processorFeatures() {
  unsigned features = 0;
#if defined(__SSE2__)
  features |= kFeatureSse2;  // part of the build's baseline
#endif
#if NLETTER_WIDE_SELECTORS
  __builtin_cpu_init();
  if (__builtin_cpu_supports("popcnt")) features |= kFeaturePopcnt;
  if (__builtin_cpu_supports("bmi2") && !bitDepositIsSlow()) features |= kFeatureFastBitDeposit;
  if (__builtin_cpu_supports("avx2")) features |= kFeatureAvx2;
  if (__builtin_cpu_supports("avx512bw")) features |= kFeatureAvx512bw;
  if (__builtin_cpu_supports("avx512vbmi2")) features |= kFeatureAvx512vbmi2;
#endif
  return features;
}

}  // namespace

std::span<const SelectionKernel* const> everyKernel() { return kKernels; }

bool kernelRuns(const SelectionKernel& kernel) {
  // Asked once: under a hypervisor each question to the processor costs a trip out of it.
  static const unsigned features = processorFeatures();
  return (kernel.needs & ~features) == 0;
}

const SelectionKernel* kernelNamed(std::string_view name) {
  for (const SelectionKernel* kernel : kKernels) {
    if (kernel->name == name) return kernel;
  }
  return nullptr;
}

SelectionPlan planWithCuts(const SelectionKernel* kernel, std::initializer_list<std::size_t> cutsFrom) {
  SelectionPlan plan;
  plan.kernel = kernel;
  for (const std::size_t from : cutsFrom) {
    if (plan.cuts == SelectionPlan::kMostCuts) break;
    plan.cutsFrom[plan.cuts++] = from;
  }
  return plan;
}

SelectionPlan planInParts(const SelectionKernel* kernel, std::size_t bytes, std::size_t parts) {
  SelectionPlan plan;
  plan.kernel = kernel;
  if (parts > SelectionPlan::kMostCuts + 1) parts = SelectionPlan::kMostCuts + 1;
  for (std::size_t k = 1; k < parts; ++k) plan.cutsFrom[plan.cuts++] = bytes / parts * k + bytes % parts * k / parts;
  return plan;
}

SelectionPlan plannedSelection(const ByteText& dictionary) {
  const SelectionKernel* chosen = nullptr;
  for (const SelectionKernel* kernel : kKernels) {
    if (kernelRuns(*kernel)) {
      chosen = kernel;
      break;
    }
  }
  const std::size_t parts = tuning::partsThatPay(dictionary.size(), tuning::kSelectPartBytes, processorCount());
  return planInParts(chosen, dictionary.size(), parts);
}
