#include "kelp/commit/memo_reuse.h"

#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/fatal.h"
#include "kelp/commit/flat_node.h"
#include "kelp/commit/key_path.h"
#include "kelp/commit/memo_take.h"
#include "kelp/el/visual.h"
#include "kelp_layout/range_claim.h"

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

std::optional<std::uint32_t> new_parent(const FlatNode& old_node, std::uint32_t i, std::uint32_t start,
                                        std::uint32_t new_first, const FlattenArgs& args) {
  if (i == start) return args.parent;
  if (!old_node.parent) return std::nullopt;
  return new_first + (*old_node.parent - start);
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
  const auto new_first = static_cast<std::uint32_t>(list.size());
  RangeScratch& range = range_scratch();
  std::string& new_root_path = range.root_path;
  new_root_path.assign(parent_path);
  key_path::push(new_root_path, element.key(), args.sibling_index);
  const bool same_paths = new_root_path == root.key_path;
  const Landing landing{.new_first = new_first,
                        .root_parent = args.parent,
                        .root_quiet_entry = element.flags().quiet_entry,
                        .move = cx.move_nodes};

  RangeClaim claim(store);
  std::uint64_t children = 0;
  if (same_paths && cx.move_nodes) {
    // Every node keeps its id; each is tested as it is taken.
    if (!take_if_available(cx.previous, s, e, landing, store, list)) return std::nullopt;
  } else if (!range_available(cx.previous, s, e, claim, children)) {
    return std::nullopt;
  } else if (same_paths) {
    // Every node keeps its id, and each owns its slot (the range is available).
    claim.open(children);
    take_same_paths(cx.previous, s, e, landing, claim, list);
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
      moved.text_made = {};
      std::swap(old_node, moved);
    }
  }
}

}  // namespace kelp::commit::memo_reuse
