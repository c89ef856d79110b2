#include "extraction/output_text.h"

#include <cstring>

#include "command_line/program_location.h"
#include "platform/platform.h"
#include "runtime/runtime_errors.h"
#include "text/number_formatting.h"
#include "text/random_numbers.h"
#include "base/utf8.h"

void shuffleWords(WordList& words) {
  const std::size_t count = words.count();
  if (count == 0) return;
  const std::int32_t last = static_cast<std::int32_t>(count - 1);
  // The draws do not depend on the words, so the partners of the next steps are known in
  // advance; fetching their records early hides the cache misses of the random accesses.
  constexpr std::size_t kAhead = 16;
  std::size_t partners[kAhead];
  const std::size_t primed = count < kAhead ? count : kAhead;
  for (std::size_t k = 0; k < primed; ++k) {
    partners[k] = static_cast<std::size_t>(randomInRange(last, 0));
    __builtin_prefetch(words.records() + partners[k], 1);
  }
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t slot = i % kAhead;
    const std::size_t partner = partners[slot];
    if (i + kAhead < count) {
      partners[slot] = static_cast<std::size_t>(randomInRange(last, 0));
      __builtin_prefetch(words.records() + partners[slot], 1);
    }
    words.exchange(i, partner);
  }
}

WideText joinTexts(const WordList& words, const WideText& separator) {
  const std::size_t count = words.count();
  if (count == 0) return {};
  std::size_t total = separator.size() * (count - 1);
  for (std::size_t i = 0; i < count; ++i) {
    const auto bytes = words.elementBytes(i);
    total += utf8::decodedLength(bytes.data(), bytes.size());
  }
  bool ok;
  WideText joined = WideText::uninitialized(total, &ok);
  if (!ok) {
    recordError(kErrorOutOfMemory);
    return {};
  }
  char16_t* out = joined.data();
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) {
      std::memcpy(out, separator.data(), separator.size() * sizeof(char16_t));
      out += separator.size();
    }
    const auto bytes = words.elementBytes(i);
    out += utf8::decode(bytes.data(), bytes.size(), out);
  }
  return joined;
}

ByteText encodeJoinedWords(const WordList& words) {
  const std::size_t count = words.count();
  if (count == 0) return {};
  // A well-formed word comes back from decoding and encoding unchanged and is copied as it
  // stands; only a word that selection found ill-formed needs its repair. The measuring reads
  // the records alone, never the words.
  std::size_t total = count - 1;
  for (std::size_t i = 0; i < count; ++i) {
    if (words.isIllFormed(i)) {
      const auto bytes = words.elementBytes(i);
      total += utf8::repairedLength(bytes.data(), bytes.size());
    } else {
      total += words.records()[i].length;
    }
  }
  if (total == 0) return {};  // nothing but empty words
  bool ok;
  ByteText encoded = ByteText::uninitialized(total, &ok);
  if (!ok) {
    recordError(kErrorOutOfMemory);
    return {};
  }
  // The shuffled words lie anywhere in the dictionary: fetch a few ahead of the copy.
  constexpr std::size_t kAhead = 8;
  const std::uint8_t* dictionary = words.dictionary().data();
  std::uint8_t* out = encoded.data();
  for (std::size_t i = 0; i < count; ++i) {
    if (i + kAhead < count) __builtin_prefetch(dictionary + words.records()[i + kAhead].offset);
    if (i > 0) *out++ = '\n';
    const auto bytes = words.elementBytes(i);
    if (words.isIllFormed(i)) {
      out += utf8::repair(bytes.data(), bytes.size(), out);
    } else if (!bytes.empty()) {
      std::memcpy(out, bytes.data(), bytes.size());
      out += bytes.size();
    }
  }
  return encoded;
}

ByteText dictionaryTag(const WideText& dictionaryPath) {
  const WideText fullStop = wideText(u".");
  const std::int32_t stop = findText(dictionaryPath, fullStop, -1);
  const WideText stem = stop == 0 ? dictionaryPath : sliceText(dictionaryPath, 1, stop - 1);
  // The tag comes from the file's name alone: of a short name (C:\x\ab.txt) it must not take a
  // separator and a folder's letters, which would put the output into another folder. Taking
  // the tail of the name's own bytes keeps every other tag as it was, and finds the separator
  // among characters, not bytes, where a double-byte code page has '\' as a trail byte.
  std::size_t nameStart = stem.size();
  while (nameStart > 0 && !platform::isFolderSeparator(stem[nameStart - 1])) --nameStart;
  const std::size_t nameLength = stem.size() - nameStart;
  const WideText name = nameStart == 0 ? stem
                                       : sliceText(stem, static_cast<std::int32_t>(nameStart + 1),
                                                   static_cast<std::int32_t>(nameLength));
  const ByteText narrowed = narrowAnsi(name);
  ByteText tag = tailText(narrowed, 3);
  // Out of memory, any of these steps gives an empty text, and the tag would silently be
  // another one, naming another file. A question mark names no file at all: nothing is
  // deleted or written, as for a tag the code page cannot hold.
  const bool lost = fullStop.empty() || (stop > 0 && stem.size() != static_cast<std::size_t>(stop - 1)) ||
                    name.size() != nameLength || (!name.empty() && narrowed.empty()) ||
                    (!narrowed.empty() && tag.empty());
  return lost ? byteText("?") : tag;
}

WideText outputPath(std::int32_t n, const ByteText& tag) {
  const WideText folder = programFolder();
  const WideText number = widenAnsi(formatNumber(n));
  const WideText middle = widenAnsi(byteText("_letter_words"));
  const WideText tagText = widenAnsi(tag);
  const WideText extension = widenAnsi(byteText(".txt"));
  // Out of memory, a piece comes back empty. A path short of its folder would name a file in
  // the current folder, one short of a piece another file: rather none at all.
  if (folder.empty() || number.empty() || middle.empty() || extension.empty() || (!tag.empty() && tagText.empty())) {
    return {};
  }
  WideText path = concatText(folder, number);
  path = concatText(path, middle);
  path = concatText(path, tagText);
  path = concatText(path, extension);
  const std::size_t whole = folder.size() + number.size() + middle.size() + tagText.size() + extension.size();
  return path.size() == whole ? path : WideText();
}
