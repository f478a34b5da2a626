/*
 * Drives a Scene through placements, travels and handoffs, and checks what its store, records and
 * resolved output say afterwards. The fixture owns the scene and a clock that moves only when a
 * test asks for a frame, so a test can look at a motion right after its start, part way through or
 * at rest. Most tests insert nodes, start a motion, step some frames and compare positions. Partly
 * finished motions are checked with bounds, while resting places are mostly compared exactly.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "kelp_motion/color.h"
#include "kelp_motion/scene/scene.h"

namespace kelp_motion {
namespace {

constexpr double kTravelFrame = 1.0 / 60.0;

SceneNodeSpec at(Rect r, std::optional<NodeId> parent = std::nullopt) {
  SceneNodeSpec s;
  s.parent = parent;
  s.rect = r;
  return s;
}

// Leaves edges and travel at their defaults, so a placement with this spec moves the Frame edges.
// Tests that want a travel in window space set travel to 1 themselves.
TravelSpec springs(float x = 0.3f, float y = 0.3f) {
  TravelSpec t;
  t.x = Transition::of(MotionSpec::spring(x, 0.0f));
  t.y = Transition::of(MotionSpec::spring(y, 0.0f));
  return t;
}

// Each test gets a fresh scene, so ids can be used again from one test to the next.
struct Travel : ::testing::Test {
  Scene scene;
  FrameOutput out;
  void frame() {
    // Time has to advance before the scene's frame, or the frame would resolve the same moment
    // again.
    scene.store.set_time(scene.store.time() + kTravelFrame);
    out = scene.frame();
  }
  // Rounding keeps a small floating-point error from dropping a frame: 0.3 seconds is 18 frames
  // and 1.5 seconds is 90.
  void run(double s) {
    for (int i = 0; i < static_cast<int>(std::round(s / kTravelFrame)); ++i) frame();
  }
  // The id must be in the scene, since the optional is used without a check.
  std::uint32_t slot(NodeId id) { return *scene.slot_of(id); }
};

TEST_F(Travel, PlaceJumpsOnlyWhenNeeded) {
  scene.insert(1, at({0, 0, 10, 10}), false, 0);
  scene.place(1, {0, 0, 10, 10});
  // Placing a node on the rect it already has returns early and does not even create a Frame
  // track.
  EXPECT_FALSE(scene.store.find(1, prop::Frame).has_value());
  scene.place_with(1, {50, 0, 10, 10}, springs(), {0, 0, 0, 0});
  EXPECT_TRUE(scene.store.is_running(1, prop::Frame));
  frame();
  scene.place(1, {50, 0, 10, 10});  // the layout rect, but motion running: stops on it
  EXPECT_FALSE(scene.store.is_running(1, prop::Frame));
  frame();
  EXPECT_EQ(scene.rect(1, prop::Frame), (Rect{50, 0, 10, 10}));
}

// One placement with a spring in x and a jump in y: after a single frame y has arrived while x is
// still on its way.
TEST_F(Travel, SplitAxesMoveUnderTheirOwnMotion) {
  scene.insert(1, at({0, 0, 10, 10}), false, 0);
  TravelSpec t;
  t.x = Transition::of(MotionSpec::spring(0.5f, 0.0f));
  t.y = Transition::of(MotionSpec::jump());
  scene.place_with(1, {100, 100, 10, 10}, t, {0, 0, 0, 0});
  frame();
  const Rect r = *scene.rect(1, prop::Frame);
  EXPECT_EQ(r.y, 100.0f);
  EXPECT_GT(r.x, 0.0f);
  EXPECT_LT(r.x, 100.0f);
}

TEST_F(Travel, EdgeTransitionsLeadInTheDirectionOfMotion) {
  struct Case {
    Rect to;
    bool right_edge_leads;
  };
  // Growing from 0..10 to 0..60 moves the centre to the right, so the right edge leads. Moving to
  // -50..-40 takes it to the left, so the left edge leads.
  const Case cases[] = {{{0, 0, 60, 10}, true}, {{-50, 0, 10, 10}, false}};
  NodeId id = 1;
  for (const Case& c : cases) {
    scene.insert(id, at({0, 0, 10, 10}), false, 0);
    TravelSpec t = springs();
    // The leading transition is the first of the pair and much the faster, which makes the
    // difference clear after two frames.
    t.edges = std::pair{Transition::of(MotionSpec::spring(0.1f, 0.0f)), Transition::of(MotionSpec::spring(1.0f, 0.0f))};
    scene.place_with(id, c.to, t, {0, 0, 0, 0});
    frame();
    frame();
    const Rect r = *scene.rect(id, prop::Frame);
    // Both values are the share of the way an edge has covered. The tiny term avoids 0 / 0 in the
    // first case, where the left edge has nowhere to go.
    const float left_done = (r.x - 0.0f) / (c.to.x - 0.0f + 1e-9f);
    const float right_done = (r.x + r.width - 10.0f) / (c.to.x + c.to.width - 10.0f);
    if (c.right_edge_leads) {
      EXPECT_GT(right_done, 0.3f);
      EXPECT_EQ(r.x, 0.0f);
    } else {
      EXPECT_GT(left_done, right_done);
    }
    ++id;
  }
}

// The node goes from x 10 to x 60 at the same size, so the reported offset starts near -50 and
// rises to 0. The parent stands at the origin, so window and parent coordinates agree here.
TEST_F(Travel, TravelBetweenEqualSizesReportsAnOffset) {
  scene.insert(1, at({0, 0, 100, 100}), false, 0);
  scene.insert(2, at({10, 10, 20, 20}, 1), false, 0);
  TravelSpec t = springs();
  t.travel = 1;
  scene.place_with(2, {60, 10, 20, 20}, t, {0, 0, 0, 0});
  frame();
  auto off = scene.visual_offset(2);
  ASSERT_TRUE(off.has_value());
  EXPECT_LT((*off)[0], 0.0f);
  EXPECT_GT((*off)[0], -50.0f);
  EXPECT_NEAR((*off)[1], 0.0f, 1e-4f);
  // The resolved rect follows the travel, in window space.
  EXPECT_NEAR(scene.resolved(2)->rect[0], 60.0f + (*off)[0], 0.01f);
  run(1.5);
  // Once the travel has ended there is no offset to report, and the resolved rect is exactly the
  // placed one.
  EXPECT_FALSE(scene.visual_offset(2).has_value());
  EXPECT_EQ(scene.resolved(2)->rect[0], 60.0f);

  scene.place_with(2, {0, 0, 80, 20}, t, {0, 0, 0, 0});
  frame();
  EXPECT_FALSE(scene.visual_offset(2).has_value());  // size changes too
}

// The spec asks for a travel, but under reduced motion no slot is listed as travelling, and the
// node is at its goal after one frame despite the spring.
TEST_F(Travel, ReducedMotionTurnsTravelIntoEdgeMotion) {
  scene.store.set_reduced_motion(true);
  scene.insert(1, at({0, 0, 10, 10}), false, 0);
  TravelSpec t = springs();
  t.travel = 1;
  scene.place_with(1, {40, 0, 10, 10}, t, {0, 0, 0, 0});
  EXPECT_TRUE(scene.travelling().empty());
  frame();
  EXPECT_EQ(scene.rect(1, prop::Frame), (Rect{40, 0, 10, 10}));
}

TEST_F(Travel, StartTravelProjectsVelocityAndIsListedOnce) {
  scene.insert(1, at({100, 0, 10, 10}), false, 0);
  const Edges from{EdgeValue{0, 50}, EdgeValue{0, 0}, EdgeValue{10, 50}, EdgeValue{10, 0}};
  scene.start_travel(slot(1), from, springs());
  // The second start takes over a travel still in progress, which must neither list the slot again
  // nor change the starting velocity.
  scene.start_travel(slot(1), from, springs());
  EXPECT_EQ(scene.travelling().size(), 1u);
  const std::uint32_t lane = scene.store.first_lane(*scene.store.find(1, prop::Travel));
  EXPECT_NEAR(scene.store.sample_at(lane, 0.0).velocity, 0.5f, 1e-4f);  // 50 pt/s over a 100 pt move
  EXPECT_EQ(scene.store.sample_at(lane + 1, 0.0).velocity, 0.0f);      // no vertical displacement
  // Settling must clear both signs of a travel: the entry in the list and the track in the store.
  scene.settle_travel(1);
  EXPECT_TRUE(scene.travelling().empty());
  EXPECT_FALSE(scene.store.find(1, prop::Travel).has_value());
}

TEST_F(Travel, GoalGuardOnInstantPlacement) {
  struct Case {
    float off;
    bool still_running;
  };
  NodeId id = 1;
  // The offsets lie on either side of the guard's tolerance of 0.001 around the running motion's
  // goal at x 50.
  for (const Case c : {Case{0.0005f, true}, Case{0.002f, false}}) {
    scene.insert(id, at({0, 0, 10, 10}), false, 0);
    scene.place_with(id, {50, 0, 10, 10}, springs(), {0, 0, 0, 0});
    frame();
    scene.goal_guard = true;
    scene.place_with(id, {50 + c.off, 0, 10, 10}, TravelSpec::instant(), {0, 0, 0, 0});
    scene.goal_guard = false;
    EXPECT_EQ(scene.store.is_running(id, prop::Frame), c.still_running) << c.off;
    ++id;
  }
}

// Node 2 trails and node 3 does not, so only node 2 reacts when the parent's width changes.
TEST_F(Travel, TrailingChildrenFollowWidthChanges) {
  scene.insert(1, at({0, 0, 100, 20}), false, 0);
  scene.insert(2, at({70, 0, 20, 20}, 1), false, 0);
  scene.insert(3, at({0, 0, 20, 20}, 1), false, 0);
  scene.set_trailing(2, true);
  scene.place_with(2, {80, 0, 20, 20}, springs(), {0, 0, 0, 0});
  run(1.0);
  // The parent grows by 20, so the trailing child goes from x 80 to 100. Its value and goal move
  // together, which is why no motion starts.
  scene.place(1, {0, 0, 120, 20});
  EXPECT_EQ(scene.node(slot(2)).layout.x, 100.0f);
  EXPECT_EQ(scene.node(slot(3)).layout.x, 0.0f);
  ASSERT_TRUE(scene.store.goal_rect(2, prop::Frame).has_value());
  EXPECT_EQ(scene.store.goal_rect(2, prop::Frame)->x, 100.0f);
  EXPECT_EQ(scene.store.value1(2, prop::Frame), 100.0f);
  EXPECT_FALSE(scene.store.is_running(2, prop::Frame));
  // While the parent's width animates, the trailing child keeps to its right edge.
  scene.place_with(1, {0, 0, 60, 20}, springs(), {0, 0, 0, 0});
  // The child's layout is now at x 40, right for the final width of 60. The shift for the width
  // still showing keeps its right edge on the parent's.
  frame();
  const Edges parent = scene.world_rect(slot(1));
  const Edges child = scene.frame_rect(slot(2));
  EXPECT_NEAR(child[2].value, parent[2].value, 1e-3f);
  EXPECT_NEAR(scene.resolved(2)->rect[0] + 20, scene.resolved(1)->rect[0] + scene.resolved(1)->rect[2], 0.02f);
}

// A travel that has finished its own progress stays listed while an ancestor is still moving, and
// is dropped once the ancestor comes to rest.
TEST_F(Travel, MovingAncestorKeepsFinishedTravelOpen) {
  scene.insert(1, at({0, 0, 100, 100}), false, 0);
  scene.insert(2, at({0, 0, 10, 10}, 1), false, 0);
  scene.travel_from(2, {200, 200, 10, 10}, TravelSpec::instant());
  frame();
  EXPECT_EQ(scene.travelling().size(), 0u);  // an instant travel ends at the next frame
  TravelSpec fast;
  fast.x = Transition::of(MotionSpec::spring(0.05f, 0.0f));
  fast.y = fast.x;
  scene.travel_from(2, {200, 200, 10, 10}, fast);
  scene.place_with(1, {0, 300, 100, 100}, springs(2.0f, 2.0f), {0, 0, 0, 0});
  // By now the child's 0.05 spring has finished, while the parent's 2.0 spring still runs.
  run(0.3);
  EXPECT_FALSE(scene.store.is_running(2, prop::Travel));
  EXPECT_EQ(scene.travelling().size(), 1u);
  EXPECT_EQ((scene.resolved(2)->flags >> 8) & 3u, 3u);
  EXPECT_TRUE(scene.store.is_running(1, prop::Frame));
  run(8.0);
  EXPECT_TRUE(scene.travelling().empty());
}

TEST_F(Travel, HandoffStartsFromTheSourceLook) {
  SceneNodeSpec src = at({0, 200, 50, 50});
  src.fill = {1, 0, 0, 1};
  src.radius = {8, 8, 8, 8};
  scene.insert(1, src, false, 0);
  SceneNodeSpec dst = at({300, 0, 100, 100});
  dst.fill = {0, 0, 1, 1};
  scene.insert(2, dst, false, 0);
  // The source's fill is set in motion so that the handoff has to pick up the colour showing at
  // that moment, not the source's base fill.
  scene.spring_color(1, prop::Fill, ValueKind::Color, Color{0, 1, 0, 1}, 0.5f, 0);
  frame();
  frame();
  // Read before the handoff, because travel_to removes the source.
  const Color showing = value::from_oklab(*scene.prop_lanes(slot(1), prop::Fill));
  scene.travel_to(1, 2, springs(), 0.0f, -120.0f);
  EXPECT_FALSE(scene.slot_of(1).has_value());
  EXPECT_EQ(scene.presence_state(2).first, Present);
  const Edges start = scene.world_rect(slot(2));
  EXPECT_NEAR(start[0].value, 0.0f, 1e-3f);
  // The source's top at 200 plus the shift of -120 gives 80.
  EXPECT_NEAR(start[1].value, 80.0f, 1e-3f);
  const Color fill = value::from_oklab(*scene.prop_lanes(slot(2), prop::Fill));
  EXPECT_NEAR(fill.g, showing.g, 1e-3f);
  EXPECT_EQ((*scene.prop_lanes(slot(2), prop::Radius))[0], 8.0f);
  // After the motions end, the target must show its own position, fill and radius, with nothing
  // left from the source.
  run(2.0);
  EXPECT_EQ(scene.resolved(2)->rect[0], 300.0f);
  EXPECT_NEAR(scene.resolved(2)->fill[2], 1.0f, 1e-3f);
  EXPECT_EQ(scene.resolved(2)->radii[0], 0.0f);
}

TEST_F(Travel, ReducedMotionHandoffCrossFades) {
  scene.store.set_reduced_motion(true);
  SceneNodeSpec s = at({0, 0, 10, 10});
  s.presence.enter.opacity = 0;
  s.presence.exit.opacity = 0;
  s.presence.enter_duration = s.presence.exit_duration = 0.3f;
  scene.insert(1, s, false, 0);
  scene.insert(2, s, false, 0);
  // travel_from does nothing under reduced motion, so node 2 is not listed as travelling.
  scene.travel_from(2, {50, 50, 10, 10}, springs());
  EXPECT_TRUE(scene.travelling().empty());
  scene.travel_to(1, 2, springs(), 0, 0);
  EXPECT_EQ(scene.presence_state(1).first, Leaving);
  EXPECT_EQ(scene.presence_state(2).first, Entering);
  // The target's presence was at rest from its insertion. The handoff sets it back to 0 and gives
  // it the goal 1, while node 1 leaves.
  EXPECT_EQ(scene.store.value1(2, prop::Presence), 0.0f);
  EXPECT_EQ(scene.store.goal1(2, prop::Presence), 1.0f);
}

TEST_F(Travel, FrameSettledAndDestination) {
  scene.insert(1, at({0, 0, 10, 10}), false, 0);
  frame();
  EXPECT_TRUE(scene.frame_settled(1, {0, 0, 10, 10}));
  // A rect containing NaN never counts as settled, since NaN compares equal to nothing.
  EXPECT_FALSE(scene.frame_settled(1, {0, 0, 10, std::nanf("")}));
  scene.place_with(1, {30, 0, 10, 10}, springs(), {0, 0, 0, 0});
  frame();
  EXPECT_FALSE(scene.frame_settled(1, {30, 0, 10, 10}));
  // While the motion runs, destination_rect gives its goal and base_rect the place reached so far.
  EXPECT_EQ(scene.destination_rect(1), (Rect{30, 0, 10, 10}));
  EXPECT_LT(scene.base_rect(1)->x, 30.0f);
  const auto [count, largest] = scene.position_error();
  EXPECT_EQ(count, 4u);
  EXPECT_LT(largest, 1.0f);
  run(1.5);
  EXPECT_FALSE(scene.destination_rect(1).has_value());
  EXPECT_TRUE(scene.frame_settled(1, {30, 0, 10, 10}));
  TravelSpec t = springs();
  t.travel = 1;
  // A travel just begun also keeps the node from being settled, although its layout already equals
  // the rect asked about.
  scene.place_with(1, {30, 50, 10, 10}, t, {0, 0, 0, 0});
  EXPECT_FALSE(scene.frame_settled(1, {30, 50, 10, 10}));
}

// Inserting an id that is already there updates the node instead of adding a second one. What
// happens to its rect depends on whether it is travelling.
TEST_F(Travel, ReinsertionUpdatesSpecAndRespectsTravel) {
  SceneNodeSpec s = at({0, 0, 10, 10});
  scene.insert(1, s, false, 0);
  s.presence.exit_duration = 0.7f;
  scene.insert(1, s, true, 0);  // same rect: only the presence spec changes
  EXPECT_EQ(scene.node(slot(1)).presence.exit_duration, 0.7f);
  EXPECT_FALSE(scene.store.find(1, prop::Frame).has_value());
  TravelSpec t = springs();
  t.travel = 1;
  scene.place_with(1, {100, 0, 10, 10}, t, {0, 0, 0, 0});
  scene.insert(1, at({0, 50, 10, 10}), false, 0);  // travelling: left alone
  EXPECT_EQ(scene.node(slot(1)).layout, (Rect{100, 0, 10, 10}));
  EXPECT_EQ(scene.travelling().size(), 1u);
  // With the travel ended, the same insert that was ignored before now takes effect.
  scene.settle_travel(1);
  scene.insert(1, at({0, 50, 10, 10}), false, 0);  // otherwise it springs to the new rect
  EXPECT_TRUE(scene.store.is_running(1, prop::Frame));
  EXPECT_EQ(scene.store.goal_rect(1, prop::Frame), (Rect{0, 50, 10, 10}));
}

// The first node is removed in mid-motion, so a destination left in its slot would show up on the
// next node to use it.
TEST_F(Travel, ReusedSlotStartsWithoutADestination) {
  scene.insert(1, at({0, 0, 10, 10}), false, 0);
  scene.place_with(1, {80, 0, 10, 10}, springs(), {0, 0, 0, 0});
  frame();
  ASSERT_TRUE(scene.destination_rect(1).has_value());
  const std::uint32_t old = slot(1);
  scene.remove_id(1);
  scene.insert(2, at({0, 0, 10, 10}), false, 0);
  // Without this the test would prove nothing, as the new node has to land in the freed slot.
  ASSERT_EQ(slot(2), old);
  EXPECT_FALSE(scene.destination_rect(2).has_value());
}

// The rect asked about is the node's own and nothing moves it, so the exit alone makes the answer
// false. An id that was never inserted, 42, gives false as well.
TEST_F(Travel, LeavingNodeIsNeverFrameSettled) {
  SceneNodeSpec s = at({0, 0, 10, 10});
  s.presence.exit.opacity = 0;
  s.presence.exit_duration = 0.3f;
  scene.insert(1, s, false, 0);
  scene.begin_exit(1);
  EXPECT_FALSE(scene.frame_settled(1, {0, 0, 10, 10}));
  EXPECT_FALSE(scene.frame_settled(42, {0, 0, 10, 10}));
}

}  // namespace
}  // namespace kelp_motion
