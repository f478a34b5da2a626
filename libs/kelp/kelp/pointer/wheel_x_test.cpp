// Native wheel scrolling on both axes: the first movement of a gesture picks
// its axis and container, later events of the gesture keep them.
#include "kelp/el/visual.h"
#include "kelp/pointer/wheel_x.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/scroll_requests.h"
#include "kelp/input/testing/window.h"

namespace kelp::input {
namespace {

using commit::scroll_requests::ContainerScroll;

// list (vertical, 0..200 x 0..200) > strip (horizontal, 0..200 x 0..60); the
// strip starts at x offset 10 of 100, the list at y offset 50 of 300.
struct Scrolling {
  // The scroll_state lookup set up below captures `this`, so a Scrolling has to stay where it was
  // constructed; a copy would go on reading the first one's `states`.
  testing::TestWindow w;
  // Scroll positions by node id. A std::map keeps its elements in place on insertion, so the
  // pointers handed to the wheel code stay valid.
  std::map<commit::NodeId, ContainerScroll> states;

  explicit Scrolling(el::ScrollAxes strip_axes = el::ScrollAxes::Horizontal) {
    w.install({{.key = "list", .parent = std::nullopt, .rect = {0, 0, 200, 200}, .handlers = {}, .region = false},
               {.key = "list/strip", .parent = 0, .rect = {0, 0, 200, 60}, .handlers = {}, .region = false}});
    el::visual_mut(w.state().nodes[0].visual).scroll_kind = el::ScrollKind::Plain;
    el::visual_mut(w.state().nodes[1].visual).scroll_kind = el::ScrollKind::Plain;
    el::visual_mut(w.state().nodes[1].visual).scroll_axes = strip_axes;
    // Both containers painted, the strip above the list, as paint records them.
    for (const commit::FlatNode& n : w.state().nodes)
      w.state().input.painted.scroll_regions.push_back({.rect = n.rect, .id = n.id});
    // Both offsets start away from 0 and from their end, so a move either way shows. The strip
    // also starts with a velocity, which lets a test see it cleared.
    states[w.state().nodes[0].id].y = {.offset = 50, .max = 300, .velocity = std::nullopt, .target = std::nullopt};
    states[w.state().nodes[1].id].x = {.offset = 10, .max = 100, .velocity = 120.0f, .target = std::nullopt};
    // Uses find rather than operator[], so asking about an unknown node yields null and doesn't
    // create an empty scroll state for it.
    w.state().key_state.scroll_state = [this](commit::NodeId id) -> ContainerScroll* {
      const auto found = states.find(id);
      return found == states.end() ? nullptr : &found->second;
    };
  }
  const ContainerScroll& list() { return states[w.state().nodes[0].id]; }
  const ContainerScroll& strip() { return states[w.state().nodes[1].id]; }
};

struct Wheel {
  std::uint64_t session;
  float x, y, dx, dy;
};

TEST(WheelX, TheFirstMovementPicksTheAxisAndTheGestureKeepsIt) {
  // A delta is subtracted from the offset: -30 takes the strip from 10 to 40, and -20 takes the
  // list from 50 to 70. Results are held to the container's range, so 10 - 30 ends at 0 and 10 +
  // 500 at 100. In the vertical gesture the list goes 50, 60, 65 and the second event's -30 across
  // is dropped.
  struct Case {
    const char* name;
    std::vector<Wheel> events;
    double strip_x, list_y;
  } cases[] = {
      {"a strictly larger horizontal delta scrolls the strip", {{1, 50, 30, -30, 5}}, 40, 50},
      {"equal deltas scroll vertically", {{1, 50, 30, -20, -20}}, 10, 70},
      {"beyond the start stops at 0", {{1, 50, 30, 30, 0}}, 0, 50},
      {"beyond the end stops at the end", {{1, 50, 30, -500, 0}}, 100, 50},
      {"no deltas change nothing", {{1, 50, 30, 0, 0}}, 10, 50},
      {"outside every horizontal container the wheel scrolls vertically", {{1, 50, 150, -30, -5}}, 10, 55},
      {"a horizontal gesture keeps its strip when the pointer leaves it",
       {{1, 50, 30, -10, 0}, {1, 50, 150, -10, 0}}, 30, 50},
      {"a vertical gesture stays vertical while it moves vertically",
       {{1, 50, 30, 0, -10}, {1, 50, 30, -30, -5}}, 10, 65},
      {"a line delta without vertical movement decides again",
       {{1, 50, 30, 0, -10}, {1, 50, 30, -30, 0}}, 40, 60},
      {"a new gesture decides again", {{1, 50, 30, -10, 0}, {2, 50, 150, -10, -20}}, 20, 70},
  };
  for (const Case& c : cases) {
    Scrolling s;
    // The events share one window because the gesture's axis and container have to carry over from
    // one call to the next.
    for (const Wheel& e : c.events) pointer::on_wheel_x(s.w.state(), e.session, e.x, e.y, e.dx, e.dy);
    EXPECT_EQ(s.strip().x.offset, c.strip_x) << c.name;
    EXPECT_EQ(s.list().y.offset, c.list_y) << c.name;
  }
}

TEST(WheelX, AHorizontalScrollStopsMomentumAndTracesItsDelta) {
  Scrolling s;
  // Empties the trace list first, so the comparison below sees just what the wheel event adds.
  s.w.take_traces();
  pointer::on_wheel_x(s.w.state(), 1, 50, 30, -12.5f, 0);
  EXPECT_FALSE(s.strip().x.velocity.has_value());
  EXPECT_EQ(s.w.take_traces(), std::vector<std::string>{"wheel-x -12.5"});
}

TEST(WheelX, AContainerScrollingBothWaysTakesEitherAxis) {
  Scrolling s(el::ScrollAxes::Both);
  // The fixture gives the strip no vertical range, so this makes room for the move to 30.
  s.states[s.w.state().nodes[1].id].y.max = 100;
  pointer::on_wheel_x(s.w.state(), 1, 50, 30, -30, 0);
  // A new session number lets this event choose its own axis instead of keeping the horizontal
  // one.
  pointer::on_wheel_x(s.w.state(), 2, 50, 30, 0, -30);
  EXPECT_EQ(s.strip().x.offset, 40);
  // The vertical wheel goes to the topmost vertical container: the strip itself.
  EXPECT_EQ(s.list().y.offset, 50);
  EXPECT_EQ(s.strip().y.offset, 30);
}

}  // namespace
}  // namespace kelp::input
