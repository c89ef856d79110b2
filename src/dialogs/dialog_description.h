// The input box's description, a value that every renderer takes: Windows as dialog-template
// bytes (a DLGTEMPLATE followed by DLGITEMTEMPLATE entries) written from it, the GTK module by
// laying out its window from it, so that every renderer shows the same dialog.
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

// Window and control styles, with the Windows values.
inline constexpr std::uint32_t kWsPopup = 0x80000000u;
inline constexpr std::uint32_t kWsChild = 0x40000000u;
inline constexpr std::uint32_t kWsVisible = 0x10000000u;
inline constexpr std::uint32_t kWsCaption = 0x00C00000u;
inline constexpr std::uint32_t kWsBorder = 0x00800000u;
inline constexpr std::uint32_t kWsSysMenu = 0x00080000u;
inline constexpr std::uint32_t kWsTabStop = 0x00010000u;
inline constexpr std::uint32_t kDsModalFrame = 0x80;
inline constexpr std::uint32_t kDsCenter = 0x800;
inline constexpr std::uint32_t kEsAutoHScroll = 0x80;
inline constexpr std::uint32_t kBsPushButton = 0x0;
inline constexpr std::uint32_t kBsDefPushButton = 0x1;
inline constexpr std::uint32_t kBsTypeMask = 0xF;
inline constexpr std::uint32_t kSsLeft = 0x0;

// The longest title and control texts a description holds, in UTF-16 units.
inline constexpr std::size_t kLongestTitle = 60;
inline constexpr std::size_t kLongestItemText = 256;

// What a control of a box is.
enum class BoxItemKind : std::uint8_t { field, button, label };

// One control: its kind, identifier, position and size in dialog units, text, and whether it is
// the default button (Enter presses it).
struct BoxItem {
  BoxItemKind kind;
  std::uint16_t id;
  std::int16_t x, y, width, height;
  std::u16string text;
  bool isDefault;
};

// A box: its size in dialog units, its title, and its controls in tab order.
struct BoxDescription {
  std::int16_t width, height;
  std::u16string title;
  std::vector<BoxItem> items;
};

// The input box. The title is cut at kLongestTitle units (an empty one is the default caption),
// the default answer and the prompt at kLongestItemText, each at its first zero unit if it has
// one. Throws std::bad_alloc without memory.
BoxDescription inputBoxDescription(const WideText& prompt, const WideText& title, const WideText& defaultAnswer);

// Writes a description as a dialog template into a zero-filled block of kDescriptionBlockSize
// bytes and returns the number of bytes used.
std::size_t writeDialogTemplate(std::uint8_t* block, const BoxDescription& box);

// The input box's template: writeDialogTemplate of inputBoxDescription; 0 without memory.
std::size_t describeInputBox(std::uint8_t* block, const WideText& prompt, const WideText& title,
                             const WideText& defaultAnswer);

// The longest answer a box gives, in UTF-16 units, as the Windows edit control is read.
inline constexpr std::size_t kLongestAnswer = 255;
// The answer cut to kLongestAnswer units, for every renderer alike.
WideText cutAnswer(WideText answer);

// The layout read back from a template (the template's tests and fuzzing check it with this).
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
