// The input box's description stays inside its block for any texts, and reads back with each
// text cut by the rules: the title at 60 units, the prompt and the answer at 256, each at its
// first zero unit.
#include <cstdlib>
#include <string>
#include <vector>

#include "dialogs/dialog_description.h"

namespace {

std::u16string cut(const std::u16string& text, std::size_t limit) {
  std::u16string out = text.substr(0, std::min(limit, text.size()));
  const std::size_t zero = out.find(u'\0');
  return zero == std::u16string::npos ? out : out.substr(0, zero);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string texts[3];
  int which = 0;
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    const char16_t unit = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (unit == 0xFFFF && which < 2) {
      ++which;
      continue;
    }
    texts[which] += unit;
  }
  std::vector<std::uint8_t> block(kDescriptionBlockSize, 0);
  const std::size_t used = describeInputBox(block.data(), WideText(texts[0]), WideText(texts[1]), WideText(texts[2]));
  if (used > kDescriptionBlockSize) std::abort();
  DialogLayout layout;
  if (!readDialogDescription(block.data(), used, layout) || layout.items.size() != 4) std::abort();
  const std::u16string title = cut(texts[1], 60);
  if (layout.title != (title.empty() ? std::u16string(kDefaultCaption) : title)) std::abort();
  if (layout.items[0].text != cut(texts[2], 256) || layout.items[3].text != cut(texts[0], 256)) std::abort();
  return 0;
}
