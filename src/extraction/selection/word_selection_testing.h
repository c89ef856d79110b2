// For tests, benchmarks and fuzz targets: the selection made by a plan of their choosing, so
// that each kernel and each split is held to the plain rule on every machine that runs it.
#pragma once

#include <cstdint>

#include "extraction/selection/selection_plan.h"
#include "extraction/word_list.h"
#include "text/text.h"

// The selection made by the given plan; a selector the processor lacks is replaced by the
// plain one (ask selectorRuns first to know which ran).
WordList selectWords(const ByteText& dictionary, std::int32_t n, const SelectionPlan& plan);
WordList selectWords(const ByteText&& dictionary, std::int32_t n, const SelectionPlan& plan) = delete;
