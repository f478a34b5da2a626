#pragma once
// The per-window memo table: the memo entries that view runs recorded, keyed
// by element key path, with the per-memo records their ids name; and where
// each memoised subtree lies in the current flat list, kept across commits.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/spare_nodes.h"
#include "kelp/commit/memo_types.h"

namespace kelp::commit::memo {

__extension__ using U128 = unsigned __int128;

// The identity record an entry shares with the subtree it memoises.
struct MemoId {
  std::uint64_t id = 0;
};

// What a memo was made from: nothing, a source known by a 128-bit identity,
// or a shared record (known by its address).
struct MemoSource {
  std::optional<U128> id;
  std::shared_ptr<const MemoId> shared;
};
bool same_source(const MemoSource& a, const MemoSource& b);

struct MemoEntry {
  MemoSource source;
  std::uint64_t value = 0;
};

// A memo a builder recorded during a view run, merged into the table after it.
struct RecordedMemo {
  std::string key_path;
  MemoSource source;
  std::uint64_t value = 0;
};

// A per-memo record the commit keeps beside the entries.
struct MemoRecord {
  std::shared_ptr<const void> data;
};

// Whether key path `key` is named by `path`: `key` or the tail after one of
// its slashes starts with `path`. A plain prefix test, not cut at slashes.
bool path_matches(std::string_view key, std::string_view path);

class MemoTable {
 public:
  // One key may hold several entries, one per distinct source.
  std::unordered_multimap<std::string, MemoEntry> entries;
  std::unordered_map<std::uint64_t, MemoRecord> records;

  // Where each memoised subtree lies in the current flat list, by memo key.
  commit::PlacementMap placements;
  // The number of leading nodes of the current list that the next commit may
  // match by position (the nodes after them are on their way out).
  std::uint32_t position_limit = 0;
  // Storage handed from one commit to the next, empty between commits.
  std::vector<commit::MemoPlacement> placement_buffer;
  std::vector<commit::SpliceRun> runs_buffer;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs_buffer;
  // The placements a commit dropped, whose map nodes the placements it adds take
  // over: a commit that rebuilt one memoised subtree takes no heap block for it.
  base::SpareNodes<commit::PlacementMap> spare_placements;

  // Adds a recorded memo unless an entry of the same key and source stands
  // (that entry keeps its value; the record is dropped).
  void merge_recorded(RecordedMemo record);

  // Removes every entry that `path` names.
  void invalidate_path(std::string_view path);

  // Applies the paths queued by handlers, then trims the records when anything
  // was removed.
  template <class Paths>
  void invalidate_paths(const Paths& paths) {
    const std::size_t before = entries.size();
    for (const auto& p : paths) invalidate_path(p);
    if (entries.size() != before) retain_live_records();
  }

  // After paint removed nodes from the list: `keep` has one entry per node
  // of the list before pruning. Placements whose first or last node went, or
  // whose nodes are no longer contiguous, are dropped; the others move down.
  void remap_after_removal(std::span<const commit::KeepEntry> keep);

  // Keeps only the per-memo records whose id a remaining entry holds.
  void retain_live_records();
};

}  // namespace kelp::commit::memo
