#pragma once
// Records that keep their address for the life of their owner, made in
// blocks: a program's declarations make a few thousand of them before its
// first line, and one allocation each was a good part of that start.

#include <cstddef>
#include <memory>
#include <vector>

namespace quarix {

template <typename Record, size_t BlockSize = 128>
class StableStore {
public:
  // A value-initialised record that never moves.
  Record* make() {
    if (blocks_.empty() || used_ == BlockSize) {
      blocks_.push_back(std::make_unique<Record[]>(BlockSize));
      used_ = 0;
    }
    return &blocks_.back()[used_++];
  }

  size_t size() const { return blocks_.empty() ? 0 : (blocks_.size() - 1) * BlockSize + used_; }

private:
  std::vector<std::unique_ptr<Record[]>> blocks_;
  size_t used_ = 0;
};

}  // namespace quarix
