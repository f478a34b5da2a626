#include "kelp/commit/memo_placements.h"

#include <iterator>
#include <utility>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/memo/memo_table.h"

namespace kelp::commit {
namespace {

// The reused run that holds the entry's whole range, if any.
const SpliceRun* containing_run(const std::vector<SpliceRun>& runs, const PlacementEntry& e) {
  for (const SpliceRun& r : runs) {
    if (r.old_start <= e.first && std::uint64_t{e.first} + e.count <= std::uint64_t{r.old_start} + r.count) return &r;
  }
  return nullptr;
}

// Carries the older entries along the runs that took their nodes over; the nodes of
// those no run took over are kept aside in `spare`.
void carry_entries(PlacementMap& map, const FlatList& list, const std::vector<SpliceRun>& runs,
                   std::vector<PlacementMap::node_type>& spare) {
  for (auto it = map.begin(); it != map.end();) {
    const SpliceRun* run = containing_run(runs, it->second);
    if (run == nullptr) {
      const auto next = std::next(it);
      spare.push_back(map.extract(it));
      it = next;
      continue;
    }
    PlacementEntry& e = it->second;
    e.first = run->new_start + (e.first - run->old_start);
    if (!run->same_paths && std::uint64_t{e.first} + e.count <= list.size()) {
      e.first_id = list[e.first].id;
      e.last_id = list[e.first + e.count - 1].id;
    }
    ++it;
  }
}

}  // namespace

void record_placements(memo::MemoTable& table, const FlatList& list, std::uint32_t produced,
                       std::vector<MemoPlacement>* placements, std::vector<SpliceRun> runs,
                       std::vector<std::pair<std::uint32_t, std::uint32_t>> emptied_pairs) {
  table.position_limit = produced;
  emptied_pairs.clear();
  table.pairs_buffer = std::move(emptied_pairs);
  if (placements != nullptr) {
    std::vector<PlacementMap::node_type>& spare = table.spare_placements;
    carry_entries(table.placements, list, runs, spare);
    for (MemoPlacement& p : *placements) {
      const std::uint64_t end = std::uint64_t{p.first} + p.count;
      if (p.count == 0 || end > produced || end > list.size()) continue;
      PlacementEntry entry{.first = p.first,
                           .count = p.count,
                           .first_id = list[p.first].id,
                           .last_id = list[end - 1].id,
                           .env = std::move(p.env)};
      if (auto at = table.placements.find(p.memo_key); at != table.placements.end()) {
        at->second = std::move(entry);
        continue;
      }
      if (spare.empty()) {
        table.placements.emplace(p.memo_key, std::move(entry));
        continue;
      }
      PlacementMap::node_type node = std::move(spare.back());
      spare.pop_back();
      node.key() = p.memo_key;
      node.mapped() = std::move(entry);
      table.placements.insert(std::move(node));
    }
    placements->clear();
    table.placement_buffer = std::move(*placements);
  }
  // What no new placement took over is released; the list keeps its storage.
  table.spare_placements.clear();
  runs.clear();
  table.runs_buffer = std::move(runs);
}

}  // namespace kelp::commit
