#pragma once
// Memo reuse claims the records of a whole range of previous nodes at once: every node
// of the range is asked first, and only when each was admitted are they claimed, in
// order. The claim reads the store's tables once for the range, where a claim per node
// reads them again after every write.

#include <algorithm>
#include <cstdint>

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
  // Ends the claims: the store counts the records assigned.
  void close() {
    store_->assigned_ += assigned_;
    store_->current_children_.resize(next_);
  }

 private:
  LayoutStore* store_;
  const NodeId* slot_ids_;
  std::uint32_t* flat_index_;
  LayoutNode* nodes_;
  const std::uint32_t* previous_children_;
  std::size_t bound_;
  std::size_t previous_count_;
  std::uint32_t* out_ = nullptr;
  std::size_t out_end_ = 0;
  std::uint32_t next_ = 0;
  std::uint64_t assigned_ = 0;
};

}  // namespace kelp_layout::store
