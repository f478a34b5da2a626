#pragma once
// The few nodes of one kind in the runtime's node list (its scroll containers, the
// nodes that read live cells, those that watch their own rectangle), found in one look
// at the list and kept while the list stands, so that the passes of each frame walk
// these instead of every node. A list stands while its commit generation, its length
// and its storage stay the same: an applied commit, or nodes added or dropped, have
// the kind's nodes found again. After a commit that carried runs of the old list over
// unchanged, only the nodes outside those runs are looked at: the kind's nodes inside
// a run are the old list's, moved with it.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "kelp/commit/flat_list.h"
#include "kelp/commit/memo_types.h"
#include "kelp_layout/keys/key_index.h"

namespace kelp::runtime {

// A run of nodes a commit carried over from the old list unchanged, in order.
struct CarriedRun {
  std::uint32_t new_start = 0;
  std::uint32_t old_start = 0;
  std::uint32_t count = 0;
};

// How the installed list came from the one before it: the runs the last commit
// carried over. Usable while both stamps are present.
struct ListSuccession {
  std::optional<kelp_layout::IndexStamp> from;  // the list the commit replaced
  std::optional<kelp_layout::IndexStamp> to;    // the list it installed
  std::vector<CarriedRun> runs;                 // ascending, disjoint, inside both lists
  std::uint64_t revision = 0;                   // of the replaced list, as `KeptNodes::of` is told it

  // A commit opens: nothing is known until it has installed its list.
  void open(const kelp_layout::IndexStamp& replaced, std::uint64_t replaced_revision,
            std::span<const commit::SpliceRun> carried);
  // The commit installed `installed`; runs that do not fit both lists leave it unknown.
  void close(const kelp_layout::IndexStamp& installed);
  void forget();
  bool links(const kelp_layout::IndexStamp& found_in, std::optional<std::uint64_t> found_revision,
             const kelp_layout::IndexStamp& current) const {
    return from == found_in && to == current && (!found_revision || *found_revision == revision);
  }
};

class KeptNodes {
 public:
  using Kind = bool (*)(const commit::FlatNode&);
  explicit KeptNodes(Kind kind) : kind_(kind) {}

  // The indices of the nodes of the kind in `nodes`, in list order; `generation` is
  // the commit generation `nodes` were installed in. `succession`, when it links the
  // list last looked at to `nodes`, spares the look at the nodes it carried. A user
  // that changes nodes in place gives a `revision` it raises with each change: another
  // revision of the same list has the nodes found again.
  std::span<const std::uint32_t> of(std::span<const commit::FlatNode> nodes, std::uint64_t generation,
                                    const ListSuccession* succession = nullptr,
                                    std::optional<std::uint64_t> revision = std::nullopt);

 private:
  Kind kind_;
  std::vector<std::uint32_t> indices_;
  std::vector<std::uint32_t> spare_;  // the other buffer a carried look fills
  std::optional<kelp_layout::IndexStamp> found_in_;
  std::optional<std::uint64_t> found_revision_;
};

// The indices of the nodes of `kind` in `nodes`, in list order, found by looking at
// every node.
std::vector<std::uint32_t> nodes_of_kind(std::span<const commit::FlatNode> nodes, KeptNodes::Kind kind);

// `carried` as runs in list order, and whether they lie apart and inside both lists.
bool carried_runs(std::span<const commit::SpliceRun> carried, std::uint64_t old_count, std::uint64_t new_count,
                  std::vector<CarriedRun>& runs);

// The same from the kind's nodes `old` of the list before (ascending) and the runs
// carried from it (ascending, disjoint, inside both lists): carried indices moved,
// the other nodes looked at. Fills `out`.
void carry_kind(std::span<const std::uint32_t> old, std::span<const CarriedRun> runs,
                std::span<const commit::FlatNode> nodes, KeptNodes::Kind kind, std::vector<std::uint32_t>& out);

}  // namespace kelp::runtime
