/*
 * Settles one scroll request against a small drawn tree and checks the viewport's offset, whether
 * its own motion stopped, and whether the request was released. Every case starts with the
 * viewport scrolled to 40 of 300 and varies where the row is drawn, the margin, the zoom, the
 * viewport named or whether the row is leaving.
 */
#include "kelp/paint/pass/settle_requests.h"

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
  std::vector<std::uint8_t> exiting;
  commit::ScrollStates scrolls;

  // The viewport is drawn at y 10 rather than 0, so a settling that forgot to subtract the
  // container's position would give wrong offsets.
  Drawn(float row_below, float zoom, bool row_leaves) {
    nodes.push_back(commit::testing::flat_node(std::nullopt, "vp", "vp", {0, 0, 100, 100}, 1));
    commit::visual_mut(nodes[0]).scroll_kind = el::ScrollKind::Plain;
    nodes.push_back(commit::testing::flat_node(0, "vp/row", "row", {0, 0, 100, 20}, 2));
    drawn = {{.x = 0, .y = 10, .w = 100, .h = 100}, {.x = 0, .y = 10 + row_below, .w = 100, .h = 20}};
    states.resize(2);
    states[0].zoom = zoom;
    exiting = {0, static_cast<std::uint8_t>(row_leaves ? 1 : 0)};
    // Scroll states are keyed by node id, and 1 is the viewport's id, not its position.
    scrolls[1].y = {.offset = 40, .max = 300};
  }
  DrawnTree tree() const { return {.nodes = nodes, .drawn = drawn, .states = states, .exiting = exiting}; }
};

struct SettleCase {
  const char* name;
  float row_below;
  float margin = 0;
  const char* viewport = "vp";
  float zoom = 1;
  bool row_leaves = false;
  double offset;  // the viewport's offset after settling
  bool settled;   // the request was found and is dropped
};

TEST(SettleRequests, MovesTheViewportByHowFarTheElementIsDrawnFromItsPlace) {
  // From 40, a row 60 below moves the offset to 100; a margin of 20 makes that 80, and a zoom of 2
  // halves the 60 and gives 70. The results 440 and -60 are clamped to 300 and 0. An error of 0.01
  // lies under 1/64 = 0.015625 and moves nothing.
  const SettleCase cases[] = {
      {.name = "down", .row_below = 60, .offset = 100, .settled = true},
      {.name = "margin", .row_below = 60, .margin = 20, .offset = 80, .settled = true},
      {.name = "up", .row_below = -30, .offset = 10, .settled = true},
      {.name = "zoomed", .row_below = 60, .zoom = 2, .offset = 70, .settled = true},
      {.name = "past the room", .row_below = 400, .offset = 300, .settled = true},
      {.name = "before the start", .row_below = -100, .offset = 0, .settled = true},
      {.name = "under 1/64", .row_below = 0.01f, .offset = 40, .settled = true},
      {.name = "other viewport", .row_below = 60, .viewport = "other", .offset = 40, .settled = false},
      {.name = "no zoom", .row_below = 60, .zoom = 1e-5f, .offset = 40, .settled = true},
      {.name = "leaving element", .row_below = 60, .row_leaves = true, .offset = 40, .settled = false},
  };
  for (const SettleCase& c : cases) {
    SCOPED_TRACE(c.name);
    Drawn d(c.row_below, c.zoom, c.row_leaves);
    // Gives the viewport a motion of its own, which a move has to clear and a request without
    // effect has to leave.
    d.scrolls[1].y.velocity = 5.0f;
    std::vector<ScrollRequest> pending{{.target = "vp/row", .viewport = c.viewport, .offset = c.margin}};
    const bool moved = settle_requests(d.tree(), pending, d.scrolls);
    EXPECT_DOUBLE_EQ(d.scrolls[1].y.offset, c.offset);
    EXPECT_EQ(moved, c.offset != 40);
    // A moved viewport stops its own motion.
    EXPECT_EQ(d.scrolls[1].y.velocity.has_value(), !moved);
    release_settled(d.tree(), pending);
    // Release depends on finding the element, not on moving: the "no zoom" case leaves the offset
    // at 40 and still drops its request.
    EXPECT_EQ(pending.empty(), c.settled);
  }
}

}  // namespace
}  // namespace kelp::paint::pass
