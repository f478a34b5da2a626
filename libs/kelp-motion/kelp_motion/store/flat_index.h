#pragma once
// A map from keys to 32-bit ids held in one open-addressed table (linear probing,
// erased entries closed up by shifting their followers back): an entry costs no heap
// block of its own, so a store that makes and drops tracks every frame allocates only
// when its table doubles.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kelp_motion {

template <typename Key, typename Hash>
class FlatIndex {
 public:
  // The id of `key`; null when it has none. Valid until the next put or erase.
  std::uint32_t* find(const Key& key) {
    if (size_ == 0) return nullptr;
    for (std::size_t i = home(key);; i = next(i)) {
      Slot& s = slots_[i];
      if (!s.used) return nullptr;
      if (s.key == key) return &s.value;
    }
  }
  const std::uint32_t* find(const Key& key) const { return const_cast<FlatIndex*>(this)->find(key); }
  bool contains(const Key& key) const { return find(key) != nullptr; }
  std::size_t size() const { return size_; }

  // Sets the id of `key`, adding the entry when it has none.
  void put(const Key& key, std::uint32_t value) {
    if (std::uint32_t* v = find(key)) {
      *v = value;
      return;
    }
    // At most half full: probes stay short.
    if ((size_ + 1) * 2 > slots_.size()) grow();
    std::size_t i = home(key);
    while (slots_[i].used) i = next(i);
    slots_[i] = Slot{.key = key, .value = value, .used = true};
    ++size_;
  }

  // Erases the entry of `key`; false when there was none.
  bool erase(const Key& key) {
    if (size_ == 0) return false;
    std::size_t hole = home(key);
    for (;; hole = next(hole)) {
      if (!slots_[hole].used) return false;
      if (slots_[hole].key == key) break;
    }
    // Each follower in the run moves into the hole unless its home lies after the hole
    // (cyclically, up to the follower itself): then it must stay where a probe finds it.
    for (std::size_t j = next(hole); slots_[j].used; j = next(j)) {
      const std::size_t h = home(slots_[j].key);
      const bool stays = hole <= j ? (hole < h && h <= j) : (hole < h || h <= j);
      if (stays) continue;
      slots_[hole] = slots_[j];
      hole = j;
    }
    slots_[hole].used = false;
    --size_;
    return true;
  }

 private:
  struct Slot {
    Key key{};
    std::uint32_t value = 0;
    bool used = false;
  };

  std::size_t home(const Key& key) const {
    // Fibonacci hashing spreads keys whose hashes differ only in their high or low bits.
    const std::uint64_t h = static_cast<std::uint64_t>(Hash{}(key)) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(h >> shift_);
  }
  std::size_t next(std::size_t i) const { return (i + 1) & (slots_.size() - 1); }

  void grow() {
    std::vector<Slot> old = std::move(slots_);
    const std::size_t capacity = old.empty() ? 16 : old.size() * 2;
    slots_.assign(capacity, Slot{});
    shift_ = 64;
    for (std::size_t c = capacity; c > 1; c >>= 1) --shift_;
    size_ = 0;
    for (const Slot& s : old) {
      if (!s.used) continue;
      std::size_t i = home(s.key);
      while (slots_[i].used) i = next(i);
      slots_[i] = s;
      ++size_;
    }
  }

  std::vector<Slot> slots_;
  std::size_t size_ = 0;
  unsigned shift_ = 64;
};

}  // namespace kelp_motion
