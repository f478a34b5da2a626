/*
 * Runs scroll requests against a fake port that holds a small node list and one scroll container.
 * Most tests set the list's state, pass requests through run and read the state back, while
 * counters show which port calls were made. Commits are simulated: each one makes the list longer,
 * which lets the tests follow the retries that chase a moving end or row. The last test drives
 * reveal::correct_pending over the same port.
 */
#include "kelp/commit/scroll_requests.h"

#include "kelp/commit/reveal.h"

#include <gtest/gtest.h>

#include <map>
#include <numbers>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/testing/flat_nodes.h"
#include "kelp/el/visual.h"

namespace kelp::commit::scroll_requests {
namespace {

using commit::FlatList;
using commit::FlatNode;
using commit::testing::flat_node;

// root > list (a vertical scroll container 500 high, id 10) > [#0 > row "x", "field", "x"].
// Commits build rows: each raises the list's maximum by `grow` and moves "x" down.
class Port final : public ScrollPort {
 public:
  FlatList list;
  std::map<commit::NodeId, ContainerScroll> states;
  // How many commits are still needed before the port stops asking for rows; a count above the
  // retry bound shows where the retries give up.
  int rows_missing = 0;
  float grow = 0;
  int commits = 0, steps = 0, clears = 0, dropped_reveals = 0;
  std::vector<std::string> reveals;
  // Holds positions in the node list, not node ids.
  std::vector<std::uint32_t> leaving;
  std::optional<el::Rect> caret;
  bool growing = false;  // the list's stack grows

  // Parents, the leaving list and the anchor refer to nodes by their position here, so a node
  // inserted in between shifts them. "x" exists twice, at 3 and 5, which lets a test fall through
  // from one to the other.
  explicit Port(el::ScrollKind kind = el::ScrollKind::Plain) {
    list.push_back(flat_node(std::nullopt, "root", "root", {0, 0, 400, 600}, 1));
    list.push_back(flat_node(0, "root/list", "list", {0, 0, 400, 500}, 10));
    commit::visual_mut(list.back()).scroll_kind = kind;
    list.push_back(flat_node(1, "root/list/#0", std::nullopt, {0, 0, 400, 100}, 11));
    list.push_back(flat_node(2, "root/list/#0/x", "x", {0, 800, 400, 850}, 12));
    list.push_back(flat_node(1, "root/list/field", "field", {0, 0, 400, 600}, 13));
    list.push_back(flat_node(1, "root/list/x", "x", {0, 900, 400, 950}, 14));
    states[10].y.max = 300;
  }
  ContainerScroll& scroll() { return states[10]; }

  std::span<const FlatNode> nodes() override { return list; }
  // Uses find because operator[] would create a state for any id asked about; only the list, id
  // 10, has one.
  ContainerScroll* state(commit::NodeId id) override {
    const auto found = states.find(id);
    return found == states.end() ? nullptr : &found->second;
  }
  void step() override { ++steps; }
  void clear_requests() override { ++clears; }
  void reveal(const RevealRequest& r) override { reveals.push_back(r.key); }
  bool needs_rows() override { return rows_missing > 0; }
  void commit() override {
    ++commits;
    --rows_missing;
    scroll().y.max += grow;
    // Only the first "x" moves; the second stays at 900.
    list[3].rect.y0 += grow;
  }
  void settle() override {
    commit();
    step();
  }
  bool is_exiting(std::uint32_t i) override { return std::ranges::find(leaving, i) != leaving.end(); }
  std::optional<el::Rect> caret_rect() override { return caret; }
  std::optional<Anchor> anchor(std::string_view key, std::optional<std::string_view>) override {
    // The anchor sits on the field, so its container is the list, but its top is its own 450 and
    // not the field's 0.
    if (key == "note") return Anchor{.node = 4, .rect = {.x0 = 0, .y0 = 450, .x1 = 100, .y1 = 470}};
    return std::nullopt;
  }
  std::optional<float> top_cover(std::string_view, std::string_view) override { return 0.0f; }
  std::optional<RowPlace> unbuilt_row(std::string_view, const std::optional<std::string>&) override {
    return std::nullopt;
  }
  bool any_motion_active() override { return false; }
  std::optional<float> row_top(std::string_view, std::string_view) override { return std::nullopt; }
  bool stack_growing(std::uint32_t) override { return growing; }
  void clear_hover_pick() override {}
  void drop_pending_reveals() override { ++dropped_reveals; }
};

bool run(Port& p, Requests r, FrameFlags flags = {}, std::vector<RowReveal> rows = {}) {
  return apply_frame_scroll_requests(p, std::move(r), std::move(rows), std::move(flags));
}

TEST(ScrollRequests, NothingToDo) {
  Port p;
  run(p, {});
  // Neither counter moves, so the early return comes before the first call that changes the port.
  EXPECT_EQ(p.clears + p.steps, 0);
}

TEST(ScrollRequests, PagesClampToTheMaximumAndPin) {
  Port p(el::ScrollKind::StickToEnd);
  run(p, {.pages = {{.key = "list", .pages = 1}}});
  EXPECT_EQ(p.scroll().y.offset, 300);  // not 450
  EXPECT_TRUE(p.scroll().pinned);
  EXPECT_TRUE(p.scroll().moved_by_request);
  // The page asks for 300 - 450 = -150, which is clamped to 0.
  run(p, {.pages = {{.key = "x", .pages = -1}}});  // a row names its container
  EXPECT_EQ(p.scroll().y.offset, 0);
  EXPECT_FALSE(p.scroll().pinned);
  // One drop for each of the two runs, since pages are keyed requests.
  EXPECT_EQ(p.dropped_reveals, 2);
}

TEST(ScrollRequests, ScrollToEndCommitsAtMostThreeTimesWhileRowsAreMissing) {
  Port p(el::ScrollKind::StickToEnd);
  p.rows_missing = 3;
  p.grow = 1000;
  // The offset follows the maximum through 1300 and 2300 to 3300, and the closing check finds no
  // rows missing.
  run(p, {.to_end = {{.key = "list", .animate = false}}});
  EXPECT_EQ(p.commits, 3);
  EXPECT_EQ(p.scroll().y.offset, 3300);
  EXPECT_TRUE(p.scroll().pinned);

  Port more;
  // More than the retries can satisfy, so the bound ends the loop.
  more.rows_missing = 10;
  run(more, {.to_end = {{.key = "list", .animate = false}}});
  EXPECT_EQ(more.commits, 4);  // three passes and the closing check
}

TEST(ScrollRequests, AnimatedScrollToEndStartsTwoHeightsBeforeTheEnd) {
  Port p;
  p.scroll().y.max = 10000;
  p.scroll().y.velocity = 40;
  run(p, {.to_end = {{.key = "list", .animate = true}}});
  // 10000 - 2 * 500, because the start at 0 is further away than two heights.
  EXPECT_EQ(p.scroll().y.offset, 9000);
  EXPECT_TRUE(p.scroll().animating);
  // The speed is cleared for the jump and then restored for the spring.
  EXPECT_EQ(p.scroll().y.velocity, 40);
  EXPECT_FALSE(p.scroll().pinned);
  Port reduced;
  reduced.scroll().y.max = 10000;
  run(reduced, {.to_end = {{.key = "list", .animate = true}}}, {.motion_reduced = true});
  EXPECT_EQ(reduced.scroll().y.offset, 10000);
  EXPECT_FALSE(reduced.scroll().animating);
}

TEST(ScrollRequests, OffsetRequests) {
  Port p;
  p.scroll().y.max = 10000;
  p.scroll().y.offset = 100;
  // Only 0.3 from the current offset, below the half point a spring needs, so it is set directly
  // although animation was asked for.
  const ScrollToKeyRequest near{.key = "list", .y = 100.3f, .animate = true};
  run(p, {.offsets = {near}});
  EXPECT_FLOAT_EQ(static_cast<float>(p.scroll().y.offset), 100.3f);  // applied at once
  EXPECT_FALSE(p.scroll().y.target);
  EXPECT_FALSE(p.scroll().spring);
  EXPECT_TRUE(p.scroll().moved_far);  // moved by more than 0.001
  // Reset by hand, because applying requests only ever sets the flag.
  p.scroll().moved_far = false;
  run(p, {.offsets = {near}});  // the same offset again: not moved
  EXPECT_FALSE(p.scroll().moved_far);
  const ScrollToKeyRequest far{.key = "list", .y = 5000, .animate = true, .spring = {0.5f, 0}};
  // The running target is what makes the speed count as a spring's; without it the request would
  // start at rest.
  p.scroll().y.target = 3000;  // a settle spring runs,
  p.scroll().y.velocity = 1e6f;  // heading for the new target too fast
  run(p, {.offsets = {far}});
  EXPECT_DOUBLE_EQ(p.scroll().y.offset, 4000);  // two extents away
  EXPECT_EQ(p.scroll().y.target, 5000);
  // The cap is 2 * pi / 0.5 * 1000, about 12566, for the 1000 points left after the start was
  // moved to 4000.
  EXPECT_NEAR(*p.scroll().y.velocity, 2 * std::numbers::pi / 0.5 * 1000, 0.1);
  // Not animated, so it also ends the spring started above; -50 becomes 0.
  const ScrollToKeyRequest negative{.key = "x", .y = -50};
  run(p, {.offsets = {negative}});
  EXPECT_EQ(p.scroll().y.offset, 0);
  EXPECT_TRUE(p.scroll().moved_far);
}

TEST(ScrollRequests, AnOffsetRequestStopsWhatMovedTheContainerBefore) {
  struct Case {
    const char* name;
    ScrollToKeyRequest request;
    std::optional<double> spring_target;  // a settle spring ran toward it
    float velocity;
    double offset;                 // where the request leaves the list
    std::optional<double> target;  // the spring it starts
    // Empty when the request is applied directly, since that clears the speed too.
    std::optional<float> speed;    // the spring's speed then
  } cases[] = {
      {"a fling's momentum does not carry into the spring", {.key = "list", .y = 50, .animate = true}, {}, -900, 200, 50,
       0.0f},
      {"a spring heading away keeps its speed", {.key = "list", .y = 50, .animate = true}, 600, 800, 200, 50, 800.0f},
      {"an instant request stops a fling", {.key = "list", .y = 50}, {}, -900, 50, {}, {}},
      {"an instant request stops a spring", {.key = "list", .y = 50}, 600, 800, 50, {}, {}},
      {"a request already within half a point stops a spring", {.key = "list", .y = 200.3f, .animate = true}, 600,
       800, 200.3, {}, {}},
  };
  for (const Case& c : cases) {
    // A new port for each case keeps one case's motion out of the next.
    Port p(el::ScrollKind::StickToEnd);
    p.scroll().y.offset = 200;
    p.scroll().y.target = c.spring_target;
    p.scroll().y.velocity = c.velocity;
    run(p, {.offsets = {c.request}});
    // The tolerance is needed because 200.3f widened to double is not exactly 200.3.
    EXPECT_NEAR(p.scroll().y.offset, c.offset, 1e-4) << c.name;
    EXPECT_EQ(p.scroll().y.target, c.target) << c.name;
    EXPECT_EQ(p.scroll().y.velocity, c.speed) << c.name;
  }
}

TEST(ScrollRequests, AnAnimatedOffsetLetsGoOfTheEnd) {
  Port p(el::ScrollKind::StickToEnd);
  p.scroll().y.offset = 300;
  p.scroll().pinned = true;
  p.scroll().animating = true;  // springing toward the end
  run(p, {.offsets = {{.key = "list", .y = 0, .animate = true, .spring = {0.32f, 0}}}});
  // The offset is still at the maximum, yet the list must not be pinned: an animated part skips
  // apply_targets, which would have pinned it again.
  EXPECT_FALSE(p.scroll().pinned);
  EXPECT_FALSE(p.scroll().animating);
  EXPECT_EQ(p.scroll().y.target, 0.0);
  EXPECT_DOUBLE_EQ(p.scroll().y.offset, 300);  // within two extents of its goal
}

TEST(ScrollRequests, ToElementRequestsLandAfterRowsAreBuilt) {
  Port p;
  p.scroll().y.max = 10000;
  p.rows_missing = 2;
  p.grow = 100;  // every commit moves the row down
  // "list/x" names the row inside "#0" first. Its target goes from 790 to 890 to 990 as the two
  // commits move it down.
  run(p, {.offsets = {{.key = "list/x", .y = 10, .to_element = true}}});
  EXPECT_EQ(p.commits, 2);
  EXPECT_EQ(p.scroll().y.offset, 990);  // 800 + 200 - 10
  // A text anchor when no element matches; a leaving element gives way to the next.
  run(p, {.offsets = {{.key = "note", .to_element = true}}});
  EXPECT_EQ(p.scroll().y.offset, 450);
  // With the first "x" leaving, the search goes on to the second at 900.
  p.leaving = {3};
  run(p, {.offsets = {{.key = "list/x", .to_element = true}}});
  EXPECT_EQ(p.scroll().y.offset, 900);
}

TEST(ScrollRequests, CaretStaysInView) {
  Port p;
  p.scroll().y.max = 1000;
  commit::visual_mut(p.list[1]).values.reveal_margin = 20;
  const FrameFlags flags{.reveal_caret = true, .focused_field_key = "root/list/field"};
  // With the margin the caret spans 80 to 140, well inside 0 to 500.
  p.caret = el::Rect{10, 100, 2, 20};
  run(p, {}, flags);
  EXPECT_EQ(p.scroll().y.offset, 0);  // inside by more than the margin
  p.caret = el::Rect{10, 490, 2, 20};
  run(p, {}, flags);
  // 490 + 20 + 20 = 530, which is 30 past the viewport's 500.
  EXPECT_EQ(p.scroll().y.offset, 30);  // its bottom plus the margin at the viewport's bottom
  p.scroll().y.offset = 0;
  // (500 - 600) / 2 is negative, so the margin becomes 0 and the bottom edge at 610 asks for 110.
  p.caret = el::Rect{10, 10, 2, 600};  // taller than the viewport: no margin
  run(p, {}, flags);
  EXPECT_EQ(p.scroll().y.offset, 110);
}

TEST(ScrollRequests, RowRevealsBecomeRevealsUnlessHoverRan) {
  EXPECT_EQ(row_reveal_key("root/list/#3/inner", "row-9"), "root/list/row-9");
  // The path begins with a "#" segment, so nothing comes before the row key.
  EXPECT_EQ(row_reveal_key("#0/list", "row-9"), "row-9");
  Port p;
  run(p, {.reveals = {{.key = "a"}}}, {}, {{.stack_key_path = "root/feed", .row_key = "r1"}});
  // The transaction's reveal comes first, the row reveal after it.
  EXPECT_EQ(p.reveals, (std::vector<std::string>{"a", "root/feed/r1"}));
  EXPECT_EQ(p.steps, 0);  // reveals alone need no scroll step
  Port hovered;
  run(hovered, {}, {.hover_dispatched = true}, {{.stack_key_path = "root/feed", .row_key = "r1"}});
  EXPECT_TRUE(hovered.reveals.empty());
}

// A pending reveal of "root/list/x" (900..950 in a list 500 high with 300 of room)
// keeps it in view at the list's end, 300, from frame to frame.
TEST(ScrollRequests, APendingRevealFollowsItsTargetAndHoldsTheEndWhileTheStackGrows) {
  // Each case gives the list's state before the correction and what it must be afterwards.
  struct Case {
    const char* name;
    bool growing;
    double offset;                   // before
    bool pinned;                     // before
    std::optional<double> spring;    // the settle spring's target, when one runs
    float velocity = 0;              // its speed
    double after;                    // the offset afterwards
    bool pinned_after;
    float velocity_after = 0;
  };
  // About 19.6 per second; times the 300 points to go, it caps the speed at about 5890.
  const double omega = 2 * std::numbers::pi / 0.32;  // the default settle spring
  // Showing the target's bottom at 950 would take an offset of 450, but the list has room for only
  // 300, so the end is the goal in each case. 10000 leads toward it and is capped; -10000 leads
  // away and is kept.
  const std::vector<Case> cases{
      {"it jumps to the end and pins there", false, 0, false, std::nullopt, 0, 300, true},
      {"while the stack grows it jumps but does not pin", true, 0, false, std::nullopt, 0, 300, false},
      {"already there while the stack grows: the pin is let go", true, 300, true, std::nullopt, 0, 300, false},
      {"a spring toward the place is retargeted with its speed capped", false, 0, false, 100.0, 10000, 0, false,
       static_cast<float>(300 * omega)},
      {"a spring speeding away keeps its speed", false, 0, false, 100.0, -10000, 0, false, -10000},
  };
  for (const Case& c : cases) {
    Port p(el::ScrollKind::StickToEnd);
    p.growing = c.growing;
    p.scroll().y.offset = c.offset;
    p.scroll().pinned = c.pinned;
    p.scroll().y.target = c.spring;
    if (c.spring) p.scroll().y.velocity = c.velocity;
    const std::vector<runtime::scroll_requests::RevealRecord> pending{
        {.key = "root/list/x", .container = "root/list"}};
    reveal::correct_pending(p, pending);
    EXPECT_DOUBLE_EQ(p.scroll().y.offset, c.after) << c.name;
    EXPECT_EQ(p.scroll().pinned, c.pinned_after) << c.name;
    // Cases without a spring have no target or speed to compare.
    if (!c.spring) continue;
    EXPECT_EQ(p.scroll().y.target, 300.0) << c.name;
    EXPECT_NEAR(p.scroll().y.velocity.value_or(0), c.velocity_after, 0.5) << c.name;
  }
}

}  // namespace
}  // namespace kelp::commit::scroll_requests
