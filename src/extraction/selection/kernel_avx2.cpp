// The kernel that measures every line, with AVX2 (two 32-byte halves a block). Its code is
// compiled for AVX2 and BMI2 and runs only where the processor has them.
#include "extraction/selection/kernels.h"

#if NLETTER_WIDE_SELECTORS

NLETTER_TARGET_BEGIN("avx2,bmi2,popcnt")

#include "extraction/selection/unit_counting.h"

namespace {

class Block256 {
 public:
  explicit Block256(const std::uint8_t* p)
      : low_(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))),
        high_(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32))) {}
  std::uint64_t feeds() const { return equal('\n'); }
  std::uint64_t high() const { return join(_mm256_movemask_epi8(low_), _mm256_movemask_epi8(high_)); }
  static constexpr bool kWritesAtOnce = false;
  static void writeWords(std::uint64_t* out, std::size_t at, std::size_t outside, std::uint64_t starts,
                         std::uint64_t ends, std::size_t found) {
    writeWordsOneByOne(out, at, outside, starts, ends, found);
  }
  // Bytes as signed numbers: 80..BF are -128..-65, C0..FF are -64..-1.
  void shortForms(Utf8Masks& m, std::uint64_t high) const {
    m.continuation = below(-64);
    m.lead = high & ~m.continuation;
    m.never = m.lead & ~above(-63);  // C0 and C1
    m.threeOrMore = high & above(-33);
  }
  void longerForms(Utf8Masks& m, std::uint64_t high) const {
    m.fourOrMore = high & above(-17);
    m.never |= high & above(-12);  // F5..FF
    m.leadE0 = equal(0xE0);
    m.leadED = equal(0xED);
    m.leadF0 = equal(0xF0);
    m.leadF4 = equal(0xF4);
    m.below90 = below(-112);
    m.belowA0 = below(-96);
  }

 private:
  static std::uint64_t join(int low, int high) {
    return static_cast<std::uint32_t>(low) | (static_cast<std::uint64_t>(static_cast<std::uint32_t>(high)) << 32);
  }
  std::uint64_t equal(int value) const {
    const __m256i c = _mm256_set1_epi8(static_cast<char>(value));
    return join(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low_, c)), _mm256_movemask_epi8(_mm256_cmpeq_epi8(high_, c)));
  }
  std::uint64_t above(int value) const {
    const __m256i c = _mm256_set1_epi8(static_cast<char>(value));
    return join(_mm256_movemask_epi8(_mm256_cmpgt_epi8(low_, c)), _mm256_movemask_epi8(_mm256_cmpgt_epi8(high_, c)));
  }
  std::uint64_t below(int value) const {
    const __m256i c = _mm256_set1_epi8(static_cast<char>(value));
    return join(_mm256_movemask_epi8(_mm256_cmpgt_epi8(c, low_)), _mm256_movemask_epi8(_mm256_cmpgt_epi8(c, high_)));
  }
  __m256i low_;
  __m256i high_;
};

bool selectAvx2(const SelectionRange& range, WordSink& words) { return selectByUnits<Block256>(range, words); }

}  // namespace

NLETTER_TARGET_END

#else

namespace {

// Never chosen on this build, which reports none of the features it needs; the plain rule
// all the same.
bool selectAvx2(const SelectionRange& range, WordSink& words) { return selectPlain(range, words); }

}  // namespace

#endif

extern const SelectionKernel kAvx2Kernel{"avx2", kFeatureAvx2 | kFeatureFastBitDeposit | kFeaturePopcnt, selectAvx2};
