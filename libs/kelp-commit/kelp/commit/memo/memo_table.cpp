/*
 * Keeps a window's memo entries in step with the per-memo records and list placements beside them.
 * A merge compares sources within one key, and invalidation erases by path. Erasing entries leaves
 * their records standing until retain_live_records runs, which invalidate_paths does after any
 * removal.
 */
#include "kelp/commit/memo/memo_table.h"

#include <algorithm>
#include <unordered_set>

namespace kelp::commit::memo {

bool same_source(const MemoSource& a, const MemoSource& b) {
  // An identity on either side decides alone: id 5 against no id differs, whatever the shared
  // records are.
  if (a.id || b.id) return a.id == b.id;
  return a.shared == b.shared;
}

bool path_matches(std::string_view key, std::string_view path) {
  if (key.starts_with(path)) return true;
  for (std::size_t slash = key.find('/'); slash != std::string_view::npos; slash = key.find('/', slash + 1)) {
    if (key.substr(slash + 1).starts_with(path)) return true;
  }
  return false;
}

void MemoTable::merge_recorded(RecordedMemo record) {
  const auto [first, last] = entries.equal_range(record.key_path);
  for (auto it = first; it != last; ++it) {
    if (same_source(it->second.source, record.source)) return;
  }
  entries.emplace(std::move(record.key_path), MemoEntry{.source = std::move(record.source), .value = record.value});
}

void MemoTable::invalidate_path(std::string_view path) {
  std::erase_if(entries, [path](const auto& entry) { return path_matches(entry.first, path); });
}

void MemoTable::retain_live_records() {
  std::unordered_set<std::uint64_t> live;
  for (const auto& [key, entry] : entries) {
    if (entry.source.shared) live.insert(entry.source.shared->id);
  }
  std::erase_if(records, [&live](const auto& record) { return !live.contains(record.first); });
}

void MemoTable::remap_after_removal(std::span<const commit::KeepEntry> keep) {
  // The limit counts nodes of the old list, so it shrinks by those removed below it: 10 with three
  // gone becomes 7.
  const std::size_t n = std::min<std::size_t>(position_limit, keep.size());
  std::uint32_t survived = 0;
  for (std::size_t i = 0; i < n; ++i) survived += keep[i].kept;
  position_limit = survived;
  std::erase_if(placements, [&](const auto& item) {
    const commit::PlacementEntry& e = item.second;
    const std::uint64_t last = std::uint64_t{e.first} + e.count - 1;
    if (e.count == 0 || last >= keep.size()) return true;
    const commit::KeepEntry& a = keep[e.first];
    const commit::KeepEntry& b = keep[last];
    // With first 4 and count 2, new indices 2 and 3 pass, as 3 == 2 + 2 - 1; a node lost in
    // between would shorten the distance.
    return a.kept == 0 || b.kept == 0 || b.new_index != a.new_index + e.count - 1;
  });
  for (auto& [key, e] : placements) e.first = keep[e.first].new_index;
}

}  // namespace kelp::commit::memo
