#pragma once
// Memo reuse claims the records of a whole range of previous nodes at once: every node
// of the range is asked first, and only when each was admitted are they claimed, in
// order. The claim reads the store's tables once for the range, where a claim per node
// reads them again after every write.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "kelp_layout/store.h"

namespace kelp_layout::store {

// Nothing else may change the store between the claim's making and its `close`.
class RangeClaim {
 public:
  explicit RangeClaim(LayoutStore& store)
      : store_(&store),
        slot_ids_(store.slot_ids_.data()),
        flat_index_(store.flat_index_.data()),
        nodes_(store.nodes_.data()),
        previous_children_(store.previous_children_.data()),
        bound_(std::min({store.slot_ids_.size(), store.flat_index_.size(), store.nodes_.size()})),
        previous_count_(store.previous_children_.size()) {}

  // Whether `slot` may be claimed for `id`, as LayoutStore::claimable answers; an
  // admitted record's children are added to `children`.
  [[gnu::always_inline]] bool admits(NodeId id, std::uint32_t slot, std::uint64_t& children) const {
    if (slot >= bound_ || slot_ids_[slot] != id || flat_index_[slot] != kNoIndex) return false;
    const LayoutNode& n = nodes_[slot];
    if (n.listed()) return false;
    const std::uint64_t count = n.child_count();
    if (n.first_child + count > previous_count_) LayoutStore::out_of_range();
    children += count;
    return true;
  }
  // Makes room for the claims of admitted records with `children` children in all.
  void open(std::uint64_t children) {
    std::vector<std::uint32_t>& current = store_->current_children_;
    next_ = static_cast<std::uint32_t>(current.size());
    start_ = next_;
    current.resize(current.size() + children);
    out_ = current.data();
    out_end_ = current.size();
  }
  // As LayoutStore::claim, for an admitted record.
  [[gnu::always_inline]] void claim(std::uint32_t slot, std::uint32_t flat_index) {
    std::uint32_t& slot_flat = flat_index_[slot];
    assigned_ += slot_flat == kNoIndex ? 1 : 0;
    slot_flat = flat_index;
    LayoutNode& n = nodes_[slot];
    const std::uint32_t count = n.child_count();
    if (next_ + std::uint64_t{count} > out_end_) LayoutStore::out_of_range();
    const std::uint32_t* from = previous_children_ + n.first_child;
    // Most nodes have one child or none: those take no call of the range copy.
    if (count == 1)
      out_[next_] = *from;
    else if (count > 1)
      std::copy_n(from, count, out_ + next_);
    n.first_child = next_;
    next_ += count;
  }
  // Makes room for claims checked one record at a time, for a range of `nodes` nodes: a
  // subtree's records list its nodes but the root as their children, so this room is
  // enough unless a record's count is broken; then it grows.
  void open_checked(std::uint32_t nodes) { open(nodes); }
  // Claims `slot` for `id` at `flat_index` when `admits` would (without the count of the
  // children): one read of the record serves the test and the claim. The record's child
  // range before the claim is kept in `first_child` for `give_back`; a refused slot is
  // left as it was.
  [[gnu::always_inline]] bool claim_if_admitted(NodeId id, std::uint32_t slot, std::uint32_t flat_index,
                                                std::uint32_t& first_child) {
    if (slot >= bound_ || slot_ids_[slot] != id) return false;
    std::uint32_t& slot_flat = flat_index_[slot];
    if (slot_flat != kNoIndex) return false;
    LayoutNode& n = nodes_[slot];
    if (n.listed()) return false;
    const std::uint32_t count = n.child_count();
    if (n.first_child + std::uint64_t{count} > previous_count_) LayoutStore::out_of_range();
    if (next_ + std::uint64_t{count} > out_end_) out_ = grow(*store_, next_ + count, out_end_);
    slot_flat = flat_index;
    ++assigned_;
    const std::uint32_t* from = previous_children_ + n.first_child;
    // Most nodes have one child or none: those take no call of the range copy.
    if (count == 1)
      out_[next_] = *from;
    else if (count > 1)
      std::copy_n(from, count, out_ + next_);
    first_child = n.first_child;
    n.first_child = next_;
    next_ += count;
    return true;
  }
  // Asks the cache for what `claim_if_admitted` reads of `slot`: the records of a range lie
  // apart from its nodes, and a slot known a few nodes ahead lets their misses overlap. Of
  // the record (several lines) the claim reads and writes only the child range and count,
  // which lie side by side (one line, asked for twice if they part).
  [[gnu::always_inline]] void prefetch(std::uint32_t slot) const {
    if (slot >= bound_) return;
    __builtin_prefetch(slot_ids_ + slot);
    __builtin_prefetch(&nodes_[slot].first_child, 1);
    __builtin_prefetch(&nodes_[slot].count_word);
  }
  // Undoes the latest claim of `claim_if_admitted` not undone yet: `first_child` is what
  // that claim kept.
  void give_back(std::uint32_t slot, std::uint32_t first_child) {
    LayoutNode& n = nodes_[slot];
    next_ = n.first_child;
    n.first_child = first_child;
    flat_index_[slot] = kNoIndex;
    --assigned_;
  }
  // Ends claims that were all given back: the store's lists are as they were before `open`.
  void abandon() { store_->current_children_.resize(start_); }
  // Ends the claims: the store counts the records assigned.
  void close() {
    store_->assigned_ += assigned_;
    store_->current_children_.resize(next_);
  }

 private:
  // Room for `needed` children in all; static, so that no claim's address escapes the
  // loop that holds it in registers.
  [[gnu::noinline]] static std::uint32_t* grow(LayoutStore& store, std::size_t needed, std::size_t& end) {
    std::vector<std::uint32_t>& current = store.current_children_;
    current.resize(std::max(2 * current.size(), needed));
    end = current.size();
    return current.data();
  }

  LayoutStore* store_;
  const NodeId* slot_ids_;
  std::uint32_t* flat_index_;
  LayoutNode* nodes_;
  const std::uint32_t* previous_children_;
  std::size_t bound_;
  std::size_t previous_count_;
  std::uint32_t* out_ = nullptr;
  std::size_t out_end_ = 0;
  std::uint32_t start_ = 0;  // the size of the children list before `open`
  std::uint32_t next_ = 0;
  std::uint64_t assigned_ = 0;
};

}  // namespace kelp_layout::store
