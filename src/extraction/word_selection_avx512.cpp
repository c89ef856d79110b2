// The selector that measures every line, with AVX-512 (byte compares straight into masks).
// Compiled for AVX-512BW and BMI2; run only where the processor has them.
#include "extraction/word_selection_parts.h"

#if defined(__x86_64__) && defined(__AVX512BW__) && defined(__BMI2__)
#include "extraction/word_selection_units.h"

namespace {

class Block512 {
 public:
  explicit Block512(const std::uint8_t* p) : v_(_mm512_loadu_si512(p)) {}
  std::uint64_t feeds() const { return _mm512_cmpeq_epi8_mask(v_, _mm512_set1_epi8('\n')); }
  std::uint64_t high() const { return _mm512_movepi8_mask(v_); }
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

}  // namespace

std::size_t selectAvx512(const SelectionRange& range, WordList& words) {
  if (range.n < 1 || range.n > 63) return selectSse2(range, words);
  return selectByUnits<Block512>(range, words);
}

#else

std::size_t selectAvx512(const SelectionRange& range, WordList& words) { return selectPlain(range, words); }

#endif
