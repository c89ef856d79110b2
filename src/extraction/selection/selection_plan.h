// How a selection is made on this machine: which kernel, and in how many parts at once.
// Every plan gives exactly the words of the rule; plans differ in speed only.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string_view>

#include "base/tuning.h"
#include "text/text.h"

class WordSink;
struct SelectionRange;

// What a kernel needs of the processor beyond what every processor the build runs on has.
enum ProcessorFeature : unsigned {
  kFeatureSse2 = 1u << 0,
  kFeaturePopcnt = 1u << 1,
  // Bit deposit and extract (pdep, pext, of BMI2) at the speed of other instructions: some
  // processors that have them run them a hundred times slower, and count as lacking them.
  kFeatureFastBitDeposit = 1u << 2,
  kFeatureAvx2 = 1u << 3,
  kFeatureAvx512bw = 1u << 4,
  kFeatureAvx512vbmi2 = 1u << 5,
};

// A kernel: one file of its own (kernel_<name>.cpp) defines its record, and the list in
// selection_plan.cpp names it once, in order of preference.
struct SelectionKernel {
  const char* name;  // as the tests, benchmarks and fuzz targets name it
  unsigned needs;    // the ProcessorFeature bits it runs on
  // Appends the range's words of its length to the list and returns true; false when a word
  // found no room, at which the scan stopped: a list short of a word is no answer, and trying
  // again for every later word would only make a wrong answer slow.
  bool (*select)(const SelectionRange& range, WordSink& words);
};

// Every kernel of the build, in order of preference; the last needs nothing.
std::span<const SelectionKernel* const> everyKernel();
// Whether this build and this processor can run the kernel (and run it fast).
bool kernelRuns(const SelectionKernel& kernel);
// The kernel of that name (tests and benchmarks choose one so), nullptr when there is none.
const SelectionKernel* kernelNamed(std::string_view name);

struct SelectionPlan {
  static constexpr std::size_t kMostCuts = tuning::kMostParts - 1;
  const SelectionKernel* kernel = nullptr;  // none: the plain kernel
  // The lines are selected in cuts + 1 parts at once, on the threads of the pool: part k + 1
  // begins just after the first line feed at or after cutsFrom[k], and never before part k.
  // A part may be empty. No cuts: one part, on the calling thread.
  std::size_t cuts = 0;
  std::size_t cutsFrom[kMostCuts] = {};
};

// The plan with that kernel and those cuts (kMostCuts at most; the rest are left out).
SelectionPlan planWithCuts(const SelectionKernel* kernel, std::initializer_list<std::size_t> cutsFrom);
// The plan with that kernel, cutting `bytes` into `parts` parts of about the same size.
SelectionPlan planInParts(const SelectionKernel* kernel, std::size_t bytes, std::size_t parts);

// The fastest plan for this machine and this dictionary: the first kernel of the list that
// runs here, in as many parts as pay (tuning::kSelectPartBytes, processorCount()).
SelectionPlan plannedSelection(const ByteText& dictionary);
