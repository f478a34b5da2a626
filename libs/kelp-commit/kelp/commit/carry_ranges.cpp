/*
 * Works out in two passes which retained nodes move to the new list, and in what runs. The first
 * pass marks the nodes that must travel alone. The second walks the indexes in order and emits one
 * node for a marked index, a whole subtree for an unmarked one, and nothing for a node that does
 * not move.
 */
#include "kelp/commit/carry_ranges.h"

#include "kelp/commit/flat_node.h"
#include "kelp/el/text_body.h"

namespace kelp::commit::relayout {
namespace {

// Marks `i` and its ancestors, stopping at the first one already marked.
void mark_up(const FlatList& list, std::vector<std::uint8_t>& marks, std::uint32_t i) {
  // Stopping early relies on a rule kept throughout: the ancestors of a marked node are marked
  // too.
  for (;;) {
    if (marks.at(i) != 0) return;
    marks[i] = 1;
    const std::optional<std::uint32_t> parent = list.at(i).parent;
    if (!parent) return;
    i = *parent;
  }
}

// True for depths 0 to 2: the root, its children and its grandchildren.
bool near_root(const FlatList& list, std::uint32_t i) {
  const std::optional<std::uint32_t> p = list.at(i).parent;
  if (!p) return true;
  const std::optional<std::uint32_t> pp = list.at(*p).parent;
  return !pp || !list.at(*pp).parent;
}

}  // namespace

bool moves_whole(const FlatNode& node) { return !node.edit && !(node.text && node.text->secure); }

void carry_ranges(const FlatList& previous, const FlatList& current, const runtime::virtual_list::VirtualStacks& stacks,
                  const PathMap& path_map, const IdMap& id_map, std::vector<std::uint8_t>& marks,
                  std::vector<SpliceRun>& ranges) {
  const auto n = static_cast<std::uint32_t>(current.size());
  marks.assign(n, 0);
  ranges.clear();
  if (!path_map.empty()) {
    for (const auto& [path, state] : stacks) {
      const auto id = path_map.find(path);
      // A stack whose path has no id, or whose id has no node, marks nothing.
      if (id == path_map.end() || id_map.empty()) continue;
      const auto at = id_map.find(id->second);
      if (at == id_map.end()) continue;
      mark_up(current, marks, at->second);
    }
  }
  for (std::uint32_t i = 0; i < n; ++i) {
    if (moves_whole(previous.at(i))) {
      // In depth-first order a first child directly follows its parent, so one look ahead is
      // enough. A leaf needs no mark, since its range has one node either way. Setting the mark
      // directly keeps the ancestor rule, because the ancestors have smaller indexes and were
      // marked earlier in this loop.
      const bool has_children = i + 1 < n && current[i + 1].parent == i;
      if (has_children && near_root(current, i)) marks[i] = 1;
    } else {
      mark_up(current, marks, i);
    }
  }
  for (std::uint32_t k = 0; k < n;) {
    if (!moves_whole(previous.at(k))) {
      // Only this node is passed over; its children get ranges of their own.
      ++k;
      continue;
    }
    std::uint32_t end = k + 1;
    // Nothing below an unmarked node stays behind, so its subtree goes as one run, ended by the
    // first node whose parent lies before k. With parents -1, 0, 1, 2, 3, 1 and k = 3, node 4
    // joins and node 5 does not: count 2.
    if (marks[k] == 0) {
      while (end < n && current[end].parent && *current[end].parent >= k) ++end;
    }
    ranges.push_back(SpliceRun{.new_start = k, .old_start = k, .count = end - k, .same_paths = true, .moved = true});
    k = end;
  }
}

}  // namespace kelp::commit::relayout
