// Files by number. A caller takes a free FileNumber, opens a file under it, reads or writes
// through the number, and closes it. Every failure records an ErrorNumber and the operation
// gives its empty or zero result.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "text/text.h"

using FileNumber = std::int16_t;

enum class TransferMode { binary, text };

struct OpenRequest {
  TransferMode mode = TransferMode::binary;
  std::uint32_t access = platform::kGenericRead | platform::kGenericWrite;
  std::uint32_t shareMode = 0;  // no other open of the file while the channel is open
  bool readOnlyFallback = true;  // retry with read access alone when write access is refused
  platform::FileCreation creation = platform::kOpenAlways;  // or fail when there is no such file
};

// The longest name openFile accepts, in UTF-16 units.
inline constexpr std::size_t kLongestFileName = 255;

// Whether a name holds a wildcard, '*' or '?': no file can have such a name, and as a search
// pattern it could match other files.
bool holdsWildcard(const WideText& name);

// A number no open channel uses, from a counter that runs 1 to 32767 and wraps.
FileNumber nextFreeFileNumber();
// Opens the file, or creates it as the request says. Errors: 64 for an empty name, one with '*' or '?', or one longer
// than 255 units (nothing is opened: a cut name would name another file); 52 for a negative
// number; 55 for a number already open; 7 without memory; the translated system error.
void openFile(FileNumber number, const WideText& name, const OpenRequest& request = {});
// Whether the open of the channel created its file: nothing was there under its name before.
bool createdByOpen(FileNumber number);
// The length in bytes; 0 for a device or pipe, and after a failure.
std::uint64_t fileLength(FileNumber number);
// Up to `count` bytes from the file pointer on; fewer at the end of the file. A count that
// cannot be held in memory records 7 and gives the empty text.
ByteText readBytes(FileNumber number, std::uint64_t count);
// Everything from the file pointer to the end of the file, however long the system says the
// file is: a pipe or a device says nothing, a system file (under /proc, say) gives a guess, and
// a file may grow while it is read. More than memory can hold records 7 and gives the empty text.
// A pipe, a device or a system file without a size gives at most kLongestStream bytes, beyond
// which it is taken for too large; a file on disk that goes on beyond its size is being written
// meanwhile, and is refused at once as changed (38, ERROR_HANDLE_EOF).
ByteText readToEnd(FileNumber number);
inline constexpr std::uint64_t kLongestStream = std::uint64_t{1} << 30;
// The size and last write time of a file on disk, to tell whether it changed between two
// moments; the empty stamp for a pipe or a device, whose times move with every byte sent.
platform::FileStamp fileStamp(FileNumber number);
// Writes the whole text at the file pointer. A write that moves fewer bytes without a failure of
// its own is taken for a full disk: the caller must not believe the bytes are there.
void writeBytes(FileNumber number, const ByteText& data);
// Cuts the file at the file pointer, so that nothing of an older, longer content stays
// behind what was just written.
void cutFileHere(FileNumber number);
void closeFile(FileNumber number);

// Closes every open channel and sets the number counter: start-up gives the channels their
// start values with it, tests a fresh table.
void resetFileChannels(std::int16_t counter = 0);
