// Decoding never fails on any bytes; decoding and encoding again gives well-formed input back
// unchanged and anything else repaired; the measured lengths are the written ones.
#include <cstdlib>
#include <string>

#include "text/text.h"
#include "base/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string units(utf8::decodedLength(data, size), u'\0');
  if (utf8::decode(data, size, units.data()) != units.size()) std::abort();
  bool wellFormed;
  if (utf8::decodedLength(data, size, &wellFormed) != units.size()) std::abort();
  if (wellFormed != utf8::isWellFormed(data, size)) std::abort();
  std::string again(utf8::encodedLength(units.data(), units.size()), '\0');
  if (utf8::encode(units.data(), units.size(), reinterpret_cast<std::uint8_t*>(again.data())) != again.size()) std::abort();
  std::string repaired(utf8::repairedLength(data, size), '\0');
  utf8::repair(data, size, reinterpret_cast<std::uint8_t*>(repaired.data()));
  if (again != repaired) std::abort();
  if (wellFormed && again != std::string(reinterpret_cast<const char*>(data), size)) std::abort();
  // The bytes read as UTF-16 units may hold lone surrogates: encoding never fails on them.
  std::u16string raw(size / 2, u'\0');
  for (std::size_t i = 0; i + 1 < size; i += 2) raw[i / 2] = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
  const ByteText encoded = encodeUtf8(WideText(raw));
  if (!utf8::isWellFormed(encoded.data(), encoded.size())) std::abort();
  return 0;
}
