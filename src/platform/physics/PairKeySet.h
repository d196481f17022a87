#pragma once

// A set of collider-pair keys, rebuilt every step from the contacts of that step: open addressing
// over a power-of-two table, so a step that meets as many pairs as the last one neither allocates
// nor sorts. Key 0 marks an empty cell (pair keys are never 0: serials start at 1).

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

class PairKeySet {
 public:
  void Clear() {
    if (size_ == 0) return;
    std::fill(cells_.begin(), cells_.end(), 0);
    size_ = 0;
  }
  // False when the key was already there.
  bool Insert(std::uint64_t key) {
    if ((size_ + 1) * 2 > cells_.size()) Grow();
    for (size_t i = Home(key);; i = (i + 1) & (cells_.size() - 1)) {
      if (cells_[i] == key) return false;
      if (cells_[i] == 0) {
        cells_[i] = key;
        ++size_;
        return true;
      }
    }
  }
  bool Contains(std::uint64_t key) const {
    if (cells_.empty()) return false;
    for (size_t i = Home(key);; i = (i + 1) & (cells_.size() - 1)) {
      if (cells_[i] == key) return true;
      if (cells_[i] == 0) return false;
    }
  }
  void Swap(PairKeySet& other) noexcept {
    cells_.swap(other.cells_);
    std::swap(size_, other.size_);
  }

 private:
  size_t Home(std::uint64_t key) const {
    // Fibonacci hashing spreads the two serials' bits over the table.
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & (cells_.size() - 1);
  }
  void Grow() {
    std::vector<std::uint64_t> old;
    old.swap(cells_);
    cells_.assign(old.empty() ? 64 : old.size() * 2, 0);
    size_ = 0;
    for (std::uint64_t key : old)
      if (key != 0) Insert(key);
  }

  std::vector<std::uint64_t> cells_;
  size_t size_ = 0;
};

}  // namespace engine
