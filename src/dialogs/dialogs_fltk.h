// The dialogs as FLTK windows on an X display that the caller has opened.
#pragma once

#include <cstdint>

#include "dialogs/dialog_description.h"
#include "text/text.h"

struct _XDisplay;

// Both draw their windows that many times larger than on a 96-dpi screen (see screenScale).

// Shows the input box laid out from its description; empty text on Cancel and the like.
WideText askTextInWindow(_XDisplay* display, const DialogLayout& layout, std::int32_t x, std::int32_t y,
                         double scale);
std::int32_t showMessageInWindow(_XDisplay* display, const WideText& text, std::uint32_t style,
                                 const WideText& title, double scale);
