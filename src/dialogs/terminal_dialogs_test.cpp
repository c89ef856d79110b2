#include "dialogs/terminal_dialogs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "dialogs/message_style.h"
#include "test_support.h"

namespace {

// A terminal whose input is given and whose output is kept.
class Terminal {
 public:
  explicit Terminal(const std::string& input) : in_(std::tmpfile()), out_(std::tmpfile()) {
    std::fwrite(input.data(), 1, input.size(), in_);
    std::rewind(in_);
  }
  ~Terminal() {
    std::fclose(in_);
    std::fclose(out_);
  }
  std::FILE* in() { return in_; }
  std::FILE* out() { return out_; }
  std::string shown() {
    std::fflush(out_);
    std::rewind(out_);
    std::string text;
    for (int c; (c = std::fgetc(out_)) != EOF;) text += static_cast<char>(c);
    return text;
  }

 private:
  std::FILE* in_;
  std::FILE* out_;
};

std::u16string ask(const std::string& input) {
  Terminal t(input);
  return str(askTextOnTerminal(W(u"List words of which length ?"), W(u"N letter words"), W(u"3"), t.in(), t.out()));
}

std::int32_t answer(const std::string& input, std::uint32_t style) {
  Terminal t(input);
  return showMessageOnTerminal(W(u"question"), style, W(u"N letter words"), t.in(), t.out());
}

}  // namespace

TEST(TerminalInputBox, Answers) {
  const struct {
    std::string input;
    std::u16string expected;
  } rows[] = {
      {"5\n", u"5"},       {"\n", u"3"},       {"", u""},          {"12", u"12"},
      {"7\r\n", u"7"},     {" 7 \n", u" 7 "},   {"caf\xC3\xA9\n", u"caf\x00E9"},
      {std::string(300, 'x') + "\n", std::u16string(255, u'x')},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(ask(row.input), row.expected) << testing::PrintToString(row.input);
  }
  Terminal t("5\n");
  askTextOnTerminal(W(u"List words of which length ?"), W(u""), W(u"3"), t.in(), t.out());
  EXPECT_EQ(t.shown(), "nletter\nList words of which length ? [3] \n");
}

TEST(TerminalMessageBox, YesNoQuestions) {
  const struct {
    std::string input;
    std::int32_t expected;
  } rows[] = {
      {"y\n", 6},   {"YES\n", 6}, {"n\n", 7},   {"No\n", 7}, {"\n", 6},
      {"", 7},      {"maybe\nn\n", 7}, {"maybe\n", 7},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(answer(row.input, 0x24), row.expected) << testing::PrintToString(row.input);
  }
  EXPECT_EQ(answer("\n", 0x124), 7) << "the second button as default";
  EXPECT_EQ(answer("", 0x23), 2) << "the end of input cancels where Cancel is offered";
}

TEST(TerminalMessageBox, AnOkBoxShowsItsTextAndReadsNothing) {
  Terminal t("left alone\n");
  EXPECT_EQ(showMessageOnTerminal(W(u"first\r\nsecond"), 0x40, W(u"N letter words"), t.in(), t.out()), 1);
  EXPECT_EQ(t.shown(), "N letter words\nfirst\nsecond\n");
  EXPECT_EQ(std::fgetc(t.in()), 'l');
}

TEST(MessageButtons, StylesAsWindowsReadsThem) {
  const MessageButtons yesNo = messageButtons(0x24);
  EXPECT_EQ(yesNo.count, 2);
  EXPECT_EQ(yesNo.ids[0], 6);
  EXPECT_EQ(yesNo.ids[1], 7);
  EXPECT_EQ(yesNo.defaultIndex, 0);
  EXPECT_EQ(yesNo.escapeId, 0);
  EXPECT_EQ(yesNo.icon, MessageIcon::question);
  const MessageButtons ok = messageButtons(0x40);
  EXPECT_EQ(ok.count, 1);
  EXPECT_EQ(ok.escapeId, 1);
  EXPECT_EQ(ok.icon, MessageIcon::information);
  EXPECT_EQ(messageButtons(0x13).escapeId, 2);
  EXPECT_EQ(messageButtons(0x13).icon, MessageIcon::error);
  EXPECT_EQ(messageButtons(0x230).defaultIndex, 0) << "a default beyond the buttons falls back";
  EXPECT_EQ(withLineFeeds("a\r\nb\rc\nd"), "a\nb\nc\nd");
}
