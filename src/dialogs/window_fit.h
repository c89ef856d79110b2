// How the Linux windows fit the screen and their texts: the screen's scale, and the spaces a
// line must not be broken at.
#pragma once

#include <string>

// How many times larger than on a 96-dpi screen the windows are drawn: the Xft.dpi resource
// divided by 96 when it holds a positive number, else the GDK_SCALE variable, else 1. Either
// argument may be null (not set). Kept between 1 and 4, so that an odd setting still gives a
// window that fits the screen.
double screenScale(const char* xftDpi, const char* gdkScale);

// A size in pixels at 96 dpi, on a screen of that scale.
int scaledPixels(int pixels, double scale);

// The UTF-8 text with the space before a closing '?', '!', ':' or ';' made a no-break space,
// so that a wrapped line never starts with the mark alone ("length ?" stays together).
std::string withMarksBound(const std::string& text);
