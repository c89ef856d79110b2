// Regions of code compiled for instructions beyond the build's baseline, which run only where
// the processor has them (the selection plan asks it). GCC takes a target pragma; clang ignores
// that one and takes an attribute applied to every function of the region instead, so that
// both compilers, and with clang the fuzzing build, compile the same kernels.
//
//   NLETTER_TARGET_BEGIN("avx2,bmi2,popcnt")
//   ... functions for those instructions ...
//   NLETTER_TARGET_END
//
// Include the headers a region needs before it opens: what they define inline must stay
// compiled for every processor, whichever copy the linker keeps.
#pragma once

#define NLETTER_PRAGMA(text) _Pragma(#text)

#if defined(__clang__)
#define NLETTER_TARGET_BEGIN(features) \
  NLETTER_PRAGMA(clang attribute push(__attribute__((target(features))), apply_to = function))
#define NLETTER_TARGET_END NLETTER_PRAGMA(clang attribute pop)
#elif defined(__GNUC__)
#define NLETTER_TARGET_BEGIN(features) NLETTER_PRAGMA(GCC push_options) NLETTER_PRAGMA(GCC target(features))
#define NLETTER_TARGET_END NLETTER_PRAGMA(GCC pop_options)
#else
#error "the selection kernels need GCC's or clang's target regions"
#endif

// The kernels for AVX2 and AVX-512 are built for 64-bit x86 only: they count on 64-bit masks
// and bit deposits, and 32-bit builds never choose them.
#if defined(__x86_64__)
#define NLETTER_WIDE_SELECTORS 1
#else
#define NLETTER_WIDE_SELECTORS 0
#endif
