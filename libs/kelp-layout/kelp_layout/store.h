#pragma once
// The layout nodes of one window, kept in slots across commits so that a node whose
// style, children and measured content did not change keeps its cached layout.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "kelp_layout/cache.h"
#include "kelp_layout/style/convert.h"

namespace kelp_layout::store {

using NodeId = std::uint64_t;
inline constexpr std::uint32_t kNoIndex = 0xffffffffu;
inline constexpr NodeId kNoId = ~NodeId{0};
inline constexpr std::uint32_t kCountMask = 0x3fffffffu;
inline constexpr std::uint32_t kDirtyBit = 1u << 30;
inline constexpr std::uint32_t kMeasureBit = 1u << 31;

// The engine's last layout of a node, unrounded, in points.
struct NodeLayout {
  float inset_left = 0, inset_top = 0, inset_right = 0, inset_bottom = 0;  // padding plus border
  float x = 0, y = 0;
  float width = 0, height = 0;
};

// What a commit's sync of the node reads and writes comes first, beside the style: every
// steady commit syncs every node, and the sync then touches two neighbouring cache lines of
// the record rather than its first and its last.
struct LayoutNode {
  style::Style style;
  std::uint32_t first_child = 0;
  std::uint32_t count_word = 0;
  std::uint64_t measure_link = 0;  // identity of the measured content; compared only
  // The style expanded for the engine, made on first need and dropped with the style.
  std::unique_ptr<box_layout::Style> extra;
  NodeLayout layout;
  cache::LayoutCache cache;

  std::uint32_t child_count() const { return count_word & kCountMask; }
  bool listed() const { return count_word & kDirtyBit; }
  bool has_measure() const { return count_word & kMeasureBit; }
};

// Hash of a 64-bit node id: one multiplication, the high bits folded down.
struct IdHash {
  std::size_t operator()(std::uint64_t id) const noexcept {
    std::uint64_t h = id * 0x9e3779b97f4a7c15ull;
    return static_cast<std::size_t>(h ^ (h >> 32));
  }
};

// The node's measured content: a text leaf's measure link, compared by identity.
// Sixteen bytes, passed by value in two registers.
struct Measure {
  std::uint64_t link = 0;
  bool has = false;
  bool secure = false;
};

struct UpsertResult {
  std::uint32_t slot;
  bool changed;  // the node or one of its descendants changed
};

class RangeClaim;  // kelp_layout/range_claim.h

class LayoutStore {
 public:
  static LayoutStore with_capacity(std::size_t n);

  // Start of a commit that rebuilds the list: no slot owned yet.
  void begin_commit();
  // Brings one node up to date after its children (their slots pushed on the scratch
  // list from `scratch_start`) and answers whether it or a descendant changed. A secure
  // text is measured again every commit. `force` (a descendant changed) clears the
  // node's cache and makes the answer true without marking the node dirty.
  // `hint` is the slot the node had in the last commit, when the caller knows it: a slot
  // the id still owns is taken without looking the id up.
  // The style is taken only when it differs from the stored one.
  UpsertResult upsert(NodeId id, std::uint32_t flat_index, style::Style&& style, Measure measure,
                      std::uint32_t scratch_start, bool force, std::uint32_t hint = kNoIndex);
  // The same for a node whose measured content does not change here (a virtual stack's
  // own node): its measure link is kept. True when the node is new or changed.
  bool upsert(NodeId id, std::uint32_t flat_index, style::Style&& style, std::uint32_t scratch_start, bool force);
  // Memo reuse took over the previous node owning `slot` under its own id, now at
  // `flat_index`: the slot is claimed for this commit and its children carried over
  // from the last commit's lists. The caller has checked that the id owns the slot.
  [[gnu::always_inline]] void claim(std::uint32_t slot, std::uint32_t flat_index) {
    if (slot >= nodes_.size()) out_of_range();
    std::uint32_t& slot_flat = flat_index_[slot];
    if (slot_flat == kNoIndex) ++assigned_;
    slot_flat = flat_index;
    LayoutNode& n = nodes_[slot];
    const std::uint32_t count = n.child_count();
    if (n.first_child + count > previous_children_.size()) out_of_range();
    const auto first = static_cast<std::uint32_t>(current_children_.size());
    // Most nodes have one child or none: those take no call of the range copy.
    if (count == 1) {
      current_children_.push_back(previous_children_[n.first_child]);
    } else if (count > 1) {
      const auto from = previous_children_.begin() + n.first_child;
      current_children_.insert(current_children_.end(), from, from + count);
    }
    n.first_child = first;
  }
  // Memo reuse took over the nodes of a previous subtree under (maybe) new ids.
  void rekey_range(std::span<const NodeId> previous_ids, std::span<const std::uint32_t> previous_slots,
                   std::span<const NodeId> new_ids, std::uint32_t first_flat_index);
  // Releases the slots that no node of this commit took over (needed only when the
  // held and assigned counters differ).
  void release_unclaimed();
  // Replaces a node's style outright and marks it dirty.
  void set_style(std::uint32_t slot, style::Style style);
  // Once per commit: clears the dirty marks and, when the store has become sparse,
  // renumbers the live nodes; `held_slot` (all ones: none) follows its record and
  // `write_slot(flat index, new slot)` updates the flat node that owns each one.
  void compact(std::uint32_t& held_slot, const std::function<void(std::uint32_t, std::uint32_t)>& write_slot);
  void clear_all_caches();
  // Clears the cache of `slot`; then, following `parent_of`, of each ancestor until one
  // whose cache is already empty.
  void clear_cache_upwards(std::uint32_t slot, const std::function<std::uint32_t(std::uint32_t)>& parent_of);

  void push_child(std::uint32_t slot) { scratch_.push_back(slot); }
  std::uint32_t scratch_height() const { return static_cast<std::uint32_t>(scratch_.size()); }

  // Read inline: the layout phase, memo reuse and paint ask for one record a node.
  LayoutNode& node(std::uint32_t slot) {
    if (slot >= nodes_.size()) out_of_range();
    return nodes_[slot];
  }
  const LayoutNode& node(std::uint32_t slot) const {
    if (slot >= nodes_.size()) out_of_range();
    return nodes_[slot];
  }
  // Every slot's record, for a pass over many nodes: the span's bounds stay in registers
  // where the store's own would be read again after each write through a node.
  std::span<const LayoutNode> records() const { return nodes_; }
  std::uint32_t child(std::uint32_t slot, std::uint32_t i) const;
  std::size_t room() const { return nodes_.capacity(); }
  std::size_t live() const { return ids_.size(); }
  std::size_t slot_count() const { return nodes_.size(); }
  std::uint32_t flat_index(std::uint32_t slot) const { return flat_index_.at(slot); }
  const std::vector<std::uint32_t>& dirty() const { return dirty_; }
  std::uint64_t held() const { return held_; }
  std::uint64_t assigned() const { return assigned_; }
  std::size_t free_count() const { return free_.size(); }
  const std::unordered_map<NodeId, std::uint32_t, IdHash>& ids() const { return ids_; }
  // Whether `id` owns `slot`: what the id map says, read without a hash probe.
  bool owns(NodeId id, std::uint32_t slot) const { return slot < slot_ids_.size() && slot_ids_[slot] == id; }
  // Whether memo reuse may claim `slot` for `id` in this commit: the id owns it, no node
  // of this commit has claimed it yet, and its record is not dirty. The per-slot tables
  // grow and shrink together, so one bound covers them.
  [[gnu::always_inline]] bool claimable(NodeId id, std::uint32_t slot) const {
    return slot < slot_ids_.size() && slot < flat_index_.size() && slot < nodes_.size() && slot_ids_[slot] == id &&
           flat_index_[slot] == kNoIndex && !nodes_[slot].listed();
  }

 private:
  friend class RangeClaim;
  // A slot or a child range beyond the records: a broken caller; stops the program.
  [[noreturn]] static void out_of_range();
  void release(std::uint32_t slot);
  // A node the store has no slot for: a fresh record with the children appended at `first`.
  [[gnu::noinline]] UpsertResult insert(NodeId id, std::uint32_t flat_index, style::Style&& style,
                                        const Measure& measure, std::uint32_t first, std::uint32_t count);
  // The slot `id` owns: `hint` when it still does (read without a hash probe), else
  // the one the id map names.
  std::optional<std::uint32_t> slot_of(NodeId id, std::uint32_t hint) const {
    if (hint < slot_ids_.size() && slot_ids_[hint] == id) return hint;
    const auto found = ids_.find(id);
    if (found == ids_.end()) return std::nullopt;
    return found->second;
  }
  // Whether each of `slots` is owned by the id at the same place in `ids`.
  bool owned_by(std::span<const std::uint32_t> slots, std::span<const NodeId> ids) const;

  std::vector<LayoutNode> nodes_;
  std::vector<std::uint32_t> flat_index_;
  // The id owning each slot (kNoId: free), so that a hinted slot is checked without a
  // hash probe; always the inverse of `ids_`.
  std::vector<NodeId> slot_ids_;
  std::vector<std::uint32_t> free_;
  std::vector<std::uint32_t> previous_children_;
  std::vector<std::uint32_t> current_children_;
  std::vector<std::uint32_t> scratch_;
  std::vector<std::uint32_t> dirty_;
  std::unordered_map<NodeId, std::uint32_t, IdHash> ids_;
  std::uint64_t held_ = 0;
  std::uint64_t assigned_ = 0;
};

}  // namespace kelp_layout::store
