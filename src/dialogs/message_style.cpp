#include "dialogs/message_style.h"

MessageButtons messageButtons(std::uint32_t style) {
  MessageButtons b{};
  const auto set = [&b](std::initializer_list<std::pair<std::int32_t, const char*>> buttons) {
    b.count = 0;
    for (const auto& [id, name] : buttons) {
      b.ids[b.count] = id;
      b.names[b.count] = name;
      ++b.count;
    }
  };
  switch (style & 0xF) {
    case 1: set({{1, "OK"}, {2, "Cancel"}}); break;
    case 2: set({{3, "Abort"}, {4, "Retry"}, {5, "Ignore"}}); break;
    case 3: set({{6, "Yes"}, {7, "No"}, {2, "Cancel"}}); break;
    case 4: set({{6, "Yes"}, {7, "No"}}); break;
    case 5: set({{4, "Retry"}, {2, "Cancel"}}); break;
    case 6: set({{2, "Cancel"}, {10, "Try Again"}, {11, "Continue"}}); break;
    default: set({{1, "OK"}}); break;
  }
  const int wanted = static_cast<int>((style >> 8) & 0xF);
  b.defaultIndex = wanted < b.count ? wanted : 0;
  b.escapeId = 0;
  for (int i = 0; i < b.count; ++i) {
    if (b.ids[i] == 2) b.escapeId = 2;
  }
  if (b.count == 1) b.escapeId = b.ids[0];
  switch (style & 0xF0) {
    case 0x10: b.icon = MessageIcon::error; break;
    case 0x20: b.icon = MessageIcon::question; break;
    case 0x30: b.icon = MessageIcon::warning; break;
    case 0x40: b.icon = MessageIcon::information; break;
    default: b.icon = MessageIcon::none; break;
  }
  return b;
}

std::string withLineFeeds(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}
