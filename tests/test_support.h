// Helpers shared by the unit tests.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "text/text.h"

// Text values from literals; tests speak in bytes and UTF-16 units.
inline ByteText B(std::string_view bytes) { return byteText(bytes); }
inline WideText W(std::u16string_view units) { return wideText(units); }
inline std::string str(const ByteText& text) { return std::string(asChars(text)); }
inline std::u16string str(const WideText& text) { return std::u16string(text.view()); }
// UTF-16 units as UTF-8, for a failed check's message.
std::string str8(std::u16string_view units);

// A path in this system's spelling, as a WideText.
WideText widePath(const std::filesystem::path& path);

// A fresh, empty folder for one test, removed when the object goes.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / std::string(name); }

 private:
  std::filesystem::path path_;
};

// Whether the Windows build runs under Wine, where starting a thread or mapping memory costs
// far more than on Windows or natively: the largest sweeps check a sample there.
bool runningUnderWine();

// A stream to write and read back, gone once closed, as std::tmpfile() gives one, but under a
// name of this process's own: the Windows C library's tmpfile() draws its names from the
// clock, and two tests at once may be given the same one (the second then gets no stream).
std::FILE* scratchStream();

std::string readWholeFile(const std::filesystem::path& path);
void writeWholeFile(const std::filesystem::path& path, std::string_view bytes);
