#pragma once
// The functions of each interned name, in the order they were declared. The
// runtime library declares some 1,400 at every start; a tree node each was
// a good part of that. Entries are one array, chained by position per name,
// so that a function declared while a name's functions are walked is seen by
// that walk, as it was with a tree.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "script/type_code.h"

namespace quarix {

class FunctionNameIndex {
  struct Entry {
    TypeCode code;
    int32_t next;  // the name's next entry; -1 after its last
  };
  struct Chain {
    int32_t first = -1;
    int32_t last = -1;
  };

public:
  class Iterator {
  public:
    Iterator(const FunctionNameIndex* index, int32_t at) : index_(index), at_(at) {}
    TypeCode operator*() const { return index_->entries_[static_cast<size_t>(at_)].code; }
    Iterator& operator++() {
      at_ = index_->entries_[static_cast<size_t>(at_)].next;
      return *this;
    }
    bool operator==(const Iterator& other) const { return at_ == other.at_; }

  private:
    const FunctionNameIndex* index_;
    int32_t at_;
  };
  struct Range {
    Iterator first;
    Iterator begin() const { return first; }
    Iterator end() const { return Iterator(nullptr, -1); }
    bool empty() const { return first == end(); }
  };

  explicit FunctionNameIndex(size_t room = 0) { entries_.reserve(room); }

  void add(int32_t nameId, TypeCode code) {
    if (nameId < 0) return;
    const auto position = static_cast<size_t>(nameId);
    if (position >= chains_.size()) chains_.resize(position + 1 + position / 2);
    Chain& chain = chains_[position];
    const auto at = static_cast<int32_t>(entries_.size());
    entries_.push_back({code, -1});
    if (chain.last >= 0) {
      entries_[static_cast<size_t>(chain.last)].next = at;
    } else {
      chain.first = at;
    }
    chain.last = at;
  }

  // The name's functions, first declared first.
  Range named(int32_t nameId) const {
    if (nameId < 0 || static_cast<size_t>(nameId) >= chains_.size()) return Range{Iterator(this, -1)};
    return Range{Iterator(this, chains_[static_cast<size_t>(nameId)].first)};
  }

  size_t size() const { return entries_.size(); }

private:
  std::vector<Entry> entries_;
  std::vector<Chain> chains_;  // by name id
};

}  // namespace quarix
