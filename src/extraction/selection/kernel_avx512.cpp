// The kernel that measures every line, with AVX-512 (byte compares straight into masks, the
// words' cells made eight at a time). Its code is compiled for AVX-512BW, AVX-512VBMI2 and
// BMI2 and runs only where the processor has them.
#include "extraction/selection/kernels.h"

#if NLETTER_WIDE_SELECTORS

NLETTER_TARGET_BEGIN("avx512f,avx512bw,avx512vbmi2,bmi2,popcnt")

#include "extraction/selection/unit_counting.h"

// GCC 12's own definitions of the narrowing casts start from an undefined register and warn
// about it where they are inlined.
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace {

class Block512 {
 public:
  explicit Block512(const std::uint8_t* p) : v_(_mm512_loadu_si512(p)) {}
  std::uint64_t feeds() const { return _mm512_cmpeq_epi8_mask(v_, _mm512_set1_epi8('\n')); }
  std::uint64_t high() const { return _mm512_movepi8_mask(v_); }
  // The words' ends and starts, as byte numbers gathered to the bottom of a register
  // (vpcompressb), become the cells of eight words at a time; the last eight may hold cells
  // beyond `found`, which room was made for and which the next words overwrite.
  static constexpr bool kWritesAtOnce = true;
  static void writeWords(std::uint64_t* out, std::size_t at, std::size_t outside, std::uint64_t starts,
                         std::uint64_t ends, std::size_t found) {
    const __m512i numbers = _mm512_set_epi8(63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47, 46,
                                            45, 44, 43, 42, 41, 40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28,
                                            27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9,
                                            8, 7, 6, 5, 4, 3, 2, 1, 0);
    const __m512i endNumbers = _mm512_maskz_compress_epi8(ends, numbers);
    const __m512i startNumbers = _mm512_maskz_compress_epi8(starts, numbers);
    const __m512i base = _mm512_set1_epi64(static_cast<long long>(at));
    // Only the first word can start before the block.
    const __m512i firstStart = _mm512_set1_epi64(static_cast<long long>(outside - at));
    const auto cells = [&](__m128i endBytes, __m128i startBytes, __mmask8 before) {
      const __m512i start = _mm512_mask_mov_epi64(_mm512_cvtepu8_epi64(startBytes), before, firstStart);
      const __m512i length = _mm512_sub_epi64(_mm512_cvtepu8_epi64(endBytes), start);
      return _mm512_or_si512(_mm512_add_epi64(start, base), _mm512_slli_epi64(length, WordCells::kLengthShift));
    };
    const __m128i endsLow = _mm512_castsi512_si128(endNumbers);
    const __m128i startsLow = _mm512_castsi512_si128(startNumbers);
    _mm512_storeu_si512(out, cells(endsLow, startsLow, starts & 1));
    if (found > 8) {
      _mm512_storeu_si512(out + 8, cells(_mm_srli_si128(endsLow, 8), _mm_srli_si128(startsLow, 8), 0));
      if (found > 16) {
        const __m128i endsHigh = _mm256_extracti128_si256(_mm512_castsi512_si256(endNumbers), 1);
        const __m128i startsHigh = _mm256_extracti128_si256(_mm512_castsi512_si256(startNumbers), 1);
        _mm512_storeu_si512(out + 16, cells(endsHigh, startsHigh, 0));
        _mm512_storeu_si512(out + 24, cells(_mm_srli_si128(endsHigh, 8), _mm_srli_si128(startsHigh, 8), 0));
      }
    }
  }
  // Bytes as signed numbers: 80..BF are -128..-65, C0..FF are -64..-1. A compare under a
  // mask gives its conjunction with the mask in the same instruction.
  void shortForms(Utf8Masks& m, std::uint64_t high) const {
    m.continuation = below(-64);
    m.lead = high & ~m.continuation;
    m.never = m.lead & ~atLeast(m.lead, -62);  // C0 and C1
    m.threeOrMore = atLeast(high, -32);
  }
  void longerForms(Utf8Masks& m, std::uint64_t high) const {
    m.fourOrMore = atLeast(high, -16);
    m.never |= atLeast(high, -11);  // F5..FF
    m.leadE0 = equal(0xE0);
    m.leadED = equal(0xED);
    m.leadF0 = equal(0xF0);
    m.leadF4 = equal(0xF4);
    m.below90 = below(-112);
    m.belowA0 = below(-96);
  }

 private:
  std::uint64_t atLeast(std::uint64_t within, int value) const {
    return _mm512_mask_cmpge_epi8_mask(within, v_, _mm512_set1_epi8(static_cast<char>(value)));
  }
  std::uint64_t below(int value) const { return _mm512_cmplt_epi8_mask(v_, _mm512_set1_epi8(static_cast<char>(value))); }
  std::uint64_t equal(int value) const { return _mm512_cmpeq_epi8_mask(v_, _mm512_set1_epi8(static_cast<char>(value))); }
  __m512i v_;
};

bool selectAvx512(const SelectionRange& range, WordSink& words) { return selectByUnits<Block512>(range, words); }

}  // namespace

NLETTER_TARGET_END

#else

namespace {

// Never chosen on this build, which reports none of the features it needs; the plain rule
// all the same.
bool selectAvx512(const SelectionRange& range, WordSink& words) { return selectPlain(range, words); }

}  // namespace

#endif

extern const SelectionKernel kAvx512Kernel{
    "avx512", kFeatureAvx512bw | kFeatureAvx512vbmi2 | kFeatureFastBitDeposit | kFeaturePopcnt, selectAvx512};
