// Window arithmetic of a virtual list: offsets, row searches, the window rule,
// spacers, re-window hysteresis and surplus.
#include "kelp/runtime/virtual/list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace kelp::runtime::virtual_list {
namespace {

// Keys r0, r1 and so on, so in a freshly filled list the number in a key is its row index.
std::vector<std::string> keys(std::size_t n) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < n; ++i) out.push_back("r" + std::to_string(i));
  return out;
}

// The defaults give 1000 points of content in a viewport of 100, so the largest scroll offset is
// 900. The cases below lean on these numbers.
struct Shape {
  std::size_t rows = 100;
  float extent = 10.0f;
  float gap = 0.0f;
  float viewport = 100.0f;
  float padding_start = 0.0f;
  float padding_end = 0.0f;
};

// No row is measured here, so the rows take the estimate as their extent until a test records one.
VirtualList make_list(const Shape& s) {
  VirtualList list;
  list.set_estimated_row_extent(s.extent);
  list.set_row_keys(keys(s.rows), 1, false, 0.0f);
  list.gap = s.gap;
  // The gap is assigned as a plain field, which marks nothing stale, so a change to it has to be
  // paired with this flag or reads could return offsets computed with the old gap.
  list.offsets_dirty = true;
  list.viewport_extent = s.viewport;
  list.padding_start = s.padding_start;
  list.padding_end = s.padding_end;
  return list;
}

// Covers `from` up to, not including, `to`, the same half-open form as RowRange.
KeySet key_set(std::size_t from, std::size_t to) {
  KeySet out;
  for (std::size_t i = from; i < to; ++i) out.insert("r" + std::to_string(i));
  return out;
}

// The table has one entry more than there are rows. Its last entry, 6 * 12 = 72, still counts a
// gap after row 5, while row_top(6) takes that gap off and gives 70.
TEST(VirtualListOffsets, PrefixSumsOfExtentsAndGaps) {
  const VirtualList list = make_list({.rows = 6, .extent = 10.0f, .gap = 2.0f, .viewport = 30.0f});
  {
    const auto o = list.offsets();
    ASSERT_EQ(o.size(), 7u);
    for (std::size_t i = 0; i < o.size(); ++i) EXPECT_EQ(o[i], 12.0f * static_cast<float>(i)) << i;
  }
  EXPECT_EQ(list.row_top(6), 12.0f * 6 - 2.0f);  // no gap after the last row
  EXPECT_EQ(list.row_bottom(0), 0.0f);
  // The argument counts rows, as the exclusive end of a range does: rows 0 to 2 end at 3 * 12 - 2
  // = 34, and zero rows end at 0.
  EXPECT_EQ(list.row_bottom(3), 34.0f);
  // Row 2 spans 24 to 34 and crosses the bottom edge at 30. Row 3 starts at 36.
  EXPECT_EQ(list.visible_rows(false, 0.0f), (RowRange{0, 3}));
}

// Without rows the offset table still holds its leading 0, and a positive scroll offset must not
// produce a row index.
TEST(VirtualListOffsets, EmptyList) {
  VirtualList list = make_list({.rows = 0});
  {
    const auto o = list.offsets();
    ASSERT_EQ(o.size(), 1u);
    EXPECT_EQ(o[0], 0.0f);
  }
  EXPECT_EQ(list.visible_rows(false, 50.0f), (RowRange{}));
  EXPECT_EQ(list.overscan_rows(50.0f), (RowRange{}));
  EXPECT_FALSE(list.needs_rewindow(false, 50.0f));
  EXPECT_FALSE(list.needs_rewindow(true, 50.0f));
  const KeySet none;
  // A null set and an empty set select different window rules, so both have to cope with zero
  // rows.
  for (const KeySet* free_keys : {static_cast<const KeySet*>(nullptr), &none}) {
    list.window(false, free_keys, 50.0f);
    EXPECT_EQ(list.start, 0u);
    EXPECT_EQ(list.end, 0u);
    EXPECT_EQ(list.top_spacer, 0.0f);
    EXPECT_EQ(list.bottom_spacer, 0.0f);
  }
  EXPECT_EQ(list.row_at_offset(0.0f), std::nullopt);
}

// Reading the offsets clears the stale flag and a real change of an extent sets it. The order of
// the calls matters, since a check for false proves something only after a read has cleared the
// flag.
TEST(VirtualListOffsets, RebuiltOnlyWhenStale) {
  VirtualList list = make_list({.rows = 3, .extent = 10.0f});
  (void)list.offsets();
  EXPECT_FALSE(list.offsets_dirty);
  list.set_estimated_row_extent(10.0f);
  EXPECT_FALSE(list.offsets_dirty) << "the same estimate rebuilds nothing";
  list.record_row_extent("r1", 25.0f);
  EXPECT_TRUE(list.offsets_dirty);
  // This read also rebuilds the table (10 + 25 = 35) and clears the flag, which the repeated
  // measurement below must then leave clear.
  EXPECT_EQ(list.row_top(2), 35.0f);
  list.record_row_extent("r1", 25.0f);
  EXPECT_FALSE(list.offsets_dirty) << "the same measured extent again";
  list.record_row_extent("missing", 99.0f);
  EXPECT_FALSE(list.offsets_dirty);
  list.set_estimated_row_extent(40.0f);
  EXPECT_TRUE(list.offsets_dirty);
  EXPECT_EQ(list.row_extents, (std::vector<float>{40.0f, 25.0f, 40.0f})) << "only unmeasured rows change";
  EXPECT_EQ(list.row_extent_for_key("r1"), 25.0f);
  EXPECT_EQ(list.row_extent_for_key("r0"), 40.0f);
  EXPECT_EQ(list.row_extent_for_key("missing"), 40.0f);
  // NaN compares unequal to itself, so an equality test against the stored estimate can't detect a
  // repeat.
  list.set_estimated_row_extent(NAN);
  EXPECT_TRUE(std::isnan(list.row_extents[0]));
  // Cleared by hand so that only the second NaN call can have set it again.
  list.offsets_dirty = false;
  list.set_estimated_row_extent(NAN);
  EXPECT_TRUE(list.offsets_dirty) << "a NaN estimate never equals the stored one";
}

// Recording an extent only marks the table stale, which is allowed while `held` exists. The
// following offsets() has to rebuild, finds the reader still counted and stops the program.
TEST(VirtualListOffsetsDeathTest, RebuildWhileReadStops) {
  VirtualList list = make_list({.rows = 3});
  EXPECT_DEATH(
      {
        const auto held = list.offsets();
        list.record_row_extent("r0", 30.0f);
        (void)list.offsets();
      },
      "already borrowed");
}

// A row counts as visible only if it overlaps the viewport by more than an edge. The offset is
// clamped to 0..170 first, so a viewport of 30 points never runs off the 200 points of content.
TEST(VirtualListRows, VisibleRowEdges) {
  const VirtualList list = make_list({.rows = 20, .extent = 10.0f, .viewport = 30.0f});
  struct Case {
    bool at_end;
    float y;
    RowRange expected;
  };
  const Case cases[] = {
      {false, 0.0f, {0, 3}},     {false, 10.0f, {1, 4}},  // at row 0's bottom edge: row 0 is gone
      {false, 15.0f, {1, 5}},                             // rows 1 to 4 intersect 15..45
      {false, 20.0f, {2, 5}},                             // row 5's top edge equals y + viewport: not visible
      {false, -40.0f, {0, 3}},                            // clamped at 0
      {false, 500.0f, {17, 20}},                          // clamped to the largest offset, 170
      {true, 0.0f, {17, 20}},                             // at the end whatever the offset
  };
  for (const Case& c : cases) {
    EXPECT_EQ(list.visible_rows(c.at_end, c.y), c.expected) << c.at_end << " " << c.y;
  }
  EXPECT_EQ(list.max_offset(), 170.0f);
  // Overscan reaches two viewports beyond each edge and is not clamped.
  EXPECT_EQ(list.overscan_rows(100.0f), (RowRange{4, 19}));
  // Far outside the content the range is empty and sits at the nearer end: 500 reaches from 440 to
  // 590, below the last row, and -500 reaches from -560 to -410, above the first.
  EXPECT_EQ(list.overscan_rows(500.0f), (RowRange{20, 20}));
  EXPECT_EQ(list.overscan_rows(-500.0f), (RowRange{0, 0}));
}

// Row tops are shifted by the start padding, and both paddings count towards the scrollable
// extent: 8 + 118 + 4 - 30 = 100.
TEST(VirtualListRows, PaddingMovesEveryEdge) {
  VirtualList list = make_list(
      {.rows = 10, .extent = 10.0f, .gap = 2.0f, .viewport = 30.0f, .padding_start = 8.0f, .padding_end = 4.0f});
  EXPECT_EQ(list.max_offset(), 8.0f + 118.0f + 4.0f - 30.0f);
  EXPECT_EQ(list.visible_rows(false, 18.0f), (RowRange{1, 4}));  // row 0 ends at 8 + 10
  // Offset 18 falls in the gap between row 0, ending at 18, and row 1, starting at 20, and the
  // search picks the row after the gap.
  const auto anchor = list.row_at_offset(18.0f);
  ASSERT_TRUE(anchor);
  EXPECT_EQ(*anchor, (RowAnchor{"r1", 8.0f + 12.0f}));
  // The last row ends at 8 + 118 = 126, so 130 lies in the end padding, where there is no row.
  EXPECT_EQ(list.row_at_offset(130.0f), std::nullopt);
}

TEST(VirtualListWindow, WindowRule) {
  struct Case {
    const char* name;
    bool at_end;
    // Absent becomes a null pointer below, which selects the plain overscan range. An empty set
    // means that no row is free, so the budget applies.
    std::optional<KeySet> free_keys;
    float y;
    RowRange expected;
  };
  // At 500 the visible rows are 50 to 59 and overscan spans 300 to 800. With rows 40 to 44 built,
  // the upward walk spends its budget of five on rows 49 to 45, then takes 44 to 40 free and stops
  // at 39. Offset 5000 clamps to 900, so the walk starts at row 90 and reaches 85. Offset -150
  // stays as it is and overscan ends at 150, which is row 15.
  const Case cases[] = {
      {"no free set: the overscan range", false, std::nullopt, 500.0f, {30, 80}},
      {"empty free set: five rows of budget each side", false, KeySet{}, 500.0f, {45, 65}},
      {"built rows join at no cost", false, key_set(40, 45), 500.0f, {40, 65}},
      {"built rows beyond overscan stay out", false, key_set(0, 100), 500.0f, {30, 80}},
      {"built rows after a gap in the walk", false, key_set(44, 45), 500.0f, {44, 65}},
      {"offset past the content clamps", false, KeySet{}, 5000.0f, {85, 100}},
      {"no lower clamp", false, std::nullopt, -150.0f, {0, 15}},
      {"at the end: last overscan row, 32 rows before it", true, std::nullopt, 0.0f, {68, 100}},
      {"at the end ignores the free set", true, KeySet{}, 0.0f, {68, 100}},
  };
  for (const Case& c : cases) {
    VirtualList list = make_list({});
    list.window(c.at_end, c.free_keys ? &*c.free_keys : nullptr, c.y);
    EXPECT_EQ((RowRange{list.start, list.end}), c.expected) << c.name;
    // Ten-point rows without gaps make a spacer ten times the number of rows it stands for.
    EXPECT_EQ(list.top_spacer, 10.0f * static_cast<float>(c.expected.first)) << c.name;
    EXPECT_EQ(list.bottom_spacer, 10.0f * static_cast<float>(100 - c.expected.last)) << c.name;
    // A list held at its end follows the end and keeps no anchor row.
    EXPECT_EQ(list.anchor.has_value(), !c.at_end) << c.name;
  }
}

// Going 32 rows back from row 20 would pass below zero, so the start stops at 0.
TEST(VirtualListWindow, AtEndWithFewRowsStartsAtZero) {
  VirtualList list = make_list({.rows = 20});
  list.window(true, nullptr, 0.0f);
  EXPECT_EQ((RowRange{list.start, list.end}), (RowRange{0, 20}));
  EXPECT_EQ(list.bottom_spacer, 0.0f);
}

TEST(VirtualListWindow, AnchorIsTheFirstMeasuredVisibleRow) {
  VirtualList list = make_list({});
  list.window(false, nullptr, 505.0f);
  EXPECT_EQ(list.anchor, (RowAnchor{"r50", 500.0f})) << "nothing measured: the row at the offset";
  // The measured extent equals the estimate, so no offset moves. Only being measured makes r52 win
  // over r50 and r51.
  list.record_row_extent("r52", 10.0f);
  list.window(false, nullptr, 505.0f);
  EXPECT_EQ(list.anchor, (RowAnchor{"r52", 520.0f}));
}

TEST(VirtualListWindowDeathTest, VisibleRowWithoutEntryStops) {
  VirtualList list = make_list({});
  // Breaks the rule that a key in the list has an entry in the map. Row 50 is the first visible
  // row at 500, so the anchor search looks it up.
  list.rows.erase("r50");
  EXPECT_DEATH(list.capture_anchor(500.0f), "no entry found for key");
}

TEST(VirtualListWindow, PinnedRowsNearTheWindow) {
  // The window without a free set at 500 is rows 30 to 79; pins within two
  // viewports (200 points) of it stretch it.
  struct Case {
    std::vector<std::string> pins;
    RowRange expected;
  };
  // Distance runs to the far edge of the pinned row: r98 ends at 990, 190 below the window's end
  // at 800, and r11 starts at 110, 190 above its start at 300. Exactly 200 still counts, as for
  // r99. r101 ends at 1020, 220 away, and stays out although the window has by then stretched to
  // 1000.
  const Case cases[] = {
      {{"r98"}, {30, 99}},                  // 1.9 viewports below
      {{"r100"}, {30, 80}},                 // 2.1 viewports below
      {{"r11"}, {11, 80}},                  // 1.9 viewports above
      {{"r9"}, {30, 80}},                   // 2.1 viewports above
      {{"r11", "r98"}, {11, 99}},           // both sides at once
      {{"r60", "gone"}, {30, 80}},          // inside the window; a key without a row is skipped
      {{"r98", "r99", "r101"}, {30, 100}},  // distances from the unstretched window
  };
  for (const Case& c : cases) {
    VirtualList list = make_list({.rows = 200});
    list.pinned_keys = c.pins;
    list.window(false, nullptr, 500.0f);
    EXPECT_EQ((RowRange{list.start, list.end}), c.expected) << c.pins.front();
  }
}

TEST(VirtualListWindow, SetWindowDerivesSpacers) {
  VirtualList list = make_list({.rows = 10, .extent = 10.0f, .gap = 2.0f});
  struct Case {
    std::uint64_t start, end;
    RowRange stored;
    float top, bottom;
  };
  // The content is 10 * 12 - 2 = 118. The top spacer includes the gap before the window's first
  // row, so start 2 gives 24. Rows 2 to 4 end at 58, which leaves 60 below. An empty window at 4
  // splits the content at 48, so its spacers still add up to 118.
  const Case cases[] = {
      {0, 10, {0, 10}, 0.0f, 0.0f},
      {2, 5, {2, 5}, 24.0f, 118.0f - 58.0f},
      {4, 4, {4, 4}, 48.0f, 118.0f - 48.0f},
      {6, 3, {6, 6}, 72.0f, 118.0f - 72.0f},  // an end before the start is raised
      {3, 10, {3, 10}, 36.0f, 0.0f},
  };
  for (const Case& c : cases) {
    list.set_window(c.start, c.end);
    EXPECT_EQ((RowRange{list.start, list.end}), c.stored);
    EXPECT_EQ(list.top_spacer, c.top) << c.start;
    EXPECT_EQ(list.bottom_spacer, c.bottom) << c.start;
  }
}

// The window covers 300 to 800. Without a builder it is kept while at least 50 points remain
// beyond both viewport edges: 350 - 300 at one limit, 800 - 750 at the other. With a builder the
// margin is 175, so it moves sooner.
TEST(VirtualListRewindow, Hysteresis) {
  struct Case {
    bool builder;
    bool at_end;
    float y;
    bool expected;
  };
  const Case cases[] = {
      {false, false, 349.0f, true}, {false, false, 350.0f, false}, {false, false, 650.0f, false},
      {false, false, 651.0f, true}, {true, false, 474.0f, true},   {true, false, 475.0f, false},
      {true, false, 525.0f, false}, {true, false, 526.0f, true},   {false, true, 500.0f, true},
  };
  for (const Case& c : cases) {
    VirtualList list = make_list({});
    list.set_window(30, 80);
    list.built_by_builder = c.builder;
    EXPECT_EQ(list.needs_rewindow(c.at_end, c.y), c.expected) << c.builder << " " << c.y;
  }
  VirtualList whole = make_list({});
  whole.set_window(0, 100);
  EXPECT_FALSE(whole.needs_rewindow(true, 0.0f)) << "window reaches the last row";
  // At offset 0 nothing is left above the viewport, but no row is missing there either, so a short
  // margin at an end of the list asks for nothing.
  EXPECT_FALSE(whole.needs_rewindow(false, 0.0f));
  EXPECT_FALSE(whole.needs_rewindow(false, 900.0f));
}

TEST(VirtualListSurplus, BuiltRowsOutsideTheOverscanRange) {
  struct Case {
    RowRange window;
    bool at_end;
    float y;
    Surplus expected;
  };
  // At 500 overscan spans 300 to 800, so a full window has 300 points too many above and 200
  // below: their sum is the first number, and 300 is the second. At 900 overscan starts at 700 and
  // passes the last row, so both numbers are 700.
  const Case cases[] = {
      {{30, 80}, false, 500.0f, {0.0f, 0.0f}},      {{0, 100}, false, 500.0f, {500.0f, 300.0f}},
      {{0, 100}, false, 5000.0f, {700.0f, 700.0f}},  // clamped to the largest offset, 900
      {{60, 70}, false, 500.0f, {0.0f, 0.0f}},       // short of the range is no surplus
      {{0, 100}, true, 500.0f, {0.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    VirtualList list = make_list({});
    list.set_window(c.window.first, c.window.last);
    EXPECT_EQ(list.surplus_extent(c.at_end, c.y), c.expected) << c.window.first << " " << c.window.last;
  }
}

}  // namespace
}  // namespace kelp::runtime::virtual_list
