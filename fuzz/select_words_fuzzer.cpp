// selectWords on any bytes gives what the plain rule gives: split at line feeds, drop the
// first piece, decode each, keep those of n UTF-16 units; and its output text is the
// encoding of the joined words, gathered in one part, two, three or many.
#include <cstdlib>
#include <string>
#include <vector>

#include "extraction/output_text.h"
#include "extraction/output_text_testing.h"
#include "extraction/selection/word_selection.h"
#include "text/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::int32_t n = static_cast<std::int32_t>(data[0] % 24) - 2;
  const ByteText dictionary(data + 1, size - 1);
  const WordList words = selectWords(dictionary, n);

  std::vector<std::u16string> expected;
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  std::size_t at = bytes.find('\n');
  while (at != std::string::npos) {
    const std::size_t next = bytes.find('\n', at + 1);
    const std::string piece = bytes.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
    const WideText decoded = decodeUtf8(byteText(piece));
    if (static_cast<std::int64_t>(decoded.size()) == n) expected.emplace_back(decoded.view());
    at = next;
  }
  if (words.count() != expected.size()) std::abort();
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (element(words, i).view() != expected[i]) std::abort();
  }
  const ByteText joined = encodeUtf8(joinTexts(words, wideText(u"\n")));
  if (!(encodeJoinedWords(words) == joined)) std::abort();
  for (const std::size_t parts : {std::size_t{1}, std::size_t{2}, std::size_t{3}, words.count(), std::size_t{64}}) {
    if (!(encodeJoinedWordsInParts(words, parts) == joined)) std::abort();
  }
  return 0;
}
