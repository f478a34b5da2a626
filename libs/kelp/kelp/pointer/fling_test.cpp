// A fling at a point: mostly sideways over a horizontal container it becomes
// that container's momentum; otherwise it is a vertical fling.
#include "kelp/el/visual.h"
#include "kelp/pointer/fling.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/scroll_requests.h"
#include "kelp/input/testing/window.h"

namespace kelp::input {
namespace {

using commit::scroll_requests::ContainerScroll;

// list (vertical, 0..200 x 0..200) > strip (horizontal, 0..200 x 0..60); the
// strip rests at x offset 10 of 100 with a settle target, the list at y 50 of 300.
struct Flinging {
  testing::TestWindow w;
  std::map<commit::NodeId, ContainerScroll> states;

  Flinging() {
    w.install({{.key = "list", .parent = std::nullopt, .rect = {0, 0, 200, 200}, .handlers = {}, .region = false},
               {.key = "list/strip", .parent = 0, .rect = {0, 0, 200, 60}, .handlers = {}, .region = false}});
    el::visual_mut(w.state().nodes[0].visual).scroll_kind = el::ScrollKind::Plain;
    el::visual_mut(w.state().nodes[1].visual).scroll_kind = el::ScrollKind::Plain;
    el::visual_mut(w.state().nodes[1].visual).scroll_axes = el::ScrollAxes::Horizontal;
    for (const commit::FlatNode& n : w.state().nodes)
      w.state().input.painted.scroll_regions.push_back({.rect = n.rect, .id = n.id});
    states[w.state().nodes[0].id].y = {.offset = 50, .max = 300, .velocity = std::nullopt, .target = std::nullopt};
    states[w.state().nodes[1].id].x = {.offset = 10, .max = 100, .velocity = std::nullopt, .target = 60.0};
    w.state().key_state.scroll_state = [this](commit::NodeId id) -> ContainerScroll* {
      const auto found = states.find(id);
      return found == states.end() ? nullptr : &found->second;
    };
    w.take_traces();
  }
  const ContainerScroll& list() { return states[w.state().nodes[0].id]; }
  const ContainerScroll& strip() { return states[w.state().nodes[1].id]; }
};

TEST(FlingX, MostlySidewaysOverAStripGivesItMomentumElseTheFlingIsVertical) {
  struct Case {
    const char* name;
    float x, y, vx, vy;
    std::optional<float> strip_velocity;  // none: the strip keeps its settle target
    std::optional<float> list_velocity;
    std::vector<std::string> traces;
  } cases[] = {
      {"sideways over the strip", 50, 30, -500, 100, 500.0f, std::nullopt, {"fling-x -500"}},
      {"the shortest form of the velocity", 50, 30, 840.5f, 0, -840.5f, std::nullopt, {"fling-x 840.5"}},
      {"equal speeds go vertically", 50, 30, -300, 300, std::nullopt, -300.0f, {"fling 300"}},
      {"sideways outside every strip goes vertically", 50, 150, -500, 20, std::nullopt, -20.0f, {"fling 20"}},
  };
  for (const Case& c : cases) {
    Flinging f;
    pointer::fling_x(f.w.state(), c.x, c.y, c.vx, c.vy);
    EXPECT_EQ(f.strip().x.velocity, c.strip_velocity) << c.name;
    EXPECT_EQ(f.strip().x.target.has_value(), !c.strip_velocity.has_value()) << c.name;
    EXPECT_EQ(f.list().y.velocity, c.list_velocity) << c.name;
    // A fling moves nothing itself: the scroll step does, from the next frame on.
    EXPECT_EQ(f.strip().x.offset, 10.0) << c.name;
    EXPECT_EQ(f.list().y.offset, 50.0) << c.name;
    EXPECT_EQ(f.w.take_traces(), c.traces) << c.name;
  }
}

TEST(FlingX, AStripWithoutScrollStateIgnoresTheFling) {
  Flinging f;
  f.states.erase(f.w.state().nodes[1].id);
  pointer::fling_x(f.w.state(), 50, 30, -500, 0);
  EXPECT_FALSE(f.list().y.velocity.has_value());
  EXPECT_TRUE(f.w.take_traces().empty());
}

}  // namespace
}  // namespace kelp::input
