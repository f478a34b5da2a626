/*
 * Decides which memoised subtrees a rebuild path names, drops them, and sweeps out the records
 * whose id no remaining entry holds.
 */
#include "kelp/memo/memo_table.h"

#include <unordered_set>

namespace kelp::memo {

bool path_matches(std::string_view key, std::string_view path) {
  if (key.starts_with(path)) return true;
  for (std::size_t slash = key.find('/'); slash != std::string_view::npos; slash = key.find('/', slash + 1)) {
    // For "root/list/#0" this tries the tails "list/#0" and then "#0".
    if (key.substr(slash + 1).starts_with(path)) return true;
  }
  return false;
}

void MemoTable::invalidate_path(std::string_view path) {
  std::erase_if(entries, [path](const auto& entry) { return path_matches(entry.first, path); });
}

void MemoTable::retain_live_records() {
  std::unordered_set<std::uint64_t> live;
  for (const auto& [key, entry] : entries) {
    // An entry without an id keeps no record alive.
    if (entry.id) live.insert(entry.id->id);
  }
  std::erase_if(records, [&live](const auto& record) { return !live.contains(record.first); });
}

}  // namespace kelp::memo
