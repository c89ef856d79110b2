// formatNumber never fails on any bit pattern of the extended format (unnormals and
// pseudo-denormals included), and its 18 digits are the exact ones glibc's printf gives.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/float_state.h"
#include "text/number_formatting.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 10) return 0;
  platform::setX87ControlWord(platform::kProgramControlWord);
  Extended value = 0;
  std::memcpy(&value, data, 10);
  const ByteText text = formatNumber(value);
  if (text.empty() || text.size() > 24) std::abort();
  // The digits are compared for the normal values: a biased exponent of 1 to 0x7FFE and the
  // explicit integer bit set.
  const unsigned biased = (data[8] | (data[9] << 8)) & 0x7FFF;
  if (biased == 0 || biased == 0x7FFF || !(data[7] & 0x80)) return 0;
  char reference[64];
  std::snprintf(reference, sizeof reference, "%.17Le", std::fabs(value));
  const std::string digits = std::string(1, reference[0]) + std::string(reference + 2, 17);
  const DecimalDigits ours = significantDigits18(std::fabs(value));
  if (digits != ours.digits || std::atoi(std::strchr(reference, 'e') + 1) + 1 != ours.exponent) std::abort();
  return 0;
}
