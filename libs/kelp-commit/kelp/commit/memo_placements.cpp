#include "kelp/commit/memo_placements.h"

#include <iterator>
#include <utility>
#include <vector>

#include "base/spare_nodes.h"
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
                   base::SpareNodes<PlacementMap>& spare) {
  for (auto it = map.begin(); it != map.end();) {
    const SpliceRun* run = containing_run(runs, it->second);
    if (run == nullptr) {
      it = base::spare_nodes::remove(map, it, spare);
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
    base::SpareNodes<PlacementMap>& spare = table.spare_placements;
    carry_entries(table.placements, list, runs, spare);
    for (MemoPlacement& p : *placements) {
      const std::uint64_t end = std::uint64_t{p.first} + p.count;
      if (p.count == 0 || end > produced || end > list.size()) continue;
      PlacementEntry entry{.first = p.first,
                           .count = p.count,
                           .first_id = list[p.first].id,
                           .last_id = list[end - 1].id,
                           .env = std::move(p.env)};
      base::spare_nodes::put(table.placements, p.memo_key, std::move(entry), spare);
    }
    placements->clear();
    table.placement_buffer = std::move(*placements);
  }
  // What no new placement took over is released; the list keeps its storage.
  table.spare_placements.nodes.clear();
  runs.clear();
  table.runs_buffer = std::move(runs);
}

}  // namespace kelp::commit
