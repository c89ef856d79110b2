/*
 * Checks the input box's template at two levels: raw bytes at fixed offsets, and the layout that
 * readDialogDescription gives back. Most tests go through describe, which writes a template and
 * reads it back at once, so a disagreement between writer and reader fails there first. The byte
 * tests use their own small decoders, so an error shared by the writer and the reader would still
 * show. Further tests cover cut texts, damaged bytes, the description value itself and the cut of
 * an answer.
 */
#include "dialogs/dialog_description.h"

#include <gtest/gtest.h>

#include <vector>

#include "test_support.h"

namespace {

// Put together from single bytes, so the result depends on neither the host's byte order nor the
// alignment of p.
std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t u32(const std::uint8_t* p) { return u16(p) | (static_cast<std::uint32_t>(u16(p + 2)) << 16); }

// The block starts as zeros because the writer skips padding bytes without writing them.
struct Described {
  std::vector<std::uint8_t> block = std::vector<std::uint8_t>(kDescriptionBlockSize, 0);
  std::size_t used = 0;
  DialogLayout layout;
};

Described describe(std::u16string_view prompt, std::u16string_view title, std::u16string_view answer) {
  Described d;
  // The read gets only the used bytes, not the whole block, so a returned size that is too small
  // makes it fail.
  d.used = describeInputBox(d.block.data(), W(prompt), W(title), W(answer));
  EXPECT_TRUE(readDialogDescription(d.block.data(), d.used, d.layout));
  return d;
}

}  // namespace

TEST(DescribeInputBox, HeaderAndTitleBytes) {
  const Described d = describe(u"List words of which length ?", u"N letter words", u"3");
  const std::uint8_t* p = d.block.data();
  // Popup, caption, system menu, modal frame and centring joined: 0x80000000, 0x00C00000,
  // 0x00080000, 0x80 and 0x800.
  EXPECT_EQ(u32(p), 0x80C80880u);
  EXPECT_EQ(u32(p + 4), 0u);
  EXPECT_EQ(u16(p + 8), 4);
  EXPECT_EQ(u16(p + 10), 65);
  EXPECT_EQ(u16(p + 12), 65);
  EXPECT_EQ(u16(p + 14), 150);
  EXPECT_EQ(u16(p + 16), 100);
  EXPECT_EQ(u16(p + 18), 0) << "no menu";
  EXPECT_EQ(u16(p + 20), 0) << "the predefined class";
  const std::u16string title = u"N letter words";
  for (std::size_t i = 0; i < title.size(); ++i) EXPECT_EQ(u16(p + 22 + 2 * i), title[i]);
  EXPECT_EQ(u16(p + 22 + 2 * title.size()), 0);
  // The first item starts at the next 4-byte boundary: 22 + 30 = 52.
  EXPECT_EQ(u32(p + 52), 0x50810080u);
}

TEST(DescribeInputBox, ItemsInTabOrderOnFourByteBoundaries) {
  const Described d = describe(u"List words of which length ?", u"N letter words", u"3");
  // This has to stop the test, since the loop below indexes four items.
  ASSERT_EQ(d.layout.items.size(), 4u);
  const struct {
    std::uint16_t atom, id;
    std::int16_t x, y, w, h;
    std::uint32_t style;
    std::u16string text;
  } expected[] = {
      {0x81, 101, 4, 82, 140, 12, 0x50810080u, u"3"},
      {0x80, 1, 104, 5, 40, 10, 0x50010001u, u"OK"},
      {0x80, 2, 104, 19, 40, 10, 0x50010000u, u"Cancel"},
      {0x82, 102, 5, 5, 95, 72, 0x50000000u, u"List words of which length ?"},
  };
  for (std::size_t i = 0; i < 4; ++i) {
    const DialogItem& item = d.layout.items[i];
    EXPECT_EQ(item.classAtom, expected[i].atom);
    EXPECT_EQ(item.id, expected[i].id);
    EXPECT_EQ(item.x, expected[i].x);
    EXPECT_EQ(item.y, expected[i].y);
    EXPECT_EQ(item.width, expected[i].w);
    EXPECT_EQ(item.height, expected[i].h);
    EXPECT_EQ(item.style, expected[i].style);
    EXPECT_EQ(item.text, expected[i].text);
  }
  // Every item begins on a 4-byte boundary: find each by its style word.
  std::size_t at = 52;
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(at % 4, 0u);
    EXPECT_EQ(u32(d.block.data() + at), expected[i].style) << "item " << i;
    EXPECT_EQ(u16(d.block.data() + at + 18), 0xFFFF);
    // An item is 22 bytes up to its text, then the text with its zero, then 2 bytes of creation
    // data. The field with "3" takes 28, so the items start at 52, 80, 112 and 152.
    at += 22 + 2 * (expected[i].text.size() + 1) + 2;
    at = (at + 3) & ~std::size_t{3};
  }
  // The prompt has 28 units, so its item takes 82 bytes and ends at 234; the final padding brings
  // both values to 236.
  EXPECT_EQ(at, d.used);
}

TEST(DescribeInputBox, CutsAndDefaults) {
  const std::u16string longTitle(70, u't'), longText(300, u'p');
  Described d = describe(longText, longTitle, longText);
  EXPECT_EQ(d.layout.title, std::u16string(60, u't'));
  EXPECT_EQ(d.layout.items[0].text, std::u16string(256, u'p'));
  EXPECT_EQ(d.layout.items[3].text, std::u16string(256, u'p'));
  // Every text is at its longest here, so this is the largest template the input box can give.
  EXPECT_LE(d.used, kDescriptionBlockSize);

  d = describe(u"x", u"", u"");
  EXPECT_EQ(d.layout.title, kDefaultCaption);
  EXPECT_EQ(d.layout.items[0].text, u"");

  // The lengths are given because a bare literal would end at its zero and the cut would not be
  // tried.
  d = describe(std::u16string(u"ab\0cd", 5), std::u16string(u"T\0U", 3), u"3");
  EXPECT_EQ(d.layout.items[3].text, u"ab") << "a text ends at its first zero unit";
  EXPECT_EQ(d.layout.title, u"T");
}

TEST(ReadDialogDescription, RefusesDamagedBytes) {
  Described d = describe(u"p", u"t", u"3");
  DialogLayout layout;
  // With the title "t" the first item starts at 28, so 30 bytes hold the header but only half of
  // the item's style.
  EXPECT_FALSE(readDialogDescription(d.block.data(), 30, layout));
  // The marker lies 18 bytes into the item. Clearing its low byte turns 0xFFFF into 0xFF00, which
  // is no longer the sign that an atom follows.
  d.block[28 + 18] = 0;  // the class marker of the first item (title "t" ends at 26)
  EXPECT_FALSE(readDialogDescription(d.block.data(), d.used, layout));
}

// The value every renderer takes: the GTK module lays its window out from these fields alone,
// and the template is written from them, so both show the same box.
TEST(InputBoxDescription, TheValueAndItsTemplateAgree) {
  const BoxDescription box = inputBoxDescription(W(u"List words of which length ?"), W(u""), W(u"3\0x"));
  EXPECT_EQ(box.width, 150);
  EXPECT_EQ(box.height, 100);
  EXPECT_EQ(box.title, kDefaultCaption) << "an empty title is the default caption";
  ASSERT_EQ(box.items.size(), 4u);
  const Described d = describe(u"List words of which length ?", u"", u"3\0x");
  for (std::size_t i = 0; i < box.items.size(); ++i) {
    const BoxItem& item = box.items[i];
    const DialogItem& written = d.layout.items[i];
    EXPECT_EQ(item.id, written.id);
    EXPECT_EQ(std::vector<int>({item.x, item.y, item.width, item.height}),
              std::vector<int>({written.x, written.y, written.width, written.height}));
    EXPECT_EQ(item.text, written.text);
    // The class is tested as well, because the low style bits name a button type only for a
    // button.
    EXPECT_EQ(item.isDefault, written.classAtom == kButtonAtom && (written.style & kBsTypeMask) == kBsDefPushButton);
  }
  EXPECT_EQ(box.items[0].kind, BoxItemKind::field);
  EXPECT_EQ(box.items[0].text, u"3") << "cut at its first zero unit";
  EXPECT_TRUE(box.items[1].isDefault) << "OK";
  EXPECT_EQ(box.items[3].kind, BoxItemKind::label);
}

TEST(CutAnswer, AtMost255Units) {
  EXPECT_EQ(str(cutAnswer(W(std::u16string(300, u'x')))), std::u16string(255, u'x'));
  EXPECT_EQ(str(cutAnswer(W(u"12"))), u"12");
}
