/*
 * Builds the input box as a plain value, turns that value into dialog-template bytes and reads
 * such bytes back into a layout. The texts pass through cut into a BoxDescription, which
 * writeDialogTemplate sends field by field through a Writer; readDialogDescription takes the same
 * fields in the same order through a Reader. The two functions must therefore change together,
 * including the places where they pad to four bytes. The Writer does not check the size of its
 * block, whereas the Reader checks each read against the size it was given.
 */
#include "dialogs/dialog_description.h"

#include <cstring>
#include <new>

namespace {

// The styles each kind of control has in a template.
constexpr std::uint32_t kControl = kWsChild | kWsVisible;

std::uint32_t itemStyle(const BoxItem& item) {
  switch (item.kind) {
    case BoxItemKind::field: return kControl | kWsBorder | kWsTabStop | kEsAutoHScroll;
    case BoxItemKind::button: return kControl | kWsTabStop | (item.isDefault ? kBsDefPushButton : kBsPushButton);
    case BoxItemKind::label: break;
  }
  // A label gets no tab stop, so the Tab key passes over the prompt.
  return kControl | kSsLeft;
}

std::uint16_t itemAtom(BoxItemKind kind) {
  switch (kind) {
    case BoxItemKind::field: return kEditAtom;
    case BoxItemKind::button: return kButtonAtom;
    case BoxItemKind::label: break;
  }
  return kStaticAtom;
}

// Up to `limit` units of a text, stopping at a zero unit.
std::u16string cut(std::u16string_view text, std::size_t limit) {
  // A zero unit ends a text in the template, so one left inside would make the units after it read
  // as the item's next fields. For "ab", a zero and "cd", n stops at 2.
  std::size_t n = 0;
  while (n < text.size() && n < limit && text[n] != 0) ++n;
  return std::u16string(text.substr(0, n));
}

constexpr std::uint32_t kDialogStyle = kWsPopup | kWsCaption | kWsSysMenu | kDsModalFrame | kDsCenter;

// In an item, this unit says that the class follows as a predefined atom, not as a name.
constexpr std::uint16_t kAtomFollows = 0xFFFF;

// Appends fields at at_ with no bounds check, so the block must have room for the whole template.
// The longest input box takes 144 bytes for header and title, then 540, 32, 40 and 540 for its
// items: 1296 in all.
class Writer {
 public:
  explicit Writer(std::uint8_t* block) : block_(block) {}
  void u16(std::uint16_t v) {
    block_[at_++] = static_cast<std::uint8_t>(v);
    block_[at_++] = static_cast<std::uint8_t>(v >> 8);
  }
  void u32(std::uint32_t v) {
    // Low half first, like the bytes in u16: 0x80C80880 is stored as 80 08 C8 80 on a host of
    // either byte order.
    u16(static_cast<std::uint16_t>(v));
    u16(static_cast<std::uint16_t>(v >> 16));
  }
  // The text, then the terminating zero.
  void text(std::u16string_view t) {
    for (const char16_t unit : t) u16(unit);
    u16(0);
  }
  // Rounds up to a multiple of 4: 26 becomes 28, and 28 stays. The skipped bytes are not written,
  // which is why the block has to come zero-filled.
  void align4() { at_ = (at_ + 3) & ~std::size_t{3}; }
  std::size_t at() const { return at_; }

 private:
  std::uint8_t* block_;
  std::size_t at_ = 0;
};

// Mirror of Writer with a bounds check. A failed read may already have moved at_ or changed its
// target, so the caller has to give up at the first false.
class Reader {
 public:
  Reader(const std::uint8_t* block, std::size_t size) : block_(block), size_(size) {}
  bool u16(std::uint16_t& v) {
    if (at_ + 2 > size_) return false;
    v = static_cast<std::uint16_t>(block_[at_] | (block_[at_ + 1] << 8));
    at_ += 2;
    return true;
  }
  bool i16(std::int16_t& v) {
    std::uint16_t u;
    if (!u16(u)) return false;
    v = static_cast<std::int16_t>(u);
    return true;
  }
  bool u32(std::uint32_t& v) {
    std::uint16_t low, high;
    if (!u16(low) || !u16(high)) return false;
    v = low | (static_cast<std::uint32_t>(high) << 16);
    return true;
  }
  // Fails when the bytes run out before a zero unit; t then holds the units read so far.
  bool text(std::u16string& t) {
    t.clear();
    for (std::uint16_t unit; u16(unit);) {
      if (unit == 0) return true;
      t += static_cast<char16_t>(unit);
    }
    return false;
  }
  // This may move at_ past size_; the next u16 then returns false.
  void align4() { at_ = (at_ + 3) & ~std::size_t{3}; }

 private:
  const std::uint8_t* block_;
  std::size_t size_;
  std::size_t at_ = 0;
};

}  // namespace

BoxDescription inputBoxDescription(const WideText& prompt, const WideText& title, const WideText& defaultAnswer) {
  BoxDescription box{150, 100, cut(title.view(), kLongestTitle), {}};
  // Tested after the cut, so a title that begins with a zero unit gets the caption too.
  if (box.title.empty()) box.title = kDefaultCaption;
  // Edit field along the bottom, OK above Cancel on the right, the prompt at the upper left;
  // this order is also the tab order.
  box.items = {
      {BoxItemKind::field, kEditId, 4, 82, 140, 12, cut(defaultAnswer.view(), kLongestItemText), false},
      {BoxItemKind::button, kOkId, 104, 5, 40, 10, u"OK", true},
      {BoxItemKind::button, kCancelId, 104, 19, 40, 10, u"Cancel", false},
      {BoxItemKind::label, kPromptId, 5, 5, 95, 72, cut(prompt.view(), kLongestItemText), false},
  };
  return box;
}

std::size_t writeDialogTemplate(std::uint8_t* block, const BoxDescription& box) {
  Writer w(block);
  w.u32(kDialogStyle);
  w.u32(0);  // extended style
  w.u16(static_cast<std::uint16_t>(box.items.size()));
  w.u16(65);  // x, y: ignored because the dialog is centred
  w.u16(65);
  w.u16(static_cast<std::uint16_t>(box.width));
  w.u16(static_cast<std::uint16_t>(box.height));
  w.u16(0);  // no menu
  w.u16(0);  // the predefined dialog class
  w.text(box.title);
  w.align4();
  for (const BoxItem& item : box.items) {
    w.u32(itemStyle(item));
    w.u32(0);
    w.u16(static_cast<std::uint16_t>(item.x));
    w.u16(static_cast<std::uint16_t>(item.y));
    w.u16(static_cast<std::uint16_t>(item.width));
    w.u16(static_cast<std::uint16_t>(item.height));
    w.u16(item.id);
    w.u16(kAtomFollows);
    w.u16(itemAtom(item.kind));
    w.text(item.text);
    w.u16(0);  // no creation data
    // The last item is padded as well, so the returned size is a multiple of 4.
    w.align4();
  }
  return w.at();
}

std::size_t describeInputBox(std::uint8_t* block, const WideText& prompt, const WideText& title,
                             const WideText& defaultAnswer) try {
  // The description is complete before the first byte is written, and the writing allocates
  // nothing, so a result of 0 leaves the block untouched.
  return writeDialogTemplate(block, inputBoxDescription(prompt, title, defaultAnswer));
} catch (const std::bad_alloc&) {
  return 0;
}

WideText cutAnswer(WideText answer) {
  answer.shorten(kLongestAnswer);
  return answer;
}

bool readDialogDescription(const std::uint8_t* block, std::size_t size, DialogLayout& layout) {
  Reader r(block, size);
  std::uint32_t extended;
  std::uint16_t count, menu, windowClass;
  // The order of the operands is the order of the fields: || runs left to right and stops at the
  // first failed read.
  if (!r.u32(layout.style) || !r.u32(extended) || !r.u16(count) || !r.i16(layout.x) ||
      !r.i16(layout.y) || !r.i16(layout.width) || !r.i16(layout.height) || !r.u16(menu) ||
      !r.u16(windowClass) || menu != 0 || windowClass != 0 || !r.text(layout.title)) {
    return false;
  }
  layout.items.clear();
  for (std::uint16_t i = 0; i < count; ++i) {
    r.align4();
    DialogItem item;
    std::uint16_t marker, creationData;
    if (!r.u32(item.style) || !r.u32(extended) || !r.i16(item.x) || !r.i16(item.y) ||
        !r.i16(item.width) || !r.i16(item.height) || !r.u16(item.id) || !r.u16(marker) ||
        marker != kAtomFollows || !r.u16(item.classAtom) || !r.text(item.text) || !r.u16(creationData) ||
        creationData != 0) {
      return false;
    }
    // Only whole items are added. When a later one is damaged, the result is false but the earlier
    // ones stay in layout.
    layout.items.push_back(std::move(item));
  }
  return true;
}
