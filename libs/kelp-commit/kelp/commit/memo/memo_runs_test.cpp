// Which memos outlive a run: those it recorded or kept, and what those reach.
#include "kelp/commit/memo/memo_runs.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "kelp/commit/memo/memo_table.h"

namespace kelp::commit::memo {
namespace {

std::set<std::string> keys_of(const MemoTable& table) {
  std::set<std::string> keys;
  for (const auto& [k, e] : table.entries) keys.insert(k);
  return keys;
}

// Before a run that keeps some rows without building them: the memos outside
// every row, those of the kept rows and all they reach (through chains and
// cycles of recorded memos) are stamped with the coming run and survive its
// trim; the others, and memos only an unkept row reaches, go with the records
// no remaining entry holds.
TEST(MemoRuns, KeptRowsKeepTheirMemosThroughTheNextRun) {
  MemoTable table;
  MemoRuns runs;
  runs.open_run();
  const auto shared = std::make_shared<MemoId>(MemoId{77});
  table.records[77] = MemoRecord{};
  const auto add = [&](std::string key, std::uint64_t scope, std::vector<std::string> recorded, MemoSource source) {
    runs.record(key, scope, std::move(recorded));
    table.merge_recorded({.key_path = std::move(key), .source = std::move(source), .value = 1});
  };
  add("view", 0, {}, {});
  add("rows/a", 11, {"rows/a/inner"}, {});
  add("rows/a/inner", 99, {"rows/a/deeper"}, {});
  add("rows/a/deeper", 99, {"rows/a/inner"}, {});  // a cycle ends
  add("rows/b", 12, {"rows/b/inner"}, {.shared = shared});
  add("rows/b/inner", 98, {}, {});
  add("rows/c", 13, {}, {});

  runs.mark_kept(std::set<std::uint64_t>{11, 13});
  runs.open_run();
  add("rows/d", 14, {}, {});  // a row built in the new run
  runs.drop_older_than(table, runs.run);
  EXPECT_EQ(keys_of(table), (std::set<std::string>{"view", "rows/a", "rows/a/inner", "rows/a/deeper", "rows/c", "rows/d"}));
  EXPECT_FALSE(table.records.contains(77)) << "the record only rows/b held";
  EXPECT_EQ(runs.stamps.size(), table.entries.size());
}

// A trim asked for a run that has not opened yet leaves the table alone; a
// memo recorded again in a run counts as that run's.
TEST(MemoRuns, TrimsOnlyAfterTheRunOpened) {
  MemoTable table;
  MemoRuns runs;
  runs.open_run();
  for (const char* k : {"a", "b"}) {
    runs.record(k, 0, {});
    table.merge_recorded({.key_path = k, .value = 1});
  }
  runs.drop_older_than(table, 2);
  EXPECT_EQ(keys_of(table), (std::set<std::string>{"a", "b"}));
  runs.open_run();
  runs.record("b", 0, {});
  table.merge_recorded({.key_path = "b", .value = 7});
  runs.drop_older_than(table, 2);
  ASSERT_EQ(keys_of(table), (std::set<std::string>{"b"}));
  EXPECT_EQ(table.entries.begin()->second.value, 1u) << "the standing entry keeps its value";
}

}  // namespace
}  // namespace kelp::commit::memo
