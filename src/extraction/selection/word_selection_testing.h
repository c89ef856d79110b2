// For tests, benchmarks and fuzz targets: the selection made by a plan of their choosing, so
// that each kernel and each split is held to the plain rule on every machine that runs it.
#pragma once

#include <cstdint>

#include "extraction/selection/selection_plan.h"
#include "extraction/selection/word_list.h"
#include "text/text.h"

// The selection made by the given plan; a kernel the processor lacks is replaced by the plain
// one (ask kernelRuns first to know which ran).
WordList selectWords(const ByteText& dictionary, std::int32_t n, const SelectionPlan& plan);
WordList selectWords(const ByteText&& dictionary, std::int32_t n, const SelectionPlan& plan) = delete;
