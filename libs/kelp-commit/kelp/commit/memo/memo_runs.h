#pragma once
// When each memo of a window's table was last recorded or kept, and under which
// row scope: every view run (or row run of a remount) counts itself, the memos it
// records are stamped with its number, and after the commit's apply the memos no
// run of the commit stamped are dropped from the table. A remount builds only the
// rows entering a window; before it runs, the memos recorded outside every row or
// under a row that stays (and all the memos those recorded in turn) are stamped
// with its number, so they outlive it although their rows are not built again.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace kelp::commit::memo {

class MemoTable;

struct MemoStamp {
  std::uint64_t scope_key = 0;  // 0: recorded outside every row of a virtual stack
  std::uint64_t run = 0;
  // Key paths of the memos recorded while this one was built: they live as long
  // as it does.
  std::vector<std::string> recorded;
};

class MemoRuns {
 public:
  // The number of runs opened; the current run's number.
  std::uint64_t run = 0;
  // By memo key path.
  std::unordered_map<std::string, MemoStamp> stamps;

  void open_run() { ++run; }
  // A memo the current run recorded.
  void record(const std::string& key_path, std::uint64_t scope_key, std::vector<std::string> recorded);

  // Before a run that builds only some rows again: stamps with the coming run's
  // number every memo recorded outside all rows or under one of the `kept` row
  // scope keys, and every memo those reach through the memos they recorded.
  template <class KeySet>
  void mark_kept(const KeySet& kept) {
    const std::uint64_t next = run + 1;
    std::vector<const std::vector<std::string>*> reached;
    for (auto& [key, stamp] : stamps) {
      if (stamp.scope_key != 0 && !kept.contains(stamp.scope_key)) continue;
      stamp.run = next;
      reached.push_back(&stamp.recorded);
    }
    stamp_reached(next, reached);
  }

  // Once the run numbered `run_number` has opened: removes from `table` every
  // entry whose memo no run from that one on stamped (and the stamps with
  // them); before that, does nothing.
  void drop_older_than(MemoTable& table, std::uint64_t run_number);

 private:
  void stamp_reached(std::uint64_t next, std::vector<const std::vector<std::string>*>& reached);
};

}  // namespace kelp::commit::memo
