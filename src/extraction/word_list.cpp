/*
 * Holds the storage behind a growing array of 64-bit cells, one or two a word depending on the
 * dictionary's size. The cells sit either in an ordinary block, which grows by copying, or in
 * reserved address space, which grows in place by committing more of it. A nonzero reserved size
 * tells the two apart, and both growth and release branch on it.
 */
#include "extraction/word_list.h"

#include <cstring>

#include "base/tuning.h"
#include "runtime/runtime_memory.h"

namespace {
// Offsets and lengths fit in 31 bits below this size.
constexpr std::uint64_t kCompactBelow = std::uint64_t{1} << 31;
}  // namespace

WordList::WordList(const ByteText& dictionary)
    : dictionary_(&dictionary), compact_(dictionary.size() < kCompactBelow) {}

WordList::WordList(const ByteText& dictionary, bool wide)
    : dictionary_(&dictionary), compact_(!wide && dictionary.size() < kCompactBelow) {}

WordList::WordList(WordList&& other) noexcept
    : dictionary_(other.dictionary_),
      compact_(other.compact_),
      cells_(other.cells_),
      count_(other.count_),
      capacity_(other.capacity_),
      reserved_(other.reserved_) {
  // Without this both destructors would release the same block; zero capacity also sends a later
  // append through grow().
  other.cells_ = nullptr;
  other.count_ = other.capacity_ = other.reserved_ = 0;
}

WordList& WordList::operator=(WordList&& other) noexcept {
  if (this != &other) {
    release();
    dictionary_ = other.dictionary_;
    compact_ = other.compact_;
    cells_ = other.cells_;
    count_ = other.count_;
    capacity_ = other.capacity_;
    reserved_ = other.reserved_;
    other.cells_ = nullptr;
    other.count_ = other.capacity_ = other.reserved_ = 0;
  }
  return *this;
}

WordList::~WordList() { release(); }

// Leaves count_ and capacity_ stale, so a caller that keeps the list must set them again.
void WordList::release() {
  if (reserved_) {
    releaseReservedMemory(cells_, reserved_);
  } else {
    releaseMemory(cells_);
  }
  cells_ = nullptr;
  reserved_ = 0;
}

WideText WordList::element(std::size_t index) const {
  const auto bytes = elementBytes(index);
  return decodeUtf8(ByteText(bytes.data(), bytes.size()));
}

bool WordList::reserveUpTo(std::size_t most) {
  // The division keeps the byte count below from wrapping round.
  if (cells_ || most == 0 || most > SIZE_MAX / (8 * cellsPerWord())) return false;
  const std::size_t bytes = most * 8 * cellsPerWord();
  void* block = reserveMemory(bytes);
  if (!block) return false;
  cells_ = static_cast<std::uint64_t*>(block);
  reserved_ = bytes;
  // Nothing is committed yet, so the first append must go through grow().
  capacity_ = 0;
  return true;
}

bool WordList::grow(std::size_t wanted) {
  const std::size_t wordBytes = 8 * cellsPerWord();
  if (reserved_) {
    // Committed in steps that double, so that a long list asks the system a few dozen times.
    if (wanted > reserved_ / wordBytes) return false;
    constexpr std::size_t kFirstCommit = tuning::kListFirstCommit;
    std::size_t bytes = capacity_ * wordBytes * 2;
    if (bytes < wanted * wordBytes) bytes = wanted * wordBytes;
    if (bytes < kFirstCommit) bytes = kFirstCommit;
    const std::size_t usable = commitMemory(cells_, bytes < reserved_ ? bytes : reserved_, reserved_);
    if (usable < wanted * wordBytes) return false;
    capacity_ = usable / wordBytes;
    return true;
  }
  // A full list of 64 words grows to 128, but one asked to hold 500 goes straight to 500.
  std::size_t words = capacity_ < 64 ? 64 : capacity_ * 2;
  if (words < wanted) words = wanted;
  auto* grown = words > SIZE_MAX / wordBytes ? nullptr : static_cast<std::uint64_t*>(allocateMemory(words * wordBytes));
  // The old block is still in place here, so a failure loses no words.
  if (!grown) return false;
  if (count_) std::memcpy(grown, cells_, count_ * wordBytes);
  releaseMemory(cells_);
  cells_ = grown;
  capacity_ = words;
  return true;
}

bool WordList::appendAll(WordList& tail) {
  if (tail.count_ == 0) return true;
  const bool room = count_ + tail.count_ <= capacity_ || grow(count_ + tail.count_);
  if (room) {
    // Cells are copied raw, so both lists must use the same record width.
    std::memcpy(cells_ + count_ * cellsPerWord(), tail.cells_, tail.count_ * 8 * cellsPerWord());
    count_ += tail.count_;
  }
  tail.count_ = 0;
  return room;
}
