// The program's icon in the sizes window managers and task bars ask for, as PNG files built
// into the program, so that its windows carry it wherever the program was copied.
#pragma once

#include <cstddef>

struct WindowIcon {
  const unsigned char* png;
  std::size_t size;
};

inline constexpr std::size_t kWindowIconCount = 6;
extern const WindowIcon kWindowIcons[kWindowIconCount];
