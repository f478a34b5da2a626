/*
 * Checks the two halves of keeping an element in place: what a capture records from the last
 * paint, and how the recorded requests then move a scroll container. `Kept` supplies a small tree
 * with made-up paint tables for `capture` and `spec_of`, so each expected number can be worked out
 * by hand. `RowPort` stands in for the runtime under `process_requests`: its commits shift a row
 * that is not built, and the tests read back the scroll state and the number of commits. Each case
 * starts from a fresh fixture, because both calls change what they are given.
 */
#include "kelp/commit/keep_in_place.h"

#include <gtest/gtest.h>

#include <map>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/testing/flat_nodes.h"
#include "kelp/el/visual.h"

namespace kelp::commit::keep_in_place {
namespace {

using commit::testing::flat_node;

// root > vp (vertical scroller, id 10) > [list (a virtual stack) > row r1 > t,
// head (sticks to the top, stuck) > t2, loose]. The last paint drew vp at 10 with
// scale 2.
struct Kept {
  FlatList nodes;
  std::vector<el::Rect> drawn;
  std::vector<float> scales, shifts;

  // The first argument of `flat_node` is the parent's index in `nodes`, so the push order is part
  // of the fixture. The paint tables below follow the same order, and a node added in the middle
  // would shift the parents, the tables and the indices used in the tests.
  Kept() {
    nodes.push_back(flat_node(std::nullopt, "root", "root", {0, 0, 400, 600}, 1));
    nodes.push_back(flat_node(0, "root/vp", "vp", {0, 0, 400, 300}, 10));
    commit::visual_mut(nodes[1]).scroll_kind = el::ScrollKind::Plain;
    nodes.push_back(flat_node(1, "root/vp/list", "list", {0, 0, 400, 200}, 11));
    nodes.push_back(flat_node(2, "root/vp/list/r1", "r1", {0, 40, 400, 90}, 12));
    nodes.push_back(flat_node(3, "root/vp/list/r1/t", "t", {0, 55, 400, 65}, 13));
    nodes.push_back(flat_node(1, "root/vp/head", "head", {0, 200, 400, 220}, 14));
    commit::visual_mut(nodes[5]).sticky = el::Rc<el::StickySpec>::make(el::StickySpec{.edge = el::StickyEdge::Top});
    nodes.push_back(flat_node(5, "root/vp/head/t2", "t2", {0, 205, 400, 215}, 15));
    nodes.push_back(flat_node(1, "root/vp/loose", "loose", {0, 230, 400, 250}, 16));
    drawn = {{0, 0, 400, 600}, {0, 10, 400, 300}, {0, 10, 400, 200}, {0, 30, 400, 50},
             {0, 45, 400, 10}, {0, 10, 400, 20},  {0, 15, 400, 10},  {0, 120, 400, 20}};
    scales.assign(nodes.size(), 1.0f);
    // Only the container's scale differs from 1, which shows that the sticky offset is divided by
    // the scale of the container and not by that of the header.
    scales[1] = 2.0f;
    shifts.assign(nodes.size(), 0.0f);
    // A shift above zero is what makes `capture` take a node as stuck. The header is the only such
    // node, so targets outside it get no sticky key.
    shifts[5] = 190.0f;
  }
  // The spans point into this object, so it must outlive the returned inputs. With `current` false
  // the tables are still complete, which leaves the flag as the sole reason for `capture` to drop
  // the keys.
  CaptureInputs inputs(bool current = true) const {
    return {.nodes = nodes,
            .drawn = {.current = current, .rects = drawn, .scales = scales, .shifts = shifts, .sticky_tracking = true},
            .is_exiting = [](std::uint32_t) { return false; },
            .is_virtual_stack = [](std::string_view path) { return path == "root/vp/list"; }};
  }
};

// The wanted numbers come from two sets of rectangles. `relative_top` uses the drawn ones,
// unscaled: for `t` it is 45 - 10 = 35, for `t2` 15 - 10 = 5, for `loose` 120 - 10 = 110.
// `offset_in_row` uses the layout ones: `t` starts at 55 in a row that starts at 40, which gives
// 15.
TEST(KeepInPlace, CapturedRequestsHoldWhereTheTargetWasDrawnItsRowAndItsStuckHeader) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    bool painted = true;
    std::vector<ScrollRequest> want;
  };
  const std::vector<Case> cases{
      {"a target in a virtual row keeps its place in the row",
       {"t"},
       true,
       {{.target = "root/vp/list/r1/t",
         .container = "root/vp",
         .row = runtime::scroll_requests::RowPart{.list = "root/vp/list", .row_key = "r1", .offset_in_row = 15},
         .relative_top = 35}}},
      {"a target under a stuck header keeps the header's place, in the viewport's scale",
       {"t2"},
       true,
       {{.target = "root/vp/head/t2", .container = "root/vp", .sticky_key = "root/vp/head", .relative_top = 5}}},
      {"the later key for a container replaces the earlier",
       {"t", "loose"},
       true,
       {{.target = "root/vp/loose", .container = "root/vp", .relative_top = 110}}},
      {"a key that names nothing", {"gone"}, true, {}},
      {"without a paint of the current tree the keys are dropped", {"loose"}, false, {}},
  };
  for (const Case& c : cases) {
    const Kept k;
    PendingScroll pending;
    // One reveal is in the captured container and one elsewhere. The second must survive every
    // case, and the first must survive too when no key leads to a request, since `capture` erases
    // only after it has found the target and its container.
    pending.reveals.push_back({.key = "x", .container = "root/vp"});
    pending.reveals.push_back({.key = "y", .container = "root/other"});
    capture(k.inputs(c.painted), c.keys, pending);
    // The loop below indexes `pending.requests` by the wanted count, so a wrong size has to end
    // the test here.
    ASSERT_EQ(pending.requests.size(), c.want.size()) << c.name;
    for (std::size_t i = 0; i < c.want.size(); ++i) {
      const ScrollRequest& got = pending.requests[i];
      const ScrollRequest& want = c.want[i];
      EXPECT_EQ(got.target, want.target) << c.name;
      EXPECT_EQ(got.container, want.container) << c.name;
      EXPECT_EQ(got.row.has_value(), want.row.has_value()) << c.name;
      if (got.row && want.row) {
        EXPECT_EQ(got.row->list, want.row->list) << c.name;
        EXPECT_EQ(got.row->row_key, want.row->row_key) << c.name;
        EXPECT_EQ(got.row->offset_in_row, want.row->offset_in_row) << c.name;
      }
      EXPECT_EQ(got.sticky_key, want.sticky_key) << c.name;
      // The header was drawn at the viewport's top: 0 below it at any scale.
      EXPECT_EQ(got.sticky_offset, 0.0f) << c.name;
      EXPECT_EQ(got.relative_top, want.relative_top) << c.name;
    }
    // A request for a container replaces the reveal pending there.
    EXPECT_EQ(pending.reveals.size(), c.want.empty() ? 2u : 1u) << c.name;
  }
}

// Follows the offset from capture to use: (30 - 10) / 2 = 10 in the container's scale, which
// `spec_of` then returns as a top inset in place of the header's own inset of 0.
TEST(KeepInPlace, APendingRequestKeepsTheStuckHeaderItNamesAtItsCapturedOffset) {
  Kept k;
  k.drawn[5].y = 30;  // the header was drawn 20 below the viewport's top, at scale 2
  PendingScroll pending;
  capture(k.inputs(), {"t2"}, pending);
  ASSERT_EQ(pending.requests.size(), 1u);
  EXPECT_EQ(pending.requests[0].sticky_offset, 10.0f);
  const std::optional<StickyPlacement> kept = spec_of(k.nodes[5], pending.requests);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->inset, 10.0f);
  EXPECT_EQ(kept->edge, el::StickyEdge::Top);
  // Without the request the header's own spec, and a node that does not stick has none.
  EXPECT_EQ(spec_of(k.nodes[5], {})->inset, 0.0f);
  // The pending request names the header, not this node, so the lookup falls through to the node's
  // own visual record, which has no sticky spec.
  EXPECT_FALSE(spec_of(k.nodes[7], pending.requests));
}

// A viewport (id 10, 500 high, room 1000) whose virtual stack places row "r9" at
// `row_start`; each commit builds rows, which moves the row by `shift`.
class RowPort final : public scroll_requests::ScrollPort {
 public:
  FlatList list;
  std::map<commit::NodeId, scroll_requests::ContainerScroll> states;
  float row_start = 400, shift = 0;
  int rows_missing = 0, commits = 0, steps = 0;
  bool growing = false;

  explicit RowPort(el::ScrollKind kind) {
    list.push_back(flat_node(std::nullopt, "root", "root", {0, 0, 400, 600}, 1));
    list.push_back(flat_node(0, "root/vp", "vp", {0, 0, 400, 500}, 10));
    commit::visual_mut(list.back()).scroll_kind = kind;
    list.push_back(flat_node(1, "root/vp/live", "live", {0, 100, 400, 120}, 11));
    // The offset of 50 and the velocity are marks to look for afterwards: a request that moves the
    // container replaces the first and clears the second, while one that is passed over leaves
    // both.
    states[10].y = {.offset = 50, .max = 1000, .velocity = 30.0f};
  }
  scroll_requests::ContainerScroll& scroll() { return states[10]; }
  std::span<const FlatNode> nodes() override { return list; }
  // Only the viewport has a state; other ids give null, which the code under test checks for
  // before it writes.
  scroll_requests::ContainerScroll* state(commit::NodeId id) override {
    const auto found = states.find(id);
    return found == states.end() ? nullptr : &found->second;
  }
  void step() override { ++steps; }
  bool needs_rows() override { return rows_missing > 0; }
  // The row moves after the pass that asked for the commit, so only a following pass can see the
  // new place. `rows_missing` sets how many commits are wanted before `needs_rows` turns false.
  void commit() override {
    ++commits;
    --rows_missing;
    row_start += shift;
  }
  // The row is known here although `list` has no node for it, which is how a row that is not built
  // looks to `process_requests`.
  std::optional<float> row_top(std::string_view list_key, std::string_view row_key) override {
    if (list_key != "root/vp/list" || row_key != "r9") return std::nullopt;
    return row_start;
  }
  bool stack_growing(std::uint32_t) override { return growing; }
  // The overrides from here on only complete the interface; `process_requests` calls none of them.
  void clear_requests() override {}
  void reveal(const runtime::RevealRequest&) override {}
  void settle() override {}
  bool is_exiting(std::uint32_t) override { return false; }
  std::optional<el::Rect> caret_rect() override { return std::nullopt; }
  std::optional<Anchor> anchor(std::string_view, std::optional<std::string_view>) override { return std::nullopt; }
  std::optional<float> top_cover(std::string_view, std::string_view) override { return 0.0f; }
  std::optional<RowPlace> unbuilt_row(std::string_view, const std::optional<std::string>&) override {
    return std::nullopt;
  }
  bool any_motion_active() override { return false; }
  void clear_hover_pick() override {}
  void drop_pending_reveals() override {}
};

// With these numbers the container is sent to `row_start` + 6 - 20, so a row at 400 gives an
// offset of 386. The target must have no node in the port's list, or the request is treated as one
// for a built element.
ScrollRequest in_row(std::string target, std::string row_key = "r9") {
  return {.target = std::move(target),
          .container = "root/vp",
          .row = runtime::scroll_requests::RowPart{
              .list = "root/vp/list", .row_key = std::move(row_key), .offset_in_row = 6},
          .relative_top = 20};
}

TEST(KeepInPlace, ATargetInARowNotBuiltIsPlacedThroughItsRowWhileRowsAreBuilt) {
  struct Case {
    const char* name;
    ScrollRequest request;
    el::ScrollKind kind = el::ScrollKind::Plain;
    float row_start = 400;
    int rows_missing = 0;
      float shift = 0;  // per commit
    double offset;    // afterwards
    int commits;
    bool pinned = false;
  };
  const std::vector<Case> cases{
      {.name = "the row puts it 20 below the top", .request = in_row("root/vp/list/r9/t"), .offset = 386, .commits = 0},
      {.name = "each commit moves the row: the next pass follows",
       .request = in_row("root/vp/list/r9/t"),
       .rows_missing = 5,
       .shift = 30,
       .offset = 386 + 90,
       .commits = 4},
      {.name = "passes after the first leave a move under half a point alone",
       .request = in_row("root/vp/list/r9/t"),
       .rows_missing = 5,
       .shift = 0.4f,
       .offset = 386,
       .commits = 1},
      {.name = "clamped to the room and pinned at the end",
       .request = in_row("root/vp/list/r9/t"),
       .kind = el::ScrollKind::StickToEnd,
       .row_start = 2000,
       .offset = 1000,
       .commits = 0,
       .pinned = true},
      {.name = "an unknown row", .request = in_row("root/vp/list/r4/t", "r4"), .offset = 50, .commits = 0},
      {.name = "a built target waits for the paint", .request = in_row("root/vp/live"), .offset = 50, .commits = 0},
  };
  for (const Case& c : cases) {
    RowPort p(c.kind);
    p.row_start = c.row_start;
    p.rows_missing = c.rows_missing;
    p.shift = c.shift;
    std::vector<ScrollRequest> pending{c.request};
    process_requests(p, pending);
    EXPECT_DOUBLE_EQ(p.scroll().y.offset, c.offset) << c.name;
    EXPECT_EQ(p.commits, c.commits) << c.name;
    EXPECT_EQ(p.scroll().pinned, c.pinned) << c.name;
    // A moved container stops its momentum; the request stays pending.
    EXPECT_EQ(p.scroll().y.velocity.has_value(), c.offset == 50) << c.name;
    // The requests are moved out of `pending` and back on each pass, so the count shows that none
    // was lost or doubled on the way.
    ASSERT_EQ(pending.size(), 1u) << c.name;
    EXPECT_EQ(pending[0].target, c.request.target) << c.name;
  }
}

// For a target that has a node, the request may only clear the pin, and only while the stack
// grows. The offset stays at 50 in both runs, because `process_requests` does not place built
// targets.
TEST(KeepInPlace, ABuiltTargetHoldsTheEndOfAContainerWhoseStackGrows) {
  for (const bool growing : {false, true}) {
    RowPort p(el::ScrollKind::StickToEnd);
    p.scroll().pinned = true;
    p.growing = growing;
    std::vector<ScrollRequest> pending{{.target = "root/vp/live", .container = "root/vp", .relative_top = 100}};
    process_requests(p, pending);
    EXPECT_EQ(p.scroll().pinned, !growing);
    EXPECT_EQ(p.scroll().y.offset, 50.0);
  }
}

}  // namespace
}  // namespace kelp::commit::keep_in_place
