// Key updates of a virtual list: carried-over rows, the surviving anchor and
// its shift, change flags, row settling and shrinking below the window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelp/runtime/virtual/list.h"

namespace kelp::runtime::virtual_list {
namespace {

using Keys = std::vector<std::string>;

// Half-open, so keys(2, 20) is the list without its first two rows.
Keys keys(std::size_t from, std::size_t to) {
  Keys out;
  for (std::size_t i = from; i < to; ++i) out.push_back("r" + std::to_string(i));
  return out;
}

// Twenty measured rows of 10 points with a gap of 2, estimate 45, a viewport
// of 30 points; first seen in generation 1.
VirtualList measured_list() {
  VirtualList list;
  // The estimate differs from the measured 10 points, so an extent shows whether a row kept its
  // measurement.
  list.set_estimated_row_extent(45.0f);
  list.gap = 2.0f;
  list.viewport_extent = 30.0f;
  list.set_row_keys(keys(0, 20), 1, false, 0.0f);
  for (const std::string& key : list.row_keys) list.record_row_extent(key, 10.0f);
  // Filling the empty list raised keys_changed. Clearing the flags lets a test see only what its
  // own update sets.
  list.keys_changed = false;
  list.rows_survive = false;
  return list;
}

TEST(VirtualRowKeys, SameKeysChangeNothingButTheOffsets) {
  VirtualList list = measured_list();
  // A non-zero source and a fresh offset table make the two resets checked at the end visible.
  list.row_source = 7;
  (void)list.offsets();
  const auto anchor = list.set_row_keys(keys(0, 20), 5, false, 0.0f);
  EXPECT_FALSE(anchor);
  EXPECT_FALSE(list.keys_changed);
  EXPECT_FALSE(list.rows_survive);
  // Generation 5 is not taken over: kept rows stay at generation 1.
  EXPECT_EQ(list.row_versions, std::vector<std::uint64_t>(20, 1));
  EXPECT_EQ(list.row_extents, std::vector<float>(20, 10.0f));
  EXPECT_TRUE(list.offsets_dirty);
  EXPECT_EQ(list.row_source, 0u);
}

TEST(VirtualRowKeys, InsertAtTopShiftsTheAnchorByTheNewRow) {
  VirtualList list = measured_list();
  Keys next = {"new"};
  for (const std::string& k : keys(0, 20)) next.push_back(k);
  // The viewport's top edge is at row 2's top edge.
  const auto anchor = list.set_row_keys(next, 9, true, 24.0f);
  ASSERT_TRUE(anchor);
  EXPECT_EQ(*anchor, (RowAnchor{"r2", 24.0f}));
  EXPECT_TRUE(list.keys_changed);
  EXPECT_TRUE(list.rows_survive);
  // Only the inserted row takes generation 9. r0 moved to index 1 and brought its version and
  // measured extent along.
  EXPECT_EQ(list.row_versions[0], 9u);
  EXPECT_EQ(list.row_versions[1], 1u);
  EXPECT_EQ(list.row_extents[0], 45.0f);
  EXPECT_EQ(list.row_extents[1], 10.0f);
  EXPECT_EQ(list.rows.at("r2").index, 3u);
  EXPECT_EQ(list.rows.at("r2").measured, 10.0f);
  // The update only returns the anchor, so it has to be stored before the shift can be asked for.
  list.anchor = anchor;
  // The new row is unmeasured and counts with the estimate plus one gap, which moves r2 from 24 to
  // 71.
  EXPECT_EQ(list.anchor_shift(), 45.0f + 2.0f);
}

TEST(VirtualRowKeys, AnchorAmongSurvivorsBelowTheRemovedRows) {
  struct Case {
    const char* name;
    Keys next;
    bool capture;
    std::optional<RowAnchor> anchor;
    bool rows_survive;
  };
  // The viewport covers 0 to 30. r2 starts at 24 and is on screen, r5 starts at 5 * 12 = 60 and is
  // not. With capture, survival therefore means a surviving anchor, while without it a kept key
  // anywhere is enough.
  const Case cases[] = {
      {"survivor still on screen", keys(2, 20), true, RowAnchor{"r2", 24.0f}, true},
      {"survivor below the viewport", keys(5, 20), true, std::nullopt, false},
      {"nothing survives", keys(30, 40), true, std::nullopt, false},
      {"without capture, any kept key", keys(5, 20), false, std::nullopt, true},
      {"without capture, none kept", keys(30, 40), false, std::nullopt, false},
  };
  for (const Case& c : cases) {
    VirtualList list = measured_list();
    EXPECT_EQ(list.set_row_keys(c.next, 2, c.capture, 0.0f), c.anchor) << c.name;
    EXPECT_TRUE(list.keys_changed) << c.name;
    EXPECT_EQ(list.rows_survive, c.rows_survive) << c.name;
  }
}

TEST(VirtualRowKeys, OnlyTheFirstSurvivorIsConsidered) {
  // The viewport covers 36 to 66. r0 to r2 survive as well but lie above its top, so the search
  // never reaches them.
  VirtualList list = measured_list();
  // From the viewport's top at row 3, r3 is gone and r4 survives at 48.
  Keys next = {"r0", "r1", "r2", "r4"};
  EXPECT_EQ(list.set_row_keys(next, 2, true, 36.0f), (RowAnchor{"r4", 48.0f}));
  // r10 survives first but starts at 120, past the bottom edge 66; r11
  // would not be looked at.
  VirtualList other = measured_list();
  EXPECT_EQ(other.set_row_keys(Keys{"r10", "r11"}, 2, true, 36.0f), std::nullopt);
}

TEST(VirtualRowKeys, AnchorShiftWithoutAnchorRow) {
  VirtualList list = measured_list();
  EXPECT_EQ(list.anchor_shift(), 0.0f);
  list.anchor = RowAnchor{"gone", 5.0f};
  EXPECT_EQ(list.anchor_shift(), 0.0f);
  // r3 really starts at 3 * 12 = 36, so the remembered 30 gives a shift of 6.
  list.anchor = RowAnchor{"r3", 30.0f};
  EXPECT_EQ(list.anchor_shift(), 36.0f - 30.0f);
  // Padding is added when the top is computed and is not part of the offset table, so the shift
  // changes without a rebuild.
  list.padding_start = 4.0f;
  EXPECT_EQ(list.anchor_shift(), 40.0f - 30.0f);
}

// The second "a" can't be inserted into the new key map, which stops the program before any old
// table is replaced.
TEST(VirtualRowKeysDeathTest, RepeatedKeyStops) {
  VirtualList list = measured_list();
  EXPECT_DEATH(list.set_row_keys(Keys{"a", "b", "a"}, 2, false, 0.0f), "virtual row keys must be unique");
}

TEST(VirtualRowKeys, RowSettling) {
  struct Case {
    const char* name;
    Keys next;
    std::vector<std::string> built;
    std::vector<std::pair<std::string, bool>> expected;
  };
  // The rows are asked about in generation 3. Old rows still carry 1, so they depend on the change
  // flag and the built keys. "fresh" carries 3 itself and enters even though it is listed as
  // built.
  const Case cases[] = {
      {"unchanged keys: every old row settled", keys(0, 20), {}, {{"r0", true}, {"r19", true}}},
      {"changed keys: built rows settled, others entering",
       keys(1, 20),
       {"r1", "r2"},
       {{"r1", true}, {"r2", true}, {"r3", false}}},
      {"a new key always enters", Keys{"fresh", "r0"}, {"fresh", "r0"}, {{"fresh", false}, {"r0", true}}},
  };
  for (const Case& c : cases) {
    VirtualList list = measured_list();
    list.set_row_keys(c.next, 3, false, 0.0f);
    for (const std::string& k : c.built) list.built_keys.insert(k);
    KeySet entering;
    for (const auto& [key, settled] : c.expected) {
      EXPECT_EQ(list.row_settled(*list.row_index_for_key(key), 3), settled) << c.name << " " << key;
      if (!settled) entering.insert(key);
    }
    // Asking about a row records it, so the set must hold exactly the rows that were reported as
    // not settled.
    EXPECT_EQ(list.entering_keys, entering) << c.name;
  }
}

TEST(VirtualRowKeysDeathTest, SettlingPastTheRowsStops) {
  VirtualList list = measured_list();
  // 20 is the row count, one past the last valid index.
  EXPECT_DEATH(list.row_settled(20, 3), "virtual row index past the row count");
}

TEST(VirtualRowKeys, RefreshAnchorAfterShrinking) {
  VirtualList list = measured_list();
  list.set_window(12, 18);
  list.set_row_keys(keys(0, 8), 2, false, 0.0f);
  list.refresh_anchor(false, 150.0f);
  // Both ends of the old window, 12 and 18, lie past the 8 remaining rows and are pulled back to
  // 8.
  EXPECT_EQ(list.start, 8u);
  EXPECT_EQ(list.end, 8u);
  EXPECT_EQ(list.top_spacer, 94.0f);  // the content extent of 8 rows
  EXPECT_EQ(list.bottom_spacer, 0.0f);
  // Clamped to the largest offset (94 - 30 = 64): the viewport starts in
  // row 5, the first measured visible row.
  EXPECT_EQ(list.anchor, (RowAnchor{"r5", 60.0f}));
  // At the end of the list the anchor is dropped, whatever the offset.
  list.refresh_anchor(true, 0.0f);
  EXPECT_FALSE(list.anchor);
}

}  // namespace
}  // namespace kelp::runtime::virtual_list
