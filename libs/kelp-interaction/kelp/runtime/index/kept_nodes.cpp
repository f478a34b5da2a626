/*
 * Finds which places in a node list hold nodes of one kind, either by testing nodes or by moving
 * the places found in the previous list. A `ListSuccession` records how one list became the next:
 * `open` notes the replaced list and its runs, and `close` names the installed list once the runs
 * prove to fit. `KeptNodes::of` returns its kept indices while stamp and revision match, carries
 * them over when the succession links the two lists, and otherwise tests every node.
 */
#include "kelp/runtime/index/kept_nodes.h"

#include <algorithm>

#include "kelp/commit/flat_node.h"
#include "kelp/runtime/index/flat_keys.h"

namespace kelp::runtime {
namespace {

void look_at(std::vector<std::uint32_t>& indices, std::span<const commit::FlatNode> nodes, std::uint32_t first,
             std::uint32_t end, KeptNodes::Kind kind) {
  for (std::uint32_t i = first; i < end; ++i) {
    if (kind(nodes[i])) indices.push_back(i);
  }
}

void find_into(std::vector<std::uint32_t>& indices, std::span<const commit::FlatNode> nodes, KeptNodes::Kind kind) {
  indices.clear();
  look_at(indices, nodes, 0, static_cast<std::uint32_t>(nodes.size()), kind);
}

// The runs lie in order, apart, and inside both lists.
bool runs_fit(std::span<const CarriedRun> runs, std::uint64_t old_count, std::uint64_t new_count) {
  std::uint64_t end = 0;
  for (const CarriedRun& r : runs) {
    // The sums are made in 64 bits, so a start near the 32-bit limit cannot wrap round and seem to
    // fit.
    if (r.new_start < end || std::uint64_t{r.new_start} + r.count > new_count ||
        std::uint64_t{r.old_start} + r.count > old_count)
      return false;
    end = std::uint64_t{r.new_start} + r.count;
  }
  return true;
}

void sort_runs(std::span<const commit::SpliceRun> carried, std::vector<CarriedRun>& runs) {
  runs.clear();
  for (const commit::SpliceRun& r : carried) {
    if (r.count != 0) runs.push_back({.new_start = r.new_start, .old_start = r.old_start, .count = r.count});
  }
  std::ranges::sort(runs, {}, &CarriedRun::new_start);
}

}  // namespace

void ListSuccession::open(const kelp_layout::IndexStamp& replaced, std::uint64_t replaced_revision,
                          std::span<const commit::SpliceRun> carried) {
  from = replaced;
  revision = replaced_revision;
  to.reset();
  sort_runs(carried, runs);
}

void ListSuccession::close(const kelp_layout::IndexStamp& installed) {
  // When the runs do not fit, `to` stays empty, `links` answers false and the next look covers the
  // whole list.
  if (from && runs_fit(runs, from->count, installed.count)) to = installed;
}

void ListSuccession::forget() {
  from.reset();
  to.reset();
  runs.clear();
}

std::span<const std::uint32_t> KeptNodes::of(std::span<const commit::FlatNode> nodes, std::uint64_t generation,
                                             const ListSuccession* succession, std::optional<std::uint64_t> revision) {
  const kelp_layout::IndexStamp current = stamp_of(generation, nodes);
  if (found_in_ == current && found_revision_ == revision) return indices_;
  if (found_in_ && succession && succession->links(*found_in_, found_revision_, current)) {
    // The old indices are read while the new ones are written, so the result goes to a second
    // buffer; the swap keeps both allocations for later commits.
    carry_kind(indices_, succession->runs, nodes, kind_, spare_);
    std::swap(indices_, spare_);
  } else {
    find_into(indices_, nodes, kind_);
  }
  found_in_ = current;
  found_revision_ = revision;
  return indices_;
}

std::vector<std::uint32_t> nodes_of_kind(std::span<const commit::FlatNode> nodes, KeptNodes::Kind kind) {
  std::vector<std::uint32_t> indices;
  find_into(indices, nodes, kind);
  return indices;
}

bool carried_runs(std::span<const commit::SpliceRun> carried, std::uint64_t old_count, std::uint64_t new_count,
                  std::vector<CarriedRun>& runs) {
  sort_runs(carried, runs);
  return runs_fit(runs, old_count, new_count);
}

void carry_kind(std::span<const std::uint32_t> old, std::span<const CarriedRun> runs,
                std::span<const commit::FlatNode> nodes, KeptNodes::Kind kind, std::vector<std::uint32_t>& out) {
  out.clear();
  std::uint32_t at = 0;
  for (const CarriedRun& r : runs) {
    look_at(out, nodes, at, r.new_start, kind);
    // `old` ascends, so two binary searches bound the run's part of it. With old indices 0, 3, 5
    // and a run of 6 from 0 to 3, the places 0 to 2 are tested and the rest become 3, 6, 8.
    const auto first = std::ranges::lower_bound(old, r.old_start);
    const auto last = std::lower_bound(first, old.end(), r.old_start + r.count);
    for (auto it = first; it != last; ++it) out.push_back(r.new_start + (*it - r.old_start));
    at = r.new_start + r.count;
  }
  // Tests what follows the last run, which is the whole list when there are no runs.
  look_at(out, nodes, at, static_cast<std::uint32_t>(nodes.size()), kind);
}

}  // namespace kelp::runtime
