#pragma once
// The index from a node's stable id to its place in a flat list, and the other
// per-node tables keyed by id that a commit fills anew every frame. One flat
// table of (id, value) pairs with open addressing: a clear keeps its storage,
// so a table refilled every frame takes no heap block once it has grown to the
// window's node count (a node-based map took and freed one per node).
//
// Ids are the counter values the commit hands out; the largest id value marks
// an empty place and is refused.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <utility>
#include <vector>

#include "base/fatal.h"

namespace kelp::commit {

template <class Value>
class IdTable {
 public:
  using Key = std::uint64_t;
  using Entry = std::pair<Key, Value>;
  static constexpr Key kEmpty = ~Key{0};

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Entry;
    using difference_type = std::ptrdiff_t;
    using pointer = const Entry*;
    using reference = const Entry&;

    const_iterator() = default;
    reference operator*() const { return *at_; }
    pointer operator->() const { return at_; }
    const_iterator& operator++() {
      ++at_;
      skip();
      return *this;
    }
    bool operator==(const const_iterator&) const = default;

   private:
    friend class IdTable;
    const_iterator(const Entry* at, const Entry* end) : at_(at), end_(end) { skip(); }
    void skip() {
      while (at_ != end_ && at_->first == kEmpty) ++at_;
    }
    const Entry* at_ = nullptr;
    const Entry* end_ = nullptr;
  };
  using iterator = const_iterator;

  IdTable() = default;
  IdTable(std::initializer_list<Entry> entries) {
    reserve(entries.size());
    for (const Entry& e : entries) try_emplace(e.first, e.second);
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  // Every entry goes; the storage stays for the next fill.
  void clear() {
    if (size_ == 0) return;
    for (Entry& e : slots_) e.first = kEmpty;
    size_ = 0;
  }

  // Room for `count` entries without growing.
  void reserve(std::size_t count) {
    std::size_t want = kMinSlots;
    while (want < count * 2) want *= 2;
    if (want > slots_.size()) rehash(want);
  }

  const_iterator begin() const { return {slots_.data(), slots_.data() + slots_.size()}; }
  const_iterator end() const { return {slots_.data() + slots_.size(), slots_.data() + slots_.size()}; }

  const_iterator find(Key key) const {
    const Entry* e = lookup(key);
    return e != nullptr ? const_iterator(e, slots_.data() + slots_.size()) : end();
  }
  bool contains(Key key) const { return lookup(key) != nullptr; }

  // The value of `key`; an absent key stops the program.
  const Value& at(Key key) const;

  // Adds the entry unless the key is present; answers where it is and whether it was added.
  std::pair<const_iterator, bool> try_emplace(Key key, Value value) {
    auto [e, fresh] = place(key);
    if (fresh) e->second = std::move(value);
    return {const_iterator(e, slots_.data() + slots_.size()), fresh};
  }
  std::pair<const_iterator, bool> emplace(Key key, Value value) { return try_emplace(key, std::move(value)); }
  void insert_or_assign(Key key, Value value) { place(key).first->second = std::move(value); }
  // The value of `key`, added as a default value when absent.
  Value& operator[](Key key) {
    auto [e, fresh] = place(key);
    if (fresh) e->second = Value{};
    return e->second;
  }

 private:
  static constexpr std::size_t kMinSlots = 16;

  std::size_t home(Key key) const { return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_); }

  const Entry* lookup(Key key) const {
    if (size_ == 0 || key == kEmpty) return nullptr;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = home(key);; i = (i + 1) & mask) {
      const Entry& e = slots_[i];
      if (e.first == key) return &e;
      if (e.first == kEmpty) return nullptr;
    }
  }

  // The entry of `key`, claimed when absent (its value then still to be set).
  std::pair<Entry*, bool> place(Key key);
  void rehash(std::size_t count);

  std::vector<Entry> slots_;
  std::size_t size_ = 0;
  int shift_ = 64;
};

template <class Value>
const Value& IdTable<Value>::at(Key key) const {
  const Entry* e = lookup(key);
  if (e == nullptr) base::fatal("no entry found for key");
  return e->second;
}

template <class Value>
std::pair<typename IdTable<Value>::Entry*, bool> IdTable<Value>::place(Key key) {
  if (key == kEmpty) base::fatal("id table: the largest id marks an empty place");
  if ((size_ + 1) * 2 > slots_.size()) rehash(slots_.empty() ? kMinSlots : slots_.size() * 2);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = home(key);; i = (i + 1) & mask) {
    Entry& e = slots_[i];
    if (e.first == key) return {&e, false};
    if (e.first == kEmpty) {
      e.first = key;
      ++size_;
      return {&e, true};
    }
  }
}

template <class Value>
void IdTable<Value>::rehash(std::size_t count) {
  std::vector<Entry> old = std::exchange(slots_, std::vector<Entry>(count, Entry{kEmpty, Value{}}));
  shift_ = 64 - std::countr_zero(count);
  size_ = 0;
  for (Entry& e : old) {
    if (e.first != kEmpty) place(e.first).first->second = std::move(e.second);
  }
}

// Stable id -> index in a flat list.
using IdIndex = IdTable<std::uint32_t>;

}  // namespace kelp::commit
