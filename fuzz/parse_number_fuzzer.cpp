// parseNumber never fails on any bytes, and agrees with the exact model of its decimal reading.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "number_model.h"
#include "base/float_state.h"
#include "text/number_parsing.h"

// Sets the control word before any parsing, then compares only the reading from position 1; the
// starts 0, 2, -1 and 1000 are tried just to see that the calls return.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::setX87ControlWord(platform::kProgramControlWord);
  const ByteText text(data, size);
  const Extended value = parseNumber(text, 1);
  for (std::int32_t start : {0, 2, -1, 1000}) parseNumber(text, start);
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::size_t first = bytes.find_first_not_of(" \t\r\n");
  if (first == std::string::npos || bytes[first] == '&' || size > 2000) return 0;
  const long double expected = number_model::model(bytes);
  if (std::isnan(expected)) return 0;
  // Zero and minus zero compare equal, hence the sign bit test; a NaN from parseNumber fails the
  // first test and aborts.
  if (!(value == expected && std::signbit(value) == std::signbit(expected))) std::abort();
  return 0;
}
