/*
 * Checks the growth tables on one small tree: a list with three rows, each holding two children
 * and one grandchild. A test sets tracks and list inputs on the fixture, then run() points a world
 * at the fixture's maps and returns new tables. Since the maps are shared and not copied, changes
 * that a build makes to row_keys can be seen on the fixture afterwards.
 */
#include "kelp/paint/build/growth_rows.h"

#include <gtest/gtest.h>

#include "kelp/commit/flat_node.h"
#include "kelp/el/visual.h"

namespace kelp::paint::build {
namespace {

using commit::FlatNode;

// A list (index 0) with rows 1..3 and a child of each row.
struct Lists {
  commit::FlatList nodes;
  commit::IdIndex index;
  std::unordered_map<commit::NodeId, GrowthTrack> tracks;
  std::vector<GrowthList> lists;
  std::unordered_map<commit::NodeId, std::string> row_keys;
  std::unordered_map<std::string, commit::NodeId> keys;

  Lists() {
    add(100, std::nullopt, 200);
    // The growth spec is what makes node 0 a growing list; without it the build skips the list and
    // its rows.
    commit::visual_mut(nodes[0]).growth = el::GrowthSpec{.reveal_limit = 12, .reveal_on_change = 1};
    for (commit::NodeId r = 1; r <= 3; ++r) {
      // Taken before the add, so it is the index this row is about to get. The adds run depth
      // first, an order the push scan depends on.
      const auto row = static_cast<std::uint32_t>(nodes.size());
      add(r, 0, 30);
      add(r * 10, row, 10);
      add(r * 10 + 1, row, 10);
      // The parent is the node added just before, so this one is a grandchild of the row.
      add(r * 100 + 1, static_cast<std::uint32_t>(nodes.size() - 1), 5);
    }
    lists.push_back({.node = 100, .rows = {1, 2, 3}, .gap = 4});
  }
  void add(commit::NodeId id, std::optional<std::uint32_t> parent, float h) {
    FlatNode n;
    n.id = id;
    n.parent = parent;
    n.key_path = "k" + std::to_string(id);
    n.rect = {0, 0, 100, h};
    index[id] = static_cast<std::uint32_t>(nodes.size());
    nodes.push_back(std::move(n));
  }
  GrowthTables run() {
    // No stack offsets are given, so the base is 0 in all these tests.
    GrowthWorld w{.lists = lists, .tracks = &tracks, .index_of = &index, .row_keys = &row_keys, .key_index = &keys};
    GrowthTables t;
    build_growth_tables(nodes, w, t);
    return t;
  }
};

TEST(GrowthRows, RowsFollowTheAnimatedHeightsAbove) {
  Lists l;
  l.tracks[1] = {.value = 10, .target = 10};
  l.tracks[2] = {.value = 20, .target = 20};
  l.tracks[3] = {.value = 30, .target = 30};
  // These are the laid-out tops. The animated tops are 0, then 10 + 4 = 14, then 14 + 20 + 4 = 38,
  // and an offset is the difference between the two.
  l.lists[0].row_starts = {{2, 40}, {3, 80}};
  l.lists[0].trailing = 6;
  const GrowthTables t = l.run();
  const std::size_t r1 = l.index[1], r2 = l.index[2], r3 = l.index[3];
  EXPECT_EQ(t.offset[r1], 0);
  EXPECT_EQ(t.offset[r2], 14 - 40);
  EXPECT_EQ(t.offset[r3], 38 - 80);
  EXPECT_EQ(t.height[r2], 20);
  // Heights 10 + 20 + 30 and two gaps of 4 give 68; the trailing 6 comes on top.
  EXPECT_EQ(t.height[0], 68 + 6);
  // Settled rows get no reveal.
  EXPECT_EQ(t.reveal[r1], -1);
  EXPECT_TRUE(t.pushes.empty());
}

TEST(GrowthRows, RowWithoutATrackIsSkippedWithoutAGap) {
  Lists l;
  l.tracks[1] = {.value = 10, .target = 10};
  l.tracks[3] = {.value = 30, .target = 30};
  const GrowthTables t = l.run();
  // Row 1's height of 10 and a single gap of 4. The list then ends at 14 + 30 = 44.
  EXPECT_EQ(t.offset[l.index[3]], 14);
  EXPECT_EQ(t.height[l.index[2]], -1);
  EXPECT_EQ(t.height[0], 44);
}

TEST(GrowthRows, RevealWhileOpening) {
  // A reveal of 0 differs from -1: the row is revealing, but with no extent yet. The cases run
  // through opening, opening with a floor, settled, closing with reserved set, and closing without
  // it.
  struct Case {
    GrowthTrack track;
    float reveal;
  } cases[] = {
      {{.value = 10, .target = 30}, 0},
      {{.value = 10, .target = 30, .reveal_floor = 3}, 3},
      {{.value = 30, .target = 30}, -1},
      {{.reserved = 1, .value = 30, .target = 10}, 0},
      {{.value = 30, .target = 10}, -1},
  };
  for (const Case& c : cases) {
    Lists l;
    l.tracks[1] = c.track;
    EXPECT_EQ(l.run().reveal[l.index[1]], c.reveal);
  }
}

// Row 1 is laid out 30 points tall; the list reveals at most 12 points.
TEST(GrowthRows, RevealOfMeasuredOverflowingAndHeldRows) {
  const el::GrowthSpec on_change{.reveal_limit = 12, .reveal_on_change = 1};
  const el::GrowthSpec fit_only{.reveal_limit = 12, .reveal_on_change = 1, .fit_only = 1};
  const el::GrowthSpec never{.reveal_limit = 12};
  // With 30 points laid out, a measured row at target 20 is 10 past it, and one at target 10 is 20
  // past it, cut to the limit of 12. An overflowing row shown at 20 gets the full limit, whatever
  // the difference.
  struct Case {
    const char* what;
    el::GrowthSpec spec;
    GrowthTrack track;
    bool overflow;
    float reveal;
  } cases[] = {
      {"measured 10 past its target", on_change, {.value = 20, .target = 20, .fit_to_layout = true}, false, 10},
      {"measured past the limit", on_change, {.value = 10, .target = 10, .fit_to_layout = true}, false, 12},
      {"overflowing its shown extent", on_change, {.value = 20, .target = 20}, true, 12},
      {"overflow set, but it fits", on_change, {.value = 30, .target = 30}, true, -1},
      {"fit-only list: a measured row does not", fit_only,
       {.value = 20, .target = 20, .fit_to_layout = true}, false, -1},
      {"fit-only list: a held row does not", fit_only, {.value = 10, .target = 30, .hold = true}, false,
       -1},
      {"fit-only list: an opening row does", fit_only, {.value = 10, .target = 30}, false, 0},
      {"no reveal on change", never, {.value = 10, .target = 30}, false, -1},
  };
  for (const Case& c : cases) {
    Lists l;
    commit::visual_mut(l.nodes[0]).growth = c.spec;
    l.tracks[1] = c.track;
    if (c.overflow) l.lists[0].overflow.insert(1);
    EXPECT_EQ(l.run().reveal[l.index[1]], c.reveal) << c.what;
  }
}

TEST(GrowthRows, PushingRowMovesItsDirectChildrenButNotTheKeptElement) {
  Lists l;
  // The push is 0.5 × 10 + 2 = 7 points.
  l.tracks[1] = {.push = true, .push_offset = 2, .push_slope = 0.5f, .value = 10, .target = 10};
  l.row_keys[1] = "kept";
  // The key leads to node 11, row 1's second child, which is moved by -7 and then by +7.
  l.keys["kept"] = 11;
  // Row 2 has no track and so cannot push; its entry is erased by the build.
  l.row_keys[2] = "gone";
  const GrowthTables t = l.run();
  ASSERT_EQ(t.pushes.size(), 1u);
  EXPECT_EQ(t.pushes[0].second, 7);
  EXPECT_EQ(t.offset[l.index[10]], -7);
  EXPECT_EQ(t.offset[l.index[11]], 0);   // named by the row key: keeps its place
  EXPECT_EQ(t.offset[l.index[101]], 0);  // deeper: moves with its parent
  EXPECT_EQ(t.offset[l.index[20]], 0);   // another row's child
  EXPECT_TRUE(l.row_keys.contains(1));
  EXPECT_FALSE(l.row_keys.contains(2));
}

TEST(GrowthRows, NoGrowingListLeavesDefaults) {
  Lists l;
  l.lists.clear();
  const GrowthTables t = l.run();
  // The tables are still sized to the node list, here 1 + 3 × 4 = 13 entries.
  EXPECT_EQ(t.offset, std::vector<float>(l.nodes.size(), 0));
  EXPECT_EQ(t.height, std::vector<float>(l.nodes.size(), -1));
  EXPECT_EQ(t.reveal, std::vector<float>(l.nodes.size(), -1));
}

}  // namespace
}  // namespace kelp::paint::build
