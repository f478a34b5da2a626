#include "kelp/commit/retained.h"

#include <algorithm>
#include <string>
#include <utility>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/memo/memo_table.h"
#include "kelp/el/el.h"

namespace kelp::commit {

Retained::Retained() : memo_table(std::make_unique<memo::MemoTable>()) {}
Retained::~Retained() = default;
Retained::Retained(Retained&&) = default;
Retained& Retained::operator=(Retained&&) = default;

Flattened flatten_root(Retained& r, el::El root, float scale, const std::optional<el::Color>& foreground,
                       std::uint64_t view_environment) {
  r.store.begin_commit();
  FlattenContext cx{.previous = r.list,
                    .id_map = r.id_map,
                    .path_map = r.path_map,
                    .id_counter = r.next_id,
                    .placement_map = &r.memo_table->placements,
                    .position_limit = r.memo_table->position_limit,
                    .foreground = foreground,
                    .view_environment = view_environment,
                    .placements = std::move(r.memo_table->placement_buffer),
                    .pairs = std::move(r.memo_table->pairs_buffer),
                    .runs = std::move(r.memo_table->runs_buffer),
                    .image_sizes = r.image_sizes};
  cx.placements.clear();
  cx.pairs.clear();
  cx.runs.clear();
  FlatList list = std::move(r.spare);
  list.clear();
  list.reserve(std::max<std::size_t>(32, r.list.size()));
  // A pair for every node taken over: room for as many as the previous list has, so a
  // commit after one that grew the list does not grow the buffer by doubling.
  cx.pairs.reserve(r.list.size());
  std::string& path = r.path;
  path.clear();
  path.reserve(128);
  flatten_keeping_list(root, root_args(scale), path, r.store, list, cx);
  // A root that memo reuse took over whole still holds its children: they go here, where
  // the end of the root would have released them.
  r.root_children = root.take_children();
  r.root_children.clear();
  if (r.store.held() != r.store.assigned()) r.store.release_unclaimed();
  return {.list = std::move(list),
          .placements = std::move(cx.placements),
          .runs = std::move(cx.runs),
          .pairs = std::move(cx.pairs)};
}

namespace {

// Whether the map already gives every node of the list its own index and holds nothing
// else. A list whose ids repeat fails: one id cannot map to two indices.
bool map_matches(const IdMap& map, const FlatList& list) {
  if (map.size() != list.size()) return false;
  for (std::uint32_t i = 0; i < list.size(); ++i) {
    const auto at = map.find(list[i].id);
    if (at == map.end() || at->second != i) return false;
  }
  return true;
}

}  // namespace

void install(Retained& r, Flattened f, std::optional<std::size_t> tree_nodes, bool same_ids) {
  const auto produced = static_cast<std::uint32_t>(std::min(tree_nodes.value_or(f.list.size()), f.list.size()));
  // The list it replaces keeps its storage for the next flatten, unless the apply took
  // that storage already and left the spare the larger block.
  FlatList replaced = std::exchange(r.list, std::move(f.list));
  if (replaced.capacity() >= r.spare.capacity()) {
    r.spare = std::move(replaced);
    r.spare.clear();
  }
  // A commit that kept every node where it was keeps the map as it stands: rebuilding it
  // frees and takes one heap block per node.
  const bool kept = same_ids && r.id_map.size() == r.list.size();
  if (!kept && !map_matches(r.id_map, r.list)) {
    r.id_map.clear();
    r.id_map.reserve(r.list.size());
    for (std::uint32_t i = 0; i < r.list.size(); ++i) r.id_map.emplace(r.list[i].id, i);
  }
  // The layout records this commit synced are settled (a no-op when the
  // layout phase did this already).
  std::uint32_t no_slot = 0xffffffffu;
  r.store.compact(no_slot, [&](std::uint32_t flat, std::uint32_t slot) { r.list.at(flat).layout_slot = slot; });
  record_placements(*r.memo_table, r.list, produced, &f.placements, std::move(f.runs), std::move(f.pairs));
}

}  // namespace kelp::commit
