#include "kelp_layout/store.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "base/fatal.h"
#include "base/prefetch.h"

namespace kelp_layout::store {

LayoutStore LayoutStore::with_capacity(std::size_t n) {
  LayoutStore s;
  s.nodes_.reserve(n);
  s.flat_index_.reserve(n);
  s.slot_ids_.reserve(n);
  s.previous_children_.reserve(n);
  s.current_children_.reserve(n);
  s.scratch_.reserve(64);
  s.ids_.reserve(n);
  return s;
}

void LayoutStore::out_of_range() { base::fatal("layout store: slot out of range"); }

std::uint32_t LayoutStore::child(std::uint32_t slot, std::uint32_t i) const {
  return current_children_.at(node(slot).first_child + i);
}

void LayoutStore::begin_commit() {
  std::fill(flat_index_.begin(), flat_index_.end(), kNoIndex);
  std::swap(previous_children_, current_children_);
  current_children_.clear();
  // A commit lists about as many children as the last one: room for them up front, so
  // that the lists never grow in the middle of a flatten.
  current_children_.reserve(previous_children_.size());
  held_ = ids_.size();
  assigned_ = 0;
}

bool LayoutStore::owned_by(std::span<const std::uint32_t> slots, std::span<const NodeId> ids) const {
  if (slots.size() != ids.size()) return false;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (slots[i] >= slot_ids_.size() || slot_ids_[slots[i]] != ids[i]) return false;
  }
  return true;
}

namespace {
// How far ahead the sync asks for records, and the bytes of each it reads: the style and
// the children and measure words after it.
constexpr std::uint32_t kSyncAhead = 8;
constexpr std::size_t kSyncedBytes = offsetof(LayoutNode, extra) + sizeof(LayoutNode::extra);
}  // namespace

UpsertResult LayoutStore::upsert(NodeId id, std::uint32_t flat_index, style::Style&& style, Measure measure,
                                 std::uint32_t scratch_start, bool force, std::uint32_t hint) {
  const bool has_measure = measure.has;
  const std::uint64_t measure_link = measure.link;
  if (scratch_start > scratch_.size()) base::fatal("layout store: children start beyond the scratch list");
  const auto first = static_cast<std::uint32_t>(current_children_.size());
  const auto count = static_cast<std::uint32_t>(scratch_.size() - scratch_start);
  // The record's new count word but for its dirty bit, made before the style compare: the
  // measure flag kept across that call as a byte was spilled as one and read back as a
  // word, which waited for the store to retire.
  const std::uint32_t count_word = count | (has_measure ? kMeasureBit : 0);
  // Most nodes have no child or one: those take no call of the copy.
  if (count == 1) {
    current_children_.push_back(scratch_.back());
  } else if (count > 1) {
    current_children_.insert(current_children_.end(), scratch_.begin() + scratch_start, scratch_.end());
  }
  scratch_.resize(scratch_start);

  if (const std::optional<std::uint32_t> owned = slot_of(id, hint)) {
    const std::uint32_t slot = *owned;
    // A steady commit syncs the records in the order the first one made them, slot after
    // slot: the records a few syncs ahead are asked for, as each one's first touch missed.
    if (slot + kSyncAhead < nodes_.size()) base::prefetch_span(&nodes_[slot + kSyncAhead], kSyncedBytes);
    LayoutNode& n = nodes_[slot];
    // Children: against the last commit's list, or this commit's when re-keyed already.
    std::uint32_t& slot_flat = flat_index_[slot];
    const bool rekeyed = slot_flat != kNoIndex;
    const std::vector<std::uint32_t>& old_list = rekeyed ? current_children_ : previous_children_;
    if (!rekeyed) ++assigned_;
    slot_flat = flat_index;
    // Compared slot by slot: most nodes have one child or none, too few for a call.
    bool children_differ = n.child_count() != count || n.first_child + count > old_list.size();
    for (std::uint32_t i = 0; !children_differ && i < count; ++i) {
      children_differ = old_list[n.first_child + i] != current_children_[first + i];
    }
    const bool style_differs =
        (n.style.has_full() || style.has_full()) ? !n.style.equals(style) : !n.style.compact_fields_equal(style);
    if (style_differs) {
      n.style = std::move(style);
      n.extra.reset();
    }
    n.first_child = first;
    const bool measure_changed = n.has_measure() && has_measure ? measure.secure || n.measure_link != measure_link
                                                                : n.has_measure() != has_measure;
    n.measure_link = measure_link;
    const bool changed = children_differ || style_differs || measure_changed;
    const bool was_listed = n.listed();
    n.count_word = count_word | ((changed || was_listed) ? kDirtyBit : 0);
    if (changed && !was_listed) dirty_.push_back(slot);
    if (changed || force) n.cache.clear();
    return {slot, changed || force};
  }

  return insert(id, flat_index, std::move(style), measure, first, count);
}

// Kept apart from the sync of a known node, which every steady commit runs for every
// node: this path's record and moves made that one's frame larger.
UpsertResult LayoutStore::insert(NodeId id, std::uint32_t flat_index, style::Style&& style, const Measure& measure,
                                 std::uint32_t first, std::uint32_t count) {
  LayoutNode fresh;
  fresh.style = std::move(style);
  fresh.measure_link = measure.link;
  fresh.first_child = first;
  fresh.count_word = count | kDirtyBit | (measure.has ? kMeasureBit : 0);
  std::uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
    nodes_[slot] = std::move(fresh);
    flat_index_[slot] = flat_index;
    slot_ids_[slot] = id;
  } else {
    slot = static_cast<std::uint32_t>(nodes_.size());
    nodes_.push_back(std::move(fresh));
    flat_index_.push_back(flat_index);
    slot_ids_.push_back(id);
  }
  ++assigned_;
  dirty_.push_back(slot);
  ids_[id] = slot;
  return {slot, true};
}

bool LayoutStore::upsert(NodeId id, std::uint32_t flat_index, style::Style&& style, std::uint32_t scratch_start,
                         bool force) {
  bool has_measure = false;
  std::uint64_t link = 0;
  if (const std::optional<std::uint32_t> slot = slot_of(id, kNoIndex)) {
    has_measure = nodes_[*slot].has_measure();
    link = nodes_[*slot].measure_link;
  }
  return upsert(id, flat_index, std::move(style), Measure{.link = link, .has = has_measure}, scratch_start, force).changed;
}

void LayoutStore::release(std::uint32_t slot) {
  nodes_[slot] = LayoutNode{};
  flat_index_[slot] = kNoIndex;
  slot_ids_[slot] = kNoId;
  free_.push_back(slot);
}

void LayoutStore::rekey_range(std::span<const NodeId> previous_ids, std::span<const std::uint32_t> previous_slots,
                              std::span<const NodeId> new_ids, std::uint32_t first_flat_index) {
  // A subtree reused at its old path keeps its ids: the id map already says what
  // it would be rewritten to, so only the slots' commit records move.
  const bool keeps_ids = std::ranges::equal(previous_ids, new_ids) && owned_by(previous_slots, previous_ids);
  for (NodeId id : keeps_ids ? std::span<const NodeId>() : previous_ids) {
    const auto gone = ids_.find(id);
    if (gone == ids_.end()) continue;
    slot_ids_[gone->second] = kNoId;
    ids_.erase(gone);
  }
  for (std::size_t i = 0; i < previous_slots.size(); ++i) {
    const std::uint32_t slot = previous_slots[i];
    if (slot >= nodes_.size()) base::fatal("layout store: slot out of range");
    if (!keeps_ids) {
      auto taken = ids_.find(new_ids[i]);
      if (taken != ids_.end() && taken->second != slot) {
        release(taken->second);
        if (held_ > 0) --held_;
      }
      ids_[new_ids[i]] = slot;
      slot_ids_[slot] = new_ids[i];
    }
    if (flat_index_[slot] == kNoIndex) ++assigned_;
    flat_index_[slot] = first_flat_index + static_cast<std::uint32_t>(i);
    LayoutNode& n = node(slot);
    const auto first = static_cast<std::uint32_t>(current_children_.size());
    for (std::uint32_t c = 0; c < n.child_count(); ++c)
      current_children_.push_back(previous_children_.at(n.first_child + c));
    n.first_child = first;
  }
}

void LayoutStore::release_unclaimed() {
  for (auto it = ids_.begin(); it != ids_.end();) {
    if (flat_index_[it->second] == kNoIndex) {
      release(it->second);
      it = ids_.erase(it);
    } else {
      ++it;
    }
  }
}

void LayoutStore::set_style(std::uint32_t slot, style::Style style) {
  LayoutNode& n = node(slot);
  if (!n.listed()) {
    n.count_word |= kDirtyBit;
    dirty_.push_back(slot);
  }
  n.style = std::move(style);
  n.extra.reset();
  n.cache.clear();
}

void LayoutStore::clear_all_caches() {
  for (auto& [id, slot] : ids_) nodes_[slot].cache.clear();
}

void LayoutStore::clear_cache_upwards(std::uint32_t slot,
                                      const std::function<std::uint32_t(std::uint32_t)>& parent_of) {
  node(slot).cache.clear();
  for (std::uint32_t p = parent_of(slot); p != kNoIndex; p = parent_of(p)) {
    LayoutNode& n = node(p);
    if (n.cache.is_empty()) break;
    n.cache.clear();
  }
}

void LayoutStore::compact(std::uint32_t& held_slot,
                          const std::function<void(std::uint32_t, std::uint32_t)>& write_slot) {
  for (std::uint32_t slot : dirty_)
    if (slot < nodes_.size()) nodes_[slot].count_word &= ~kDirtyBit;
  dirty_.clear();

  const std::size_t live_count = ids_.size();
  if (nodes_.capacity() <= 64 || nodes_.capacity() < 4 * live_count) return;
  const std::size_t n = std::max<std::size_t>(32, 2 * live_count);
  std::vector<std::uint32_t> remap(nodes_.size(), kNoIndex);
  std::vector<LayoutNode> moved;
  moved.reserve(n);
  std::vector<std::uint32_t> moved_flat;
  moved_flat.reserve(n);
  std::vector<NodeId> moved_ids;
  moved_ids.reserve(n);
  for (auto& [id, slot] : ids_) {
    const auto m = static_cast<std::uint32_t>(moved.size());
    remap[slot] = m;
    LayoutNode record = std::move(nodes_[slot]);
    nodes_[slot] = LayoutNode{};
    record.cache.clear();
    const std::uint32_t f = flat_index_[slot];
    if (f == kNoIndex) base::fatal("layout store: a live node was not visited in this commit");
    write_slot(f, m);
    slot = m;
    moved.push_back(std::move(record));
    moved_flat.push_back(f);
    moved_ids.push_back(id);
  }
  if (held_slot < remap.size() && remap[held_slot] != kNoIndex) held_slot = remap[held_slot];
  for (std::uint32_t& c : current_children_) {
    if (c >= remap.size()) base::fatal("layout store: a child names no record");
    c = remap[c];
  }
  nodes_ = std::move(moved);
  flat_index_ = std::move(moved_flat);
  slot_ids_ = std::move(moved_ids);
  free_ = std::vector<std::uint32_t>();
  std::unordered_map<NodeId, std::uint32_t, IdHash> rebuilt;
  rebuilt.reserve(n);
  for (auto& [id, slot] : ids_) rebuilt.emplace(id, slot);
  ids_ = std::move(rebuilt);
  if (current_children_.capacity() > n) {
    current_children_.shrink_to_fit();
    current_children_.reserve(std::max(current_children_.size(), n));
  }
  previous_children_ = std::vector<std::uint32_t>();
  previous_children_.reserve(n);
  if (scratch_.capacity() > 64) {
    std::vector<std::uint32_t> s;
    s.reserve(std::max<std::size_t>(scratch_.size(), 64));
    s.assign(scratch_.begin(), scratch_.end());
    scratch_ = std::move(s);
  }
}

}  // namespace kelp_layout::store
