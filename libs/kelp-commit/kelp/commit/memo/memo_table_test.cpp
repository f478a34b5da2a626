// Which memo entries a rebuild request removes, and the records kept after it.
#include "kelp/commit/memo/memo_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace kelp::commit::memo {
namespace {

// Entries get no source here, since invalidation looks at the key alone; the ordered set hides the
// hash map's order.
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
  // Every tail after a slash is tried, so root/listing goes with list through its tail listing,
  // while neither root/alist nor alist starts with list. By the same rule list/#3 takes list/#30.
  // The empty path is a prefix of every key and clears the table, the empty key included.
  const std::vector<Case> cases = {
      {"list", {"list", "list/#3/row", "root/list/#0", "root/listing", "root/alist"}, {"root/alist"}},
      {"list/#3", {"root/list/#3/row", "root/list/#30", "root/list/#2/row"}, {"root/list/#2/row"}},
      {"", {"a", "b/c", ""}, {}},
      {"zzz", {"a", "b/c"}, {"a", "b/c"}},
      // Forgetting an element takes what lies under it and, by the plain prefix
      // test, the paths that merely begin with its key.
      {"a", {"a", "a/b", "x/a/b", "ab", "x/ab", "b/xa"}, {"b/xa"}},
      {"row", {"row", "row/label", "list/row7", "list/rows/a", "list/arrow"}, {"list/arrow"}},
  };
  for (const auto& c : cases) EXPECT_EQ(keys_after(c.keys, c.path), c.kept) << c.path;
}

TEST(MemoTable, RecordsFollowRemainingEntries) {
  MemoTable table;
  table.entries.emplace("root/a", MemoEntry{.source = {.shared = std::make_shared<MemoId>(MemoId{1})}});
  table.entries.emplace("root/b", MemoEntry{.source = {.shared = std::make_shared<MemoId>(MemoId{2})}});
  table.records = {{1, {}}, {2, {}}, {99, {}}};  // 99: no entry holds it

  // The trim depends on the entry count having changed, so record 99 outlives this call although
  // no entry holds it.
  table.invalidate_paths(std::vector<std::string>{"nothing"});
  EXPECT_EQ(table.records.size(), 3u);  // nothing removed: records untouched

  // The path names root/b by its tail. That single removal trims the whole record map, so 99 goes
  // along with 2.
  table.invalidate_paths(std::vector<std::string>{"b"});
  EXPECT_EQ(table.entries.size(), 1u);
  EXPECT_TRUE(table.records.contains(1));
  EXPECT_FALSE(table.records.contains(2));
  EXPECT_FALSE(table.records.contains(99));
}

// A recorded memo joins the table unless an entry of its key and source
// stands; that entry keeps its value.
TEST(MemoTable, MergeKeepsOneEntryPerKeyAndSource) {
  const auto shared_a = std::make_shared<MemoId>(MemoId{1});
  const auto shared_b = std::make_shared<MemoId>(MemoId{1});  // equal contents, another record
  struct Case {
    const char* what;
    MemoSource second;
    std::size_t entries;
  };
  // The first memo has no source in each case, so only a second one without a source meets its
  // equal; the shared record is new to the key and adds an entry.
  const std::vector<Case> cases = {
      {"no source twice", {}, 1},
      {"an identity beside no source", {.id = U128{5}}, 2},
      {"the same shared record", {.shared = shared_a}, 2},
  };
  for (const Case& c : cases) {
    MemoTable table;
    table.merge_recorded({.key_path = "root/a", .source = {}, .value = 10});
    table.merge_recorded({.key_path = "root/a", .source = c.second, .value = 20});
    EXPECT_EQ(table.entries.size(), c.entries) << c.what;
  }
  MemoTable table;
  table.merge_recorded({.key_path = "k", .source = {.shared = shared_a}, .value = 1});
  table.merge_recorded({.key_path = "k", .source = {.shared = shared_a}, .value = 2});
  table.merge_recorded({.key_path = "k", .source = {.shared = shared_b}, .value = 3});
  // The two identities share their low 64 bits and differ only above them (7 against 8), so a
  // comparison cut to 64 bits would wrongly drop value 6.
  table.merge_recorded({.key_path = "k", .source = {.id = (U128{7} << 64) | 1}, .value = 4});
  table.merge_recorded({.key_path = "k", .source = {.id = (U128{7} << 64) | 1}, .value = 5});
  table.merge_recorded({.key_path = "k", .source = {.id = (U128{8} << 64) | 1}, .value = 6});
  std::multiset<std::uint64_t> values;
  for (const auto& [k, e] : table.entries) values.insert(e.value);
  // Values 2 and 5 met a standing entry and were dropped. 3 stays because shared_b lies at another
  // address than shared_a, though both hold id 1.
  EXPECT_EQ(values, (std::multiset<std::uint64_t>{1, 3, 4, 6}));
}

TEST(MemoTable, PlacementsFollowRemovalsOrAreDropped) {
  MemoTable t;
  t.position_limit = 10;
  t.placements[1] = commit::PlacementEntry{.first = 4, .count = 2};
  t.placements[2] = commit::PlacementEntry{.first = 7, .count = 2};
  std::vector<commit::KeepEntry> keep;
  std::uint32_t next = 0;
  // The new index counts the kept nodes before each one: nodes 4 and 5 get 2 and 3, node 7 gets 5,
  // and the removed node 8 carries 6 without using it up.
  for (std::uint32_t i = 0; i < 12; ++i) {
    const bool kept = i != 1 && i != 2 && i != 8;  // two before entry 1, one inside entry 2
    keep.push_back({kept ? 1u : 0u, next});
    if (kept) ++next;
  }
  t.remap_after_removal(keep);
  // Three of the first ten nodes went (1, 2 and 8), which leaves 7; nodes 10 and 11 lie past the
  // limit and don't count.
  EXPECT_EQ(t.position_limit, 7u);
  ASSERT_TRUE(t.placements.contains(1));
  EXPECT_EQ(t.placements.at(1).first, 2u);
  // Entry 2 covered nodes 7 and 8, and losing its last node is enough to drop it.
  EXPECT_FALSE(t.placements.contains(2));
}

}  // namespace
}  // namespace kelp::commit::memo
