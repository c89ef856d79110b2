// What a message-box style asks for, read the way Windows reads it: the set of buttons in
// their order, the default button, the icon, and what Escape or the close box answer.
#pragma once

#include <cstdint>
#include <string>

enum class MessageIcon { none, error, question, warning, information };

struct MessageButtons {
  int count;
  std::int32_t ids[3];
  const char* names[3];
  int defaultIndex;
  std::int32_t escapeId;  // 0: Escape does nothing and there is no close box
  MessageIcon icon;
  // The buttons from left to right as the desktop (GNOME's rule, every GTK program's) places
  // them: the affirmative one at the right end, Cancel at the left. Indexes into ids and names.
  int desktopOrder[3];
};

MessageButtons messageButtons(std::uint32_t style);

// The text with each CR LF (and a lone CR) as one line feed.
std::string withLineFeeds(const std::string& text);
