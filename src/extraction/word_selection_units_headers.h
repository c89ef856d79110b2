// What word_selection_units.h needs, included before the instruction set is turned on.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "extraction/word_selection_parts.h"
