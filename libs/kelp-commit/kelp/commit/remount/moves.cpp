/*
 * Carries nodes from the retained list to the end of a new one, and can undo it. Every append
 * notes the node's new index, which later nodes use to find their parent, so parents must be
 * carried before their children. The runs say where to swap nodes back, and the kept fields repair
 * what the move and the later layout changed.
 */
#include "kelp/commit/remount/moves.h"

#include "kelp/commit/flat_node.h"
#include "kelp/el/visual.h"

namespace kelp::commit {

void NodeMoves::move_nodes(std::uint32_t first, std::uint32_t end, std::optional<bool> row_flag,
                           kelp_layout::store::LayoutStore* store) {
  const auto new_start = static_cast<std::uint32_t>(out_.size());
  std::vector<NodeId> ids;
  std::vector<std::uint32_t> slots;
  for (std::uint32_t k = first; k < end; ++k) {
    FlatNode& old = previous_.at(k);
    old_to_new_.at(k) = static_cast<std::uint32_t>(out_.size());
    // Saved before the node is moved out, since restore needs the old values.
    kept_.push_back(Kept{k, old.parent, old.rect, old.frame, old.insets, old.text_layout, old.text_made, old.visual,
                         old.quiet_entry});
    FlatNode n = std::move(old);
    leave_placeholder(old);
    if (n.parent) n.parent = old_to_new_.at(*n.parent);
    n.text_layout = {};
    n.text_made = {};
    el::clear_text_layout(n.visual);
    // Only the run's first node can get the flag; its descendants are set to false.
    if (row_flag) n.quiet_entry = k == first && *row_flag;
    ids.push_back(n.id);
    slots.push_back(n.layout_slot);
    out_.push_back(std::move(n));
  }
  if (store) store->rekey_range(ids, slots, ids, new_start);
  runs_.push_back(SpliceRun{new_start, first, end - first, true, true});
}

void NodeMoves::copy_node(std::uint32_t k) {
  FlatNode& old = previous_.at(k);
  old_to_new_.at(k) = static_cast<std::uint32_t>(out_.size());
  old.text_layout = {};
  old.text_made = {};
  FlatNode n = old;
  if (n.parent) n.parent = old_to_new_.at(*n.parent);
  n.quiet_entry = false;
  el::clear_text_layout(n.visual);
  out_.push_back(std::move(n));
}

void NodeMoves::restore(FlatList& laid) {
  // A run with new_start 4, old_start 10 and count 2 swaps 10 with 4 and 11 with 5.
  for (const SpliceRun& run : runs_) {
    for (std::uint32_t k = 0; k < run.count; ++k) std::swap(previous_.at(run.old_start + k), laid.at(run.new_start + k));
  }
  for (Kept& k : kept_) {
    FlatNode& n = previous_[k.old_index];
    n.parent = k.parent;
    n.rect = k.rect;
    n.frame = k.frame;
    n.insets = k.insets;
    n.text_layout = std::move(k.text_layout);
    n.text_made = std::move(k.text_made);
    n.visual = std::move(k.visual);
    n.quiet_entry = k.quiet_entry;
  }
  kept_.clear();
}

}  // namespace kelp::commit
