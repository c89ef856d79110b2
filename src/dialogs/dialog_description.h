// The input box as a dialog description in the Windows dialog-template format (a DLGTEMPLATE
// followed by DLGITEMTEMPLATE entries). Windows is handed these bytes; the other renderers
// read their layout back from the same bytes, so every renderer shows the same dialog.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "text/text.h"

inline constexpr std::size_t kDescriptionBlockSize = 4096;

// The caption of a box whose title is empty.
inline constexpr char16_t kDefaultCaption[] = u"nletter";

// Control identifiers and predefined class atoms.
inline constexpr std::uint16_t kEditId = 101;
inline constexpr std::uint16_t kPromptId = 102;
inline constexpr std::uint16_t kOkId = 1;
inline constexpr std::uint16_t kCancelId = 2;
inline constexpr std::uint16_t kButtonAtom = 0x0080;
inline constexpr std::uint16_t kEditAtom = 0x0081;
inline constexpr std::uint16_t kStaticAtom = 0x0082;

// Writes the description of an input box into a zero-filled block of kDescriptionBlockSize
// bytes and returns the number of bytes used. The title is cut at 60 units, the default answer
// and the prompt at 256, each at its first zero unit if it has one.
std::size_t describeInputBox(std::uint8_t* block, const WideText& prompt, const WideText& title,
                             const WideText& defaultAnswer);

// The layout read back from a description.
struct DialogItem {
  std::uint32_t style;
  std::int16_t x, y, width, height;  // dialog units
  std::uint16_t id;
  std::uint16_t classAtom;
  std::u16string text;
};

struct DialogLayout {
  std::uint32_t style;
  std::int16_t x, y, width, height;
  std::u16string title;
  std::vector<DialogItem> items;
};

// Reads a description; false when the bytes do not hold a well-formed one.
bool readDialogDescription(const std::uint8_t* block, std::size_t size, DialogLayout& layout);
