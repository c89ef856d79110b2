/*
 * Wraps the buffer codec in standard strings: text is measured first and sized exactly, while
 * names get the largest size they could need and are cut to what was written.
 */
#include "base/utf8_strings.h"

#include <cstdint>

#include "base/utf8.h"

namespace utf8 {

std::string fromUtf16(std::u16string_view units) {
  std::string bytes(encodedLength(units.data(), units.size()), '\0');
  encode(units.data(), units.size(), reinterpret_cast<std::uint8_t*>(bytes.data()));
  return bytes;
}

std::u16string toUtf16(std::string_view bytes) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  std::u16string units(decodedLength(data, bytes.size()), u'\0');
  decode(data, bytes.size(), units.data());
  return units;
}

std::u16string decodeSystemName(std::string_view bytes) {
  std::u16string units(bytes.size(), u'\0');
  // decodeName fills the full-size buffer first; its return value then shortens the string.
  units.resize(decodeName(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), units.data()));
  return units;
}

std::string encodeSystemName(std::u16string_view units) {
  // encodedLength measures the text encoding, not this one.
  std::string bytes(units.size() * 3, '\0');
  bytes.resize(encodeName(units.data(), units.size(), reinterpret_cast<std::uint8_t*>(bytes.data())));
  return bytes;
}

}  // namespace utf8
