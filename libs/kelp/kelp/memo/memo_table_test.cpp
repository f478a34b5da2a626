// Which memo entries a rebuild request removes, and the records kept after it.
#include "kelp/memo/memo_table.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace kelp::memo {
namespace {

std::set<std::string> keys_after(const std::vector<std::string>& keys, std::string_view path) {
  MemoTable table;
  for (const auto& k : keys) table.entries.emplace(k, MemoEntry{});
  table.invalidate_path(path);
  std::set<std::string> left;
  for (const auto& [k, e] : table.entries) left.insert(k);
  return left;
}

TEST(MemoTable, PathMatching) {
  struct Case {
    std::string path;
    std::vector<std::string> keys;
    std::set<std::string> kept;
  };
  // Matches need not end at a slash: "root/listing" goes because its tail "listing" starts with
  // "list", and "root/list/#30" goes with "list/#3". "root/alist" stays, since neither the whole
  // key nor the tail "alist" starts with "list".
  const std::vector<Case> cases = {
      {"list", {"list", "list/#3/row", "root/list/#0", "root/listing", "root/alist"}, {"root/alist"}},
      {"list/#3", {"root/list/#3/row", "root/list/#30", "root/list/#2/row"}, {"root/list/#2/row"}},
      {"", {"a", "b/c", ""}, {}},
      {"zzz", {"a", "b/c"}, {"a", "b/c"}},
  };
  for (const auto& c : cases) EXPECT_EQ(keys_after(c.keys, c.path), c.kept) << c.path;
}

TEST(MemoTable, RecordsFollowRemainingEntries) {
  MemoTable table;
  table.entries["root/a"] = {std::make_shared<MemoId>(MemoId{1}), nullptr};
  table.entries["root/b"] = {std::make_shared<MemoId>(MemoId{2}), nullptr};
  table.records = {{1, {}}, {2, {}}, {99, {}}};  // 99: no entry holds it

  // This path names no entry, so the size check skips the sweep and even the unheld record 99
  // stays.
  table.invalidate_paths(std::vector<std::string>{"nothing"});
  EXPECT_EQ(table.records.size(), 3u);  // nothing removed: records untouched

  // Matches the tail of "root/b". That removal sets off the sweep, which drops record 2 with its
  // entry and clears out 99 as well.
  table.invalidate_paths(std::vector<std::string>{"b"});
  EXPECT_EQ(table.entries.size(), 1u);
  EXPECT_TRUE(table.records.contains(1));
  EXPECT_FALSE(table.records.contains(2));
  EXPECT_FALSE(table.records.contains(99));
}

}  // namespace
}  // namespace kelp::memo
