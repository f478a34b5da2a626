/*
 * Keeps the run numbers by which memos live or die: record stamps a memo with the open run,
 * stamp_reached carries the coming run's number to memos recorded beneath kept ones, and
 * drop_older_than removes what fell behind.
 */
#include "kelp/commit/memo/memo_runs.h"

#include <iterator>

#include "kelp/commit/memo/memo_table.h"

namespace kelp::commit::memo {

void MemoRuns::record(const std::string& key_path, std::uint64_t scope_key, std::vector<std::string> recorded) {
  MemoStamp& stamp = stamps[key_path];
  stamp.scope_key = scope_key;
  stamp.run = run;
  // Appended, so a memo recorded more than once keeps the key paths of each time.
  stamp.recorded.insert(stamp.recorded.end(), std::make_move_iterator(recorded.begin()),
                        std::make_move_iterator(recorded.end()));
}

// A worklist over the recorded key paths: each memo is stamped once, so a cycle
// of records ends.
void MemoRuns::stamp_reached(std::uint64_t next, std::vector<const std::vector<std::string>*>& reached) {
  while (!reached.empty()) {
    const std::vector<std::string>* keys = reached.back();
    reached.pop_back();
    for (const std::string& key : *keys) {
      const auto found = stamps.find(key);
      if (found == stamps.end() || found->second.run == next) continue;
      found->second.run = next;
      // The pointer stays valid because nothing is added to or erased from stamps during the walk.
      reached.push_back(&found->second.recorded);
    }
  }
}

void MemoRuns::drop_older_than(MemoTable& table, std::uint64_t run_number) {
  if (run < run_number) return;
  const auto stale = [&](const std::string& key) {
    const auto found = stamps.find(key);
    // A table entry without a stamp counts as stale.
    return found == stamps.end() || found->second.run < run_number;
  };
  const std::size_t before = table.entries.size();
  std::erase_if(table.entries, [&](const auto& entry) { return stale(entry.first); });
  std::erase_if(stamps, [&](const auto& item) { return item.second.run < run_number; });
  if (table.entries.size() != before) table.retain_live_records();
}

}  // namespace kelp::commit::memo
