/*
 * Keeps the storage behind a list of 64-bit word records. The storage is either one reserved
 * stretch of address space, committed piece by piece so that the cells never move, or an ordinary
 * block replaced by a larger copy when full. A non-zero reserved_ marks the first kind and decides
 * how grow() extends the storage and how release() gives it back.
 */
#include "extraction/selection/word_list.h"

#include <cstring>

#include "base/tuning.h"
#include "runtime/runtime_memory.h"

namespace {
constexpr std::size_t kWordBytes = sizeof(std::uint64_t);  // one cell a word
}  // namespace

std::size_t WordCells::lineLength(const ByteText& dictionary, std::size_t offset) {
  const std::size_t rest = dictionary.size() - offset;
  const void* feed = std::memchr(dictionary.data() + offset, '\n', rest);
  // In "ab\ncd", offset 3 leaves 2 bytes with no line feed, so the length is 2; offset 0 finds the
  // feed at index 2.
  return feed ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(feed) - dictionary.data()) - offset : rest;
}

WordList::WordList(const ByteText& dictionary) : dictionary_(&dictionary) {}

WordList::WordList(WordList&& other) noexcept
    : dictionary_(other.dictionary_),
      cells_(other.cells_),
      count_(other.count_),
      capacity_(other.capacity_),
      reserved_(other.reserved_) {
  other.cells_ = nullptr;
  other.count_ = other.capacity_ = other.reserved_ = 0;
}

WordList& WordList::operator=(WordList&& other) noexcept {
  if (this != &other) {
    release();
    dictionary_ = other.dictionary_;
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

void WordList::release() {
  if (reserved_) {
    releaseReservedMemory(cells_, reserved_);
  } else {
    releaseMemory(cells_);
  }
  // count_ and capacity_ keep their old values here, so a caller that goes on using the list must
  // set them, as move assignment does.
  cells_ = nullptr;
  reserved_ = 0;
}

bool WordList::reserveUpTo(std::size_t most) {
  if (cells_ || most == 0 || most > SIZE_MAX / kWordBytes) return false;
  const std::size_t bytes = most * kWordBytes;
  void* block = reserveMemory(bytes);
  if (!block) return false;
  cells_ = static_cast<std::uint64_t*>(block);
  reserved_ = bytes;
  // Nothing is committed yet: zero capacity sends the first append through grow().
  capacity_ = 0;
  return true;
}

bool WordList::grow(std::size_t wanted) {
  constexpr std::size_t wordBytes = kWordBytes;
  if (reserved_) {
    // Committed in steps that double, so that a long list asks the system a few dozen times.
    if (wanted > reserved_ / wordBytes) return false;
    constexpr std::size_t kFirstCommit = tuning::kListFirstCommit;
    std::size_t bytes = capacity_ * wordBytes * 2;
    // The check against reserved_ above keeps this product from overflowing.
    if (bytes < wanted * wordBytes) bytes = wanted * wordBytes;
    if (bytes < kFirstCommit) bytes = kFirstCommit;
    const std::size_t usable = commitMemory(cells_, bytes < reserved_ ? bytes : reserved_, reserved_);
    if (usable < wanted * wordBytes) return false;
    capacity_ = usable / wordBytes;
    return true;
  }
  // Capacities run 64, 128, 256 and so on, unless `wanted` is larger.
  std::size_t words = capacity_ < 64 ? 64 : capacity_ * 2;
  if (words < wanted) words = wanted;
  auto* grown = words > SIZE_MAX / wordBytes ? nullptr : static_cast<std::uint64_t*>(allocateMemory(words * wordBytes));
  // The old block and its words are still intact on this failure.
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
    // Cells hold offsets into the shared dictionary, so they can be copied unchanged.
    std::memcpy(cells_ + count_, tail.cells_, tail.count_ * kWordBytes);
    count_ += tail.count_;
  }
  tail.count_ = 0;
  return room;
}
