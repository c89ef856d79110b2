// Splitting any argument text by the program's own rule never fails, and gives what a plain
// model of the rule gives.
#include <cstdlib>
#include <string>
#include <vector>

#include "command_line/command_line.h"
#include "text/text.h"

namespace {

std::vector<std::u16string> modelSplit(const std::u16string& line) {
  std::vector<std::u16string> out;
  std::size_t i = 0;
  while (true) {
    while (i < line.size() && line[i] == u' ') ++i;
    if (i >= line.size()) return out;
    if (line[i] == u'"') {
      const std::size_t close = line.find(u'"', i + 1);
      if (close == i + 1) {
        i = close + 1;
        continue;
      }
      out.push_back(line.substr(i + 1, close == std::u16string::npos ? std::u16string::npos : close - i - 1));
      i = close == std::u16string::npos ? line.size() : close + 1;
    } else {
      const std::size_t space = line.find(u' ', i);
      out.push_back(line.substr(i, space == std::u16string::npos ? std::u16string::npos : space - i));
      i = space == std::u16string::npos ? line.size() : space + 1;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Bytes as units from a small alphabet, so that blanks and quotes are frequent.
  static const char16_t alphabet[] = u" \"a\t\\b\x00E9\xD800";
  std::u16string line;
  for (std::size_t i = 0; i < size; ++i) line += alphabet[data[i] % 8];
  const std::vector<std::u16string> expected = modelSplit(line);
  for (std::int32_t n = -1; n <= static_cast<std::int32_t>(expected.size()) + 1; ++n) {
    const WideText argument = spaceSeparatedArgument(line, n);
    const std::u16string want = n == 0 ? line : (n > 0 && n <= static_cast<std::int32_t>(expected.size()) ? expected[static_cast<std::size_t>(n - 1)] : u"");
    if (argument.view() != want) std::abort();
  }
  cutProgramName(line);
  return 0;
}
