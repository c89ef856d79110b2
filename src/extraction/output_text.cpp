#include "extraction/output_text.h"

#include <cstring>

#include "command_line/program_location.h"
#include "platform/platform.h"
#include "runtime/runtime_errors.h"
#include "text/number_formatting.h"
#include "text/random_numbers.h"
#include "base/tuning.h"
#include "base/utf8.h"
#include "base/work_pool.h"

namespace {

void shuffleCells(std::uint64_t* cells, std::size_t count) {
  const std::int32_t last = static_cast<std::int32_t>(count - 1);
  // The draws do not depend on the words, so the partners of the next steps are known in
  // advance; fetching their records early hides the cache misses of the random accesses.
  constexpr std::size_t kAhead = tuning::kShufflePrefetchAhead;
  std::size_t partners[kAhead];
  const std::size_t primed = count < kAhead ? count : kAhead;
  for (std::size_t k = 0; k < primed; ++k) {
    partners[k] = static_cast<std::size_t>(randomInRange(last, 0));
    __builtin_prefetch(cells + partners[k], 1);
  }
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t slot = i % kAhead;
    const std::size_t partner = partners[slot];
    if (i + kAhead < count) {
      partners[slot] = static_cast<std::size_t>(randomInRange(last, 0));
      __builtin_prefetch(cells + partners[slot], 1);
    }
    const std::uint64_t held = cells[i];
    cells[i] = cells[partner];
    cells[partner] = held;
  }
}

}  // namespace

void shuffleWords(WordList& words) {
  const std::size_t count = words.count();
  if (count == 0) return;
  shuffleCells(words.cells(), count);
}

namespace {

// The bytes of words [from, to) in the output, each after a line feed but the very first word:
// well-formed words as they stand, the others repaired. `limit` ends the room of this part.
void gatherWords(const WordList& words, std::size_t from, std::size_t to, std::uint8_t* out, const std::uint8_t* limit) {
  const std::uint64_t* cells = words.cells();
  const ByteText& text = words.dictionary();
  const std::uint8_t* dictionary = text.data();
  const std::size_t dictionarySize = text.size();
  // The shuffled words lie anywhere in the dictionary: fetch them well ahead of the copy, so
  // that many fetches are under way at once.
  constexpr std::size_t kAhead = tuning::kGatherPrefetchAhead;
  for (std::size_t i = from; i < to; ++i) {
    if (i + kAhead < to) __builtin_prefetch(dictionary + WordCells::offset(cells[i + kAhead]));
    if (i > 0) *out++ = '\n';
    const std::size_t offset = WordCells::offset(cells[i]);
    const std::size_t length = WordCells::length(cells[i], text);
    if (WordCells::illFormed(cells[i])) {
      out += utf8::repair(dictionary + offset, length, out);
    } else if (length <= 16 && limit - out >= 16 && dictionarySize - offset >= 16) {
      // Most words are short: one copy of sixteen bytes, of which the next word overwrites
      // what is not this one's, costs less than a copy of the exact length.
      std::memcpy(out, dictionary + offset, 16);
      out += length;
    } else if (length > 0) {
      std::memcpy(out, dictionary + offset, length);
      out += length;
    }
  }
}

}  // namespace

ByteText encodeJoinedWords(const WordList& words) {
  return encodeJoinedWordsInParts(words, tuning::partsThatPay(words.count(), tuning::kGatherPartWords, processorCount()));
}

ByteText encodeJoinedWordsInParts(const WordList& words, std::size_t parts) {
  const std::size_t count = words.count();
  if (count == 0) return {};
  if (parts > tuning::kMostParts) parts = tuning::kMostParts;
  if (parts > count) parts = count;
  if (parts < 1) parts = 1;
  const std::uint64_t* cells = words.cells();
  const ByteText& text = words.dictionary();
  const std::uint8_t* dictionary = text.data();
  // Part k is the words [from[k], from[k + 1]). A well-formed word comes back from decoding and
  // encoding unchanged and is copied as it stands; only a word that selection found ill-formed
  // needs its repair. The measuring reads the records alone, never the words; it is done in
  // the same parts, which then know where their words go.
  std::size_t from[tuning::kMostParts + 1];
  std::size_t bytes[tuning::kMostParts];
  for (std::size_t k = 0; k <= parts; ++k) from[k] = count / parts * k + count % parts * k / parts;
  runInParts(parts, [&](std::size_t k) {
    std::size_t total = 0;
    for (std::size_t i = from[k]; i < from[k + 1]; ++i) {
      const std::size_t length = WordCells::length(cells[i], text);
      total += WordCells::illFormed(cells[i]) ? utf8::repairedLength(dictionary + WordCells::offset(cells[i]), length) : length;
    }
    bytes[k] = total;
  });
  // Where each part's bytes begin in the text: after the words before it and a line feed
  // between every two of them.
  std::size_t at[tuning::kMostParts + 1];
  at[0] = 0;
  for (std::size_t k = 0; k < parts; ++k) at[k + 1] = at[k] + bytes[k] + (from[k + 1] - from[k]);
  const std::size_t total = at[parts] - 1;
  if (total == 0) return {};  // nothing but empty words
  bool ok;
  ByteText encoded = ByteText::uninitialized(total, &ok);
  if (!ok) {
    recordError(kErrorOutOfMemory);
    return {};
  }
  std::uint8_t* out = encoded.data();
  // A part's bytes start with the line feed before its first word, but the very first part's;
  // each ends where the next begins, which its last word's copy must not pass.
  runInParts(parts, [&](std::size_t k) {
    const std::size_t start = k == 0 ? 0 : at[k] - 1;
    const std::size_t end = k + 1 == parts ? total : at[k + 1] - 1;
    gatherWords(words, from[k], from[k + 1], out + start, out + end);
  });
  return encoded;
}

ByteText dictionaryTag(const WideText& dictionaryPath) {
  // The tag comes from the file's name alone: of a short name (C:\x\ab.txt) it must not take a
  // separator and a folder's letters, which would put the output into another folder, and the
  // full stop that ends the name is the name's own, never a folder's (/x/john.smith/words).
  // The separator is found among characters, not bytes, where a double-byte code page has '\'
  // as a trail byte.
  std::size_t nameStart = dictionaryPath.size();
  while (nameStart > 0 && !platform::isFolderSeparator(dictionaryPath[nameStart - 1])) --nameStart;
  std::size_t nameEnd = dictionaryPath.size();
  while (nameEnd > nameStart && dictionaryPath[nameEnd - 1] != u'.') --nameEnd;
  nameEnd = nameEnd > nameStart ? nameEnd - 1 : dictionaryPath.size();
  const std::size_t nameLength = nameEnd - nameStart;
  // The last characters of the name whose bytes in the code page fit in three: a tag never
  // begins inside a character, which in a double-byte code page would make it begin with a
  // trail byte. In a single-byte code page these are the last three characters, as ever.
  ByteText tag;
  bool lost = false;
  for (std::size_t taken = 1; taken <= nameLength; ++taken) {
    std::size_t first = nameEnd - taken;
    // A pair of surrogates is one character, narrowed as one.
    if (taken < nameLength && dictionaryPath[first] >= 0xDC00 && dictionaryPath[first] <= 0xDFFF &&
        dictionaryPath[first - 1] >= 0xD800 && dictionaryPath[first - 1] <= 0xDBFF) {
      ++taken;
      --first;
    }
    const WideText tail = sliceText(dictionaryPath, static_cast<std::int32_t>(first + 1), static_cast<std::int32_t>(taken));
    const ByteText narrowed = narrowAnsi(tail);
    // Out of memory, a step gives an empty text, and the tag would silently be another one,
    // naming another file.
    if (tail.size() != taken || narrowed.empty()) {
      lost = true;
      break;
    }
    if (narrowed.size() > 3) break;
    tag = narrowed;
  }
  // A question mark names no file at all: nothing is deleted or written, as for a tag the code
  // page cannot hold.
  return lost ? byteText("?") : tag;
}

bool tagFitsFileName(const ByteText& tag) {
  // As the path is made: the tag widened on its own.
  const WideText units = widenAnsi(tag);
  if (!tag.empty() && units.empty()) return false;  // no memory to look at it
  for (const char16_t c : units.view()) {
    if (c < 0x20) return false;
    for (const char16_t refused : std::u16string_view(u"<>:\"/\\|?*")) {
      if (c == refused) return false;
    }
  }
  return true;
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
