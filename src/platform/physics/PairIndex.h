#pragma once

// A map from pair keys to indices: open addressing over a power-of-two table with linear probing,
// and removal by shifting the cluster back instead of leaving tombstones, so a table that sees pairs
// come and go every step keeps short probes and never allocates while its size holds. Key 0 marks an
// empty cell (callers never use 0 as a key).

#include <algorithm>
#include <cstdint>
#include <vector>

namespace engine {

class PairIndex {
 public:
  // The index under key, or -1.
  int Find(std::uint64_t key) const {
    if (cells_.empty()) return -1;
    for (size_t i = Home(key);; i = Next(i)) {
      if (cells_[i].key == key) return cells_[i].index;
      if (cells_[i].key == 0) return -1;
    }
  }
  // Sets the index under key, adding the key when it is not there.
  void Set(std::uint64_t key, int index) {
    if ((size_ + 1) * 2 > cells_.size()) Grow();
    for (size_t i = Home(key);; i = Next(i)) {
      if (cells_[i].key == key) {
        cells_[i].index = index;
        return;
      }
      if (cells_[i].key == 0) {
        cells_[i] = {key, index};
        ++size_;
        return;
      }
    }
  }
  // False when the key was not there.
  bool Erase(std::uint64_t key) {
    if (cells_.empty()) return false;
    size_t hole = Home(key);
    for (;; hole = Next(hole)) {
      if (cells_[hole].key == key) break;
      if (cells_[hole].key == 0) return false;
    }
    // Every later cell of the cluster whose home does not lie between the hole and itself moves back.
    for (size_t i = Next(hole); cells_[i].key != 0; i = Next(i)) {
      const size_t home = Home(cells_[i].key);
      const bool stays = hole < i ? (home > hole && home <= i) : (home > hole || home <= i);
      if (stays) continue;
      cells_[hole] = cells_[i];
      hole = i;
    }
    cells_[hole] = {};
    --size_;
    return true;
  }
  size_t Size() const { return size_; }

 private:
  struct Cell {
    std::uint64_t key = 0;
    int index = -1;
  };

  size_t Home(std::uint64_t key) const {
    // Fibonacci hashing spreads the two halves' bits over the table.
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & (cells_.size() - 1);
  }
  size_t Next(size_t i) const { return (i + 1) & (cells_.size() - 1); }
  void Grow() {
    std::vector<Cell> old;
    old.swap(cells_);
    cells_.assign(std::max<size_t>(64, old.size() * 2), Cell{});
    size_ = 0;
    for (const Cell& c : old)
      if (c.key != 0) Set(c.key, c.index);
  }

  std::vector<Cell> cells_;
  size_t size_ = 0;
};

}  // namespace engine
