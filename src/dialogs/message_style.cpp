/*
 * Decodes a message-box style word into buttons, default, Escape answer and icon, and separately
 * normalises line ends in text. The button set comes first, because the default index is checked
 * against its count and the Escape answer is searched among its ids. An unlisted button type falls
 * back to a lone OK.
 */
#include "dialogs/message_style.h"

#include "dialogs/dialogs.h"

MessageButtons messageButtons(std::uint32_t style) {
  MessageButtons b{};
  // The buttons in Windows' order, then the desktop's order of the same buttons.
  const auto set = [&b](std::initializer_list<std::pair<std::int32_t, const char*>> buttons,
                        std::initializer_list<int> desktopOrder) {
    b.count = 0;
    for (const auto& [id, name] : buttons) {
      b.ids[b.count] = id;
      b.names[b.count] = name;
      ++b.count;
    }
    int place = 0;
    // Position i holds the index of the button shown there: {2, 1, 0} for Yes, No, Cancel shows
    // Cancel, No, Yes.
    for (const int index : desktopOrder) b.desktopOrder[place++] = index;
  };
  switch (style & kMbTypeMask) {
    case kMbOkCancel: set({{kIdOk, "OK"}, {kIdCancel, "Cancel"}}, {1, 0}); break;
    case kMbAbortRetryIgnore: set({{kIdAbort, "Abort"}, {kIdRetry, "Retry"}, {kIdIgnore, "Ignore"}}, {0, 2, 1}); break;
    case kMbYesNoCancel: set({{kIdYes, "Yes"}, {kIdNo, "No"}, {kIdCancel, "Cancel"}}, {2, 1, 0}); break;
    case kMbYesNo: set({{kIdYes, "Yes"}, {kIdNo, "No"}}, {1, 0}); break;
    case kMbRetryCancel: set({{kIdRetry, "Retry"}, {kIdCancel, "Cancel"}}, {1, 0}); break;
    case kMbCancelTryContinue:
      set({{kIdCancel, "Cancel"}, {kIdTryAgain, "Try Again"}, {kIdContinue, "Continue"}}, {0, 1, 2});
      break;
    default: set({{kIdOk, "OK"}}, {0}); break;
  }
  // The style counts default buttons from 0; a value of 2 with only Yes and No is out of range, so
  // the first button becomes the default.
  const int wanted = static_cast<int>((style & kMbDefaultButtonMask) >> kMbDefaultButtonShift);
  b.defaultIndex = wanted < b.count ? wanted : 0;
  // Escape and the close box give the safe answer: Cancel where there is one, else No (nothing
  // is written), else the one button of a box that only tells something.
  b.escapeId = 0;
  // Cancel overwrites whatever was found, while No is taken only if nothing was, so Cancel wins in
  // either order. Abort, Retry, Ignore has neither and keeps 0.
  for (int i = b.count - 1; i >= 0; --i) {
    if (b.ids[i] == kIdNo && b.escapeId == 0) b.escapeId = kIdNo;
    if (b.ids[i] == kIdCancel) b.escapeId = kIdCancel;
  }
  if (b.count == 1) b.escapeId = b.ids[0];
  switch (style & kMbIconMask) {
    case kMbIconError: b.icon = MessageIcon::error; break;
    case kMbIconQuestion: b.icon = MessageIcon::question; break;
    case kMbIconWarning: b.icon = MessageIcon::warning; break;
    case kMbIconInformation: b.icon = MessageIcon::information; break;
    default: b.icon = MessageIcon::none; break;
  }
  return b;
}

std::string withLineFeeds(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Skipping the LF after a CR keeps a pair from counting twice: "a\r\n\rb" becomes "a\n\nb".
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}
