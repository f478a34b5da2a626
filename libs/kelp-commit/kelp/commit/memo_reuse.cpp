#include "kelp/commit/memo_reuse.h"

#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/fatal.h"
#include "kelp/commit/flat_node.h"
#include "kelp/commit/key_path.h"
#include "kelp/el/visual.h"
#include "kelp_layout/range_claim.h"

namespace kelp::commit {

// Defined beside its busiest caller, the takeover of a reused range, whose loop takes
// it in: there its stores follow the move's own with no call between them.
// In place: the move took the records (a moved record reference is left empty) and the
// strings, so only what a move copies is set back, which costs a fraction of building
// a fresh node and moving it in. The plain values are written as the constants a fresh
// node holds (the placeholder test compares each with a fresh node's): read from a
// fresh node, each cost a load besides its store, and the stores could not be merged.
void leave_placeholder(FlatNode& moved_from) {
  static_assert(sizeof(FlatNode) == 312, "a member added to the flat node is set back here too");
  FlatNode& p = moved_from;
  p.key_path.clear();
  p.key.reset();
  p.role = "group";
  p.text_fit.reset();
  p.text_laid_for = TextLaidFor{};
  p.spring_duration = 0.3f;
  p.spring_bounce = 0.0f;
  p.scale = 1.0f;
  p.loop_rate = 1.0f;
  p.mark = 0;
  p.instant = false;
  p.streaming = false;
  p.growth_hold = false;
  p.inert = false;
  p.hidden = false;
  p.pressable = false;
  p.pointer_target = false;
  p.scale_tracked = false;
  p.paint_tracked = false;
  p.group_rest = false;
  p.quiet_entry = false;
  p.selection_scope = false;
  p.mark_b = 0;
  p.taken = true;
  p.presence_mode = PresenceMode::own;
  p.secondary_mark = false;
  p.ime_target = false;
}

}  // namespace kelp::commit

namespace kelp::commit::memo_reuse {
namespace {

using kelp_layout::store::kNoIndex;
using kelp_layout::store::LayoutStore;
using kelp_layout::store::RangeClaim;

// The node's laid-out text; the next layout phase makes it again.
void release_text_layout(FlatNode& n) {
  n.text_layout = Rc<text::ParaLayout>();
  el::clear_text_layout(n.visual);
}

// A node as it enters the new list: its layout values are made again by this commit.
// Its text layout stays: the layout phase lays the text out again only when what it
// was made for changed.
void reset_for_new_list(FlatNode& n) {
  n.rect = {};
  n.frame = {};
  n.insets = {};
  if (n.visual) el::clear_text_layout(n.visual);  // most nodes have no visual record: no call
}

// Kept per thread so that reusing a range takes no heap block once the lists
// have grown to the largest range; nothing a reuse calls reuses again.
struct RangeScratch {
  std::string root_path;  // the subtree root's new key path
  std::vector<NodeId> ids;
  std::vector<std::uint32_t> slots;
  std::vector<std::string> paths;  // a moved subtree's new key paths
  std::vector<NodeId> new_ids;
};

// `old_path` moved from under `old_root` to under `new_root`, made in one heap block.
std::string moved_path(std::string_view new_root, std::string_view old_root, std::string_view old_path) {
  if (!old_path.starts_with(old_root)) {
    base::fatal("memo reuse: a node's key path does not start with its subtree root's");
  }
  std::string path;
  path.reserve(new_root.size() + old_path.size() - old_root.size());
  path.append(new_root).append(old_path.substr(old_root.size()));
  return path;
}

RangeScratch& range_scratch() {
  thread_local RangeScratch scratch;
  return scratch;
}

// Every node of the range is whole, owns its layout record, and the record is
// unclaimed in this commit and not dirty; `children` counts the records' children.
// Out of line: in a function of its own the loop keeps the claim's tables in registers.
[[gnu::noinline]] bool range_available(const FlatList& previous, std::uint32_t start, std::uint32_t end,
                                       const RangeClaim claim, std::uint64_t& children) {
  std::uint64_t count = 0;
  for (std::uint32_t i = start; i < end; ++i) {
    const FlatNode& n = previous[i];
    if (n.taken || n.key_path.empty() || !claim.admits(n.id, n.layout_slot, count)) return false;
  }
  children = count;
  return true;
}

std::optional<std::uint32_t> new_parent(const FlatNode& old_node, std::uint32_t i, std::uint32_t start,
                                        std::uint32_t new_first, const FlattenArgs& args) {
  if (i == start) return args.parent;
  if (!old_node.parent) return std::nullopt;
  return new_first + (*old_node.parent - start);
}

// Where the range lands and what its root takes from the new parent.
struct Landing {
  std::uint32_t new_first = 0;
  std::optional<std::uint32_t> root_parent;
  bool root_quiet_entry = false;
  bool move = true;  // moved out of the previous list (else copied)
};

// The node as it enters the new list at `new_index`: it claims its layout record, and a
// node below the root keeps its parent shifted by as much as the range moved.
[[gnu::always_inline]] inline void settle_taken(FlatNode& node, std::uint32_t new_index, std::uint32_t shift,
                                                RangeClaim& claim) {
  claim.claim(node.layout_slot, new_index);
  if (node.parent) *node.parent += shift;  // modulo 2^32: the shift may be negative
  node.quiet_entry = false;
  reset_for_new_list(node);
}

// Takes the previous nodes [s, e) over under their own paths and ids, one node at a time
// from old to new so that each is read and written while it is at hand: the node enters
// the new list, the old one is left as the placeholder that keeps what the rest of the
// commit reads of it. Out of line, so that the loop keeps its values in registers; the
// claim is the loop's own copy, which no store through a node can reach.
[[gnu::noinline]] void take_same_paths(FlatList& previous, std::uint32_t s, std::uint32_t e, const Landing& at,
                                       RangeClaim claim, FlatList& list) {
  const std::uint32_t shift = at.new_first - s;
  // One loop for each way, so that neither tests the way for every node; the placeholder
  // a moved node leaves is marked taken already.
  if (at.move) {
    for (std::uint32_t i = s; i < e; ++i) {
      FlatNode& old_node = previous[i];
      FlatNode& node = list.emplace_back(std::move(old_node));
      leave_placeholder(old_node);
      settle_taken(node, i + shift, shift, claim);
    }
  } else {
    for (std::uint32_t i = s; i < e; ++i) {
      FlatNode& old_node = previous[i];
      FlatNode& node = list.emplace_back(old_node);
      old_node.taken = true;
      settle_taken(node, i + shift, shift, claim);
    }
  }
  claim.close();
  FlatNode& root = list[at.new_first];
  root.parent = at.root_parent;
  root.quiet_entry = at.root_quiet_entry;
}

}  // namespace

std::optional<std::uint32_t> try_reuse(const el::El& element, const MemoEnv& env, const FlattenArgs& args,
                                       const std::string& parent_path, LayoutStore& store, FlatList& list,
                                       FlattenContext& cx) {
  const el::MemoHandle* handle = element.memo().get();
  if (handle == nullptr || !handle->valid || cx.placement_map == nullptr || !cx.reuse) return std::nullopt;
  const auto found = cx.placement_map->find(handle->key);
  if (found == cx.placement_map->end()) return std::nullopt;
  const PlacementEntry& entry = found->second;
  const std::uint64_t start = entry.first;
  const std::uint64_t end = start + entry.count;
  if (entry.count == 0 || end > cx.previous.size() || end > cx.position_limit) return std::nullopt;
  const FlatNode& root = cx.previous[start];
  if (root.taken || root.key_path.empty() || root.id != entry.first_id || cx.previous[end - 1].id != entry.last_id) {
    return std::nullopt;
  }
  if (!same_env(env, entry.env) || root.key != element.key() || !same_element(element, handle->element)) {
    return std::nullopt;
  }
  const auto s = static_cast<std::uint32_t>(start);
  const auto e = static_cast<std::uint32_t>(end);
  RangeClaim claim(store);
  std::uint64_t children = 0;
  if (!range_available(cx.previous, s, e, claim, children)) return std::nullopt;

  const auto new_first = static_cast<std::uint32_t>(list.size());
  RangeScratch& range = range_scratch();
  std::string& new_root_path = range.root_path;
  new_root_path.assign(parent_path);
  key_path::push(new_root_path, element.key(), args.sibling_index);
  const bool same_paths = new_root_path == root.key_path;

  if (same_paths) {
    // Every node keeps its id, and each owns its slot (the range is available).
    claim.open(children);
    take_same_paths(cx.previous, s, e,
                    Landing{.new_first = new_first,
                            .root_parent = args.parent,
                            .root_quiet_entry = element.flags().quiet_entry,
                            .move = cx.move_nodes},
                    claim, list);
  } else {
    // The range's ids and layout slots, as the store takes them, written in place.
    std::vector<NodeId>& old_ids = range.ids;
    std::vector<std::uint32_t>& slots = range.slots;
    old_ids.resize(e - s);
    slots.resize(e - s);
    for (std::uint32_t i = s; i < e; ++i) {
      old_ids[i - s] = cx.previous[i].id;
      slots[i - s] = cx.previous[i].layout_slot;
    }
    // The subtree moved to another path: every node takes the id of its new
    // path, unless a node of this commit already holds that id.
    const std::string& old_root_path = root.key_path;
    std::vector<std::string>& paths = range.paths;
    std::vector<NodeId>& new_ids = range.new_ids;
    paths.clear();
    new_ids.clear();
    for (std::uint32_t i = s; i < e; ++i) {
      paths.push_back(moved_path(new_root_path, old_root_path, cx.previous[i].key_path));
      const auto known = cx.path_map.find(paths.back());
      if (known == cx.path_map.end()) continue;
      const auto slot = store.ids().find(known->second);
      if (slot != store.ids().end() && store.flat_index(slot->second) != kNoIndex) return std::nullopt;
    }
    for (std::string& path : paths) {
      const auto [at, fresh] = cx.path_map.try_emplace(path, cx.id_counter);
      if (fresh) ++cx.id_counter;
      new_ids.push_back(at->second);
    }
    store.rekey_range(old_ids, slots, new_ids, new_first);
    for (std::uint32_t i = s; i < e; ++i) {
      FlatNode& old_node = cx.previous[i];
      // The old path is set aside while the node is copied: the copy takes its new one.
      std::string old_path = std::exchange(old_node.key_path, std::string());
      FlatNode& node = list.emplace_back(old_node);
      old_node.key_path = std::move(old_path);
      node.key_path = std::move(paths[i - s]);
      old_node.taken = true;
      node.parent = new_parent(old_node, i, s, new_first, args);
      node.id = new_ids[i - s];
      node.quiet_entry = i == s && element.flags().quiet_entry;
      reset_for_new_list(node);
    }
  }
  cx.cursor = e;
  cx.runs.push_back(SpliceRun{.new_start = new_first,
                              .old_start = s,
                              .count = entry.count,
                              .same_paths = same_paths,
                              .moved = same_paths && cx.move_nodes});
  return list[new_first].layout_slot;
}

void carry_over(FlatList& previous, FlatList& current, std::span<const SpliceRun> runs,
                std::span<const std::pair<std::uint32_t, std::uint32_t>> pairs) {
  for (const auto& [old_index, new_index] : pairs) {
    FlatNode& from = current.at(new_index);
    previous.at(old_index).key_path = std::exchange(from.key_path, std::string());
  }
  for (const SpliceRun& run : runs) {
    for (std::uint32_t i = 0; i < run.count; ++i) {
      FlatNode& old_node = previous.at(run.old_start + i);
      if (!run.moved) {
        old_node.taken = false;
        continue;
      }
      FlatNode& moved = current.at(run.new_start + i);
      // The placeholder kept the node's retained place in the old tree.
      moved.parent = old_node.parent;
      moved.rect = old_node.rect;
      moved.frame = old_node.frame;
      moved.insets = old_node.insets;
      moved.layout_slot = old_node.layout_slot;
      moved.taken = false;
      // What the thrown-away pass laid out must not survive into the next one.
      release_text_layout(moved);
      moved.text_fit.reset();
      std::swap(old_node, moved);
    }
  }
}

}  // namespace kelp::commit::memo_reuse
