/*
 * Runs the correction and the keep decision on a small tree of one viewport and one row. Drawn
 * builds that tree with its scroll state, and each test varies the row's drawn place, the zoom,
 * the pin or the request. The first test covers the offset arithmetic and the skipped requests,
 * the second the pin after a move, and the third which requests survive a paint.
 */
#include "kelp/paint/pass/correct_requests.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kelp/commit/testing/flat_nodes.h"
#include "kelp/el/visual.h"

namespace kelp::paint::pass {
namespace {

// A viewport "vp" with 300 points of room holding an element "vp/row", drawn
// `row_below` points below the viewport's top.
struct Drawn {
  commit::FlatList nodes;
  std::vector<build::DrawnRect> drawn;
  std::vector<build::PaintState> states;
  // Runs parallel to nodes, like drawn and states, with 1 marking a node that is leaving.
  std::vector<std::uint8_t> exiting;
  commit::ScrollStates scrolls;

  Drawn(float row_below, float zoom, bool row_leaves) {
    nodes.push_back(commit::testing::flat_node(std::nullopt, "vp", "vp", {0, 0, 100, 100}, 1));
    commit::visual_mut(nodes[0]).scroll_kind = el::ScrollKind::Plain;
    nodes.push_back(commit::testing::flat_node(0, "vp/row", "row", {0, 0, 100, 20}, 2));
    // Both rectangles start from y = 10, so a correction that forgot to subtract the viewport's
    // own top would be off by 10.
    drawn = {{.x = 0, .y = 10, .w = 100, .h = 100}, {.x = 0, .y = 10 + row_below, .w = 100, .h = 20}};
    states.resize(2);
    states[0].zoom = zoom;
    exiting = {0, static_cast<std::uint8_t>(row_leaves ? 1 : 0)};
    // The key is the id given to the viewport node above. Starting at 40 of 300 leaves room to
    // move both ways.
    scrolls[1].y = {.offset = 40, .max = 300};
  }
  // The result holds spans into this object, so it must not outlive it or be used after the
  // vectors change.
  DrawnTree tree() const { return {.nodes = nodes, .drawn = drawn, .states = states, .exiting = exiting}; }
};

struct CorrectCase {
  const char* name;
  float row_below;
  float relative_top = 0;
  const char* container = "vp";
  float zoom = 1;
  bool row_leaves = false;
  // It has no default, so each case names its own; 40 means that nothing moved.
  double offset;  // the viewport's offset after the correction
};

TEST(CorrectRequests, MovesTheViewportByHowFarTheElementIsDrawnFromItsPlace) {
  // The start is 40. A row 60 below moves it to 100, a wanted top of 20 leaves a change of 40, and
  // zoom 2 halves 60 to 30. The two far cases would reach 440 and -60 and are clamped to 300 and
  // 0. The last four are skipped requests and stay at 40.
  const CorrectCase cases[] = {
      {.name = "down", .row_below = 60, .offset = 100},
      {.name = "kept 20 below the top", .row_below = 60, .relative_top = 20, .offset = 80},
      {.name = "up", .row_below = -30, .offset = 10},
      {.name = "zoomed", .row_below = 60, .zoom = 2, .offset = 70},
      {.name = "past the room", .row_below = 400, .offset = 300},
      {.name = "before the start", .row_below = -100, .offset = 0},
      {.name = "under 1/64", .row_below = 0.01f, .offset = 40},
      {.name = "other viewport", .row_below = 60, .container = "other", .offset = 40},
      {.name = "no zoom", .row_below = 60, .zoom = 1e-5f, .offset = 40},
      {.name = "leaving element", .row_below = 60, .row_leaves = true, .offset = 40},
  };
  for (const CorrectCase& c : cases) {
    SCOPED_TRACE(c.name);
    Drawn d(c.row_below, c.zoom, c.row_leaves);
    // A velocity is planted so that the check below can see whether the move cleared it.
    d.scrolls[1].y.velocity = 5.0f;
    std::vector<ScrollRequest> pending{{.target = "vp/row", .container = c.container, .relative_top = c.relative_top}};
    const bool moved = correct_requests(d.tree(), pending, d.scrolls);
    EXPECT_DOUBLE_EQ(d.scrolls[1].y.offset, c.offset);
    // Each case that moves ends away from 40, so the offset also tells the expected return value.
    EXPECT_EQ(moved, c.offset != 40);
    // A moved viewport stops its own motion.
    EXPECT_EQ(d.scrolls[1].y.velocity.has_value(), !moved);
    // A viewport that is not pinned to its end keeps every request.
    EXPECT_TRUE(keep_request(d.tree(), d.scrolls, pending[0]));
  }
}

// A viewport that sticks to its end, pinned or not, at 40 of 300.
TEST(CorrectRequests, TheCorrectionPinsAStickingViewportOnlyWhenItLandsAtTheEndGoingDown) {
  struct PinCase {
    const char* name;
    float row_below;
    bool pinned_before;
    double offset;
    bool pinned;
  };
  // The first two cases reach 40 + 270, clamped to 300, and 40 + 259.6 = 299.6, both within half a
  // point of the end. The last starts pinned to show that moving up clears the flag.
  const PinCase cases[] = {
      {"down to the end pins", 270, false, 300, true},
      {"down to within half a point pins", 259.6f, false, 299.6, true},
      {"down short of the end", 100, false, 140, false},
      {"up lets go of the end", -30, true, 10, false},
  };
  for (const PinCase& c : cases) {
    SCOPED_TRACE(c.name);
    Drawn d(c.row_below, 1, false);
    commit::visual_mut(d.nodes[0]).scroll_kind = el::ScrollKind::StickToEnd;
    d.scrolls[1].pinned = c.pinned_before;
    const std::vector<ScrollRequest> pending{{.target = "vp/row", .container = "vp"}};
    EXPECT_TRUE(correct_requests(d.tree(), pending, d.scrolls));
    // The row's place is computed in floats, so 299.6 is not met exactly.
    EXPECT_NEAR(d.scrolls[1].y.offset, c.offset, 1e-4);
    EXPECT_EQ(d.scrolls[1].pinned, c.pinned);
  }
}

TEST(CorrectRequests, WhatAPaintKeepsPending) {
  struct KeepCase {
    const char* name;
    const char* target;
    bool pinned;
    float relative_top;  // the row is drawn 60 below the viewport's top
    bool kept;
  };
  // The row is 60 below the top, so wanted tops of 60, 59.5 and 59 leave it 0, 0.5 and 1 too low.
  // Exactly half a point is still kept. The viewport has no parent and so no container above it,
  // which drops its request even though nothing is pinned.
  const KeepCase cases[] = {
      {"a target not built waits for its row", "vp/later", true, 0, true},
      {"a target without parent", "vp", false, 0, false},
      {"not pinned", "vp/row", false, 0, true},
      {"pinned, drawn at its place", "vp/row", true, 60, true},
      {"pinned, drawn half a point below", "vp/row", true, 59.5f, true},
      {"pinned, drawn further down: the end takes over", "vp/row", true, 59, false},
  };
  for (const KeepCase& c : cases) {
    SCOPED_TRACE(c.name);
    Drawn d(60, 1, false);
    d.scrolls[1].pinned = c.pinned;
    const ScrollRequest q{.target = c.target, .container = "vp", .relative_top = c.relative_top};
    EXPECT_EQ(keep_request(d.tree(), d.scrolls, q), c.kept);
  }
}

}  // namespace
}  // namespace kelp::paint::pass
