/*
 * Checks how two display settings become a scale and how sizes are rounded once multiplied by it.
 * A separate test covers the no-break spaces that keep closing marks with the word before them.
 * Settings are passed in as text, so the machine's own do not matter.
 */
#include "dialogs/window_fit.h"

#include <gtest/gtest.h>

TEST(ScreenScale, FromXftDpiElseGdkScaleElseOne) {
  struct Case {
    const char* xftDpi;
    const char* gdkScale;
    double scale;
  };
  // The first setting is divided by 96 and wins when it is a positive finite number, blanks around
  // it allowed: 144 gives 1.5 although the second says 3. Results stay between 1 and 4, so 72
  // gives 1, not 0.75.
  const Case cases[] = {
      {"96", nullptr, 1},      {"192", nullptr, 2},   {"144", "3", 1.5},    {"120", nullptr, 1.25},
      {"192.0", nullptr, 2},   {" 192", nullptr, 2},  {"192 ", "3", 2},     {nullptr, "2", 2},
      {"", "2", 2},            {"abc", "2", 2},       {"192dpi", "2", 2},   {"0", "2", 2},
      {"-192", "2", 2},        {"nan", "2", 2},       {"inf", "2", 2},      {nullptr, nullptr, 1},
      {nullptr, "", 1},        {nullptr, "x", 1},     {nullptr, "1.5", 1.5}, {nullptr, "0", 1},
      {"72", nullptr, 1},      {"9600", nullptr, 4},  {nullptr, "16", 4},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(screenScale(c.xftDpi, c.gdkScale), c.scale)
        << "Xft.dpi " << (c.xftDpi ? c.xftDpi : "unset") << ", GDK_SCALE " << (c.gdkScale ? c.gdkScale : "unset");
  }
}

TEST(ScreenScale, PixelsRoundToTheNearest) {
  EXPECT_EQ(scaledPixels(300, 2), 600);
  EXPECT_EQ(scaledPixels(300, 1), 300);
  EXPECT_EQ(scaledPixels(14, 1.25), 18);  // 17.5
  EXPECT_EQ(scaledPixels(13, 1.5), 20);   // 19.5
  EXPECT_EQ(scaledPixels(3, 1.25), 4);    // 3.75
}

TEST(WithMarksBound, TheSpaceBeforeAClosingMarkDoesNotBreak) {
  const std::string nbsp = "\xC2\xA0";
  struct Case {
    std::string text;
    std::string bound;
  };
  // Only the last space before a mark is replaced, so a double space keeps its first.
  const Case cases[] = {
      {"List words of which length ?", "List words of which length" + nbsp + "?"},
      {"2 found !\r\nShuffle to \"a.txt\" ?", "2 found" + nbsp + "!\r\nShuffle to \"a.txt\"" + nbsp + "?"},
      {"Really ?!", "Really" + nbsp + "?!"},
      {"Note : here ; there", "Note" + nbsp + ": here" + nbsp + "; there"},
      {"a ? b", "a" + nbsp + "? b"},
      {"a  ?", "a " + nbsp + "?"},
      {"a ?b", "a ?b"},            // the mark opens a word: it is not a closing mark
      {"a ?x !", "a ?x" + nbsp + "!"},
      {"? first", "? first"},      // no space before it
      {"a?", "a?"},
      {"", ""},
      {" ", " "},
      {"caf\xC3\xA9 ?", "caf\xC3\xA9" + nbsp + "?"},
  };
  for (const Case& c : cases) EXPECT_EQ(withMarksBound(c.text), c.bound) << c.text;
}
