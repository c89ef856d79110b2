// The program's two kinds of dialog: the input box and the message box. Windows shows its
// own; on Linux they are GTK windows when there is a display, and questions on the terminal
// when there is none.
#pragma once

#include <cstdint>

#include "text/text.h"

// Message-box styles and answers, with the Windows values. A style is one set of buttons, one
// icon and the index of the default button, each in its own bits.
inline constexpr std::uint32_t kMbOk = 0x0;
inline constexpr std::uint32_t kMbOkCancel = 0x1;
inline constexpr std::uint32_t kMbAbortRetryIgnore = 0x2;
inline constexpr std::uint32_t kMbYesNoCancel = 0x3;
inline constexpr std::uint32_t kMbYesNo = 0x4;
inline constexpr std::uint32_t kMbRetryCancel = 0x5;
inline constexpr std::uint32_t kMbCancelTryContinue = 0x6;
inline constexpr std::uint32_t kMbTypeMask = 0xF;
inline constexpr std::uint32_t kMbIconError = 0x10;
inline constexpr std::uint32_t kMbIconQuestion = 0x20;
inline constexpr std::uint32_t kMbIconWarning = 0x30;
inline constexpr std::uint32_t kMbIconInformation = 0x40;
inline constexpr std::uint32_t kMbIconMask = 0xF0;
inline constexpr std::uint32_t kMbDefaultButtonMask = 0xF00;
inline constexpr int kMbDefaultButtonShift = 8;

inline constexpr std::int32_t kIdOk = 1;
inline constexpr std::int32_t kIdCancel = 2;
inline constexpr std::int32_t kIdAbort = 3;
inline constexpr std::int32_t kIdRetry = 4;
inline constexpr std::int32_t kIdIgnore = 5;
inline constexpr std::int32_t kIdYes = 6;
inline constexpr std::int32_t kIdNo = 7;
inline constexpr std::int32_t kIdTryAgain = 10;
inline constexpr std::int32_t kIdContinue = 11;

// Asks for one line of text. Returns what was typed (at most 255 UTF-16 units) on OK or Enter,
// and the empty text on Cancel, Escape, the close box, an emptied field, or when no dialog can
// be shown. The box is centred unless x and y, reduced to 16 bits, are both 0 to 32767.
WideText askText(const WideText& prompt, const WideText& title, const WideText& defaultAnswer,
                 std::int32_t x, std::int32_t y);

// Shows a message with the buttons and icon the style selects and returns the identifier of
// the button that closed it (kIdOk, kIdYes, kIdNo...), or 0 when no box can be shown.
std::int32_t showMessage(const WideText& text, std::uint32_t style, const WideText& title);

// Asks for a file to open in the system's Open dialog, with the title as its caption: text
// files are shown first, all files as the second choice. Returns the chosen file's path, or the
// empty text on Cancel, Escape, the close box, or when no dialog can be shown. Without a display
// the path is asked for on the terminal.
WideText chooseFile(const WideText& title);

// Tells the user what they asked the program about (its use, its version): on a terminal it is
// written to the standard output; a Windows program has no console and shows it in a box.
// False when the standard output did not take it, which the exit code then says.
bool tellUser(const WideText& text, const WideText& title);

// Whether the dialogs are windows on a display (always on Windows); false where they are
// questions on a terminal, where no program with windows is to be started either.
bool showsWindows();

// Shows a note where the dialogs are questions on a terminal, and nothing where they are boxes:
// what a window would show anyway (the editor with the list open) the terminal cannot.
void tellOnTerminal(const WideText& text);

// Brings the windows up, where a display is named, before the run takes memory of its own: the
// toolkit's fonts and threads are then taken first, and whatever does not fit after them is told
// in a box. Where they cannot come up, the questions are asked on the terminal, as they are
// without a display (where this does nothing). Nothing to do on Windows.
void prepareDialogs();

// The module that owns the input box's description (Windows; start-up keeps it).
void setDialogModule(void* module);

// For tests of whole runs: answers the dialogs in place of the user (nullptr shows them again).
class DialogAnswers {
 public:
  virtual ~DialogAnswers() = default;
  virtual WideText ask(const WideText& prompt, const WideText& title, const WideText& defaultAnswer) = 0;
  virtual std::int32_t message(const WideText& text, std::uint32_t style, const WideText& title) = 0;
  // The file chosen in the Open dialog; by default the user cancels it.
  virtual WideText choose(const WideText&) { return {}; }
  // Whether the answers stand for windows on a display; by default they do.
  virtual bool showsWindows() { return true; }
};
void answerDialogsForTesting(DialogAnswers* answers);
DialogAnswers* dialogAnswersForTesting();
