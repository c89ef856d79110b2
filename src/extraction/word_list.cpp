#include "extraction/word_list.h"

#include <cstring>

#include "runtime/runtime_errors.h"
#include "runtime/runtime_memory.h"

WordList::WordList(WordList&& other) noexcept
    : dictionary_(other.dictionary_),
      records_(other.records_),
      count_(other.count_),
      capacity_(other.capacity_) {
  other.records_ = nullptr;
  other.count_ = other.capacity_ = 0;
}

WordList& WordList::operator=(WordList&& other) noexcept {
  if (this != &other) {
    releaseMemory(records_);
    dictionary_ = other.dictionary_;
    records_ = other.records_;
    count_ = other.count_;
    capacity_ = other.capacity_;
    other.records_ = nullptr;
    other.count_ = other.capacity_ = 0;
  }
  return *this;
}

WordList::~WordList() { releaseMemory(records_); }

WideText WordList::element(std::size_t index) const {
  const WordRecord& record = records_[index];
  return decodeUtf8(ByteText(dictionary_->data() + record.offset, record.length));
}

bool WordList::append(std::size_t offset, std::size_t length, bool illFormed) {
  if (count_ == capacity_) {
    const std::size_t wanted = capacity_ < 64 ? 64 : capacity_ * 2;
    auto* grown = wanted > SIZE_MAX / sizeof(WordRecord)
                      ? nullptr
                      : static_cast<WordRecord*>(allocateMemory(wanted * sizeof(WordRecord)));
    if (!grown) {
      recordError(kErrorOutOfMemory);
      return false;
    }
    if (count_) std::memcpy(grown, records_, count_ * sizeof(WordRecord));
    releaseMemory(records_);
    records_ = grown;
    capacity_ = wanted;
  }
  records_[count_++] = {offset, illFormed ? 1u : 0u, length};
  return true;
}
