/*
 * Checks typed reads and writes on a scene of two nodes, using the scene's own calls and, where a
 * track must be set up or inspected directly, its store. Time stands still unless a test moves the
 * store's clock, so a motion that has just started still reads its starting value. Calling the
 * scene's frame clears the dirty marks, which lets a test tell a later write's effect from an
 * earlier one's. Trace events are checked in tests that attach a trace first.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "kelp_motion/color.h"
#include "kelp_motion/scene/scene.h"
#include "kelp_motion/trace.h"

namespace kelp_motion {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// Both nodes share one spec except for opacity: node 1 has 0.4 and node 2 has 1, the value that
// lets a spring to 1 change nothing.
struct Typed : ::testing::Test {
  Scene scene;
  std::shared_ptr<trace::Trace> motion_trace = std::make_shared<trace::Trace>();
  void SetUp() override {
    SceneNodeSpec s;
    s.rect = {10, 20, 100, 50};
    s.opacity = 0.4f;
    s.radius = {1, 2, 3, 4};
    s.fill = {1, 0, 0, 1};
    scene.insert(1, s, false, 0);
    s.opacity = 1.0f;
    scene.insert(2, s, false, 0);
  }
  // The clock moves before the scene runs its frame, so the frame sees the new time.
  void frame() {
    scene.store.set_time(scene.store.time() + kFrame);
    scene.frame();
  }
  void attach() { scene.attach_trace(motion_trace); }
  // The slot is dereferenced unchecked, so id must be one of the inserted nodes.
  bool dirty(NodeId id) { return scene.dirty(*scene.slot_of(id)); }
};

TEST_F(Typed, BuiltInReads) {
  EXPECT_EQ(scene.scalar(1, prop::Opacity), 0.4f);
  EXPECT_EQ(scene.value2(1, prop::Opacity), (std::array<float, 2>{0.4f, 0}));
  // The reads above came from the node itself: reading must not create a track.
  EXPECT_FALSE(scene.store.value1(1, prop::Opacity).has_value());
  EXPECT_EQ(scene.rect(1, prop::Frame), (Rect{10, 20, 100, 50}));
  EXPECT_EQ(scene.scalar(1, prop::Frame), 10.0f);
  EXPECT_EQ(scene.value2(1, prop::Frame), (std::array<float, 2>{10, 20}));
  struct Case {
    PropId prop;
    std::optional<float> want;
  };
  // Properties with a built-in value give their neutral number, while the rest give no value,
  // which is different from 0.
  const Case cases[] = {{prop::Scale, 1.0f}, {prop::Presence, 1.0f}, {prop::Offset, 0.0f}, {prop::Rotation, 0.0f},
                        {prop::Blur, 0.0f},  {prop::Mask, 0.0f},     {prop::Scroll, std::nullopt},
                        {prop::Travel, std::nullopt}, {64, std::nullopt}, {95, std::nullopt}, {200, std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(scene.scalar(1, c.prop), c.want) << c.prop;
  EXPECT_EQ(scene.color(1, prop::Opacity), Color{});
  const Color fill = *scene.color(1, prop::Fill);  // linear light
  EXPECT_NEAR(fill.r, 1.0f, 1e-4f);
  EXPECT_NEAR(fill.g, 0.0f, 1e-4f);
}

TEST_F(Typed, TrackReadsAndNonNodes) {
  // The lanes are edges, so right 110 and bottom 70 read back as width 100 and height 50.
  scene.store.jump4(1, prop::Frame, ValueKind::Point, {10, 20, 110, 70});
  EXPECT_EQ(scene.rect(1, prop::Frame), (Rect{10, 20, 100, 50}));
  // Id 99 has a track but no node. The scene's typed reads find nothing there, while the store
  // still answers.
  scene.store.jump1(99, 0, ValueKind::Fraction, 0.3f);
  EXPECT_FALSE(scene.scalar(99, 0).has_value());
  EXPECT_FALSE(scene.value2(99, 0).has_value());
  EXPECT_FALSE(scene.rect(99, 0).has_value());
  EXPECT_FALSE(scene.color(99, 0).has_value());
  EXPECT_EQ(scene.store.value1(99, 0), 0.3f);
  EXPECT_EQ(scene.store.goal1(99, 0), 0.3f);
  EXPECT_FALSE(scene.store.is_running(99, 0));
  // A fourth lane this close to zero makes the whole colour read as the default one, whatever the
  // other lanes hold.
  scene.store.jump4(1, 64, ValueKind::Color, {0.5f, 0.1f, 0.1f, 0.0000005f});
  EXPECT_EQ(scene.color(1, 64), Color{});
  // Reading more lanes than a track has never reaches into a neighbouring track.
  scene.store.jump1(1, prop::Opacity, ValueKind::Fraction, 0.7f);
  // Scale's 5 is what the second element below would show if the read ran past opacity's single
  // lane.
  scene.store.jump1(1, prop::Scale, ValueKind::Ratio, 5.0f);
  EXPECT_EQ(scene.value2(1, prop::Opacity), (std::array<float, 2>{0.7f, 0.0f}));
}

// Ids 299 and 303 sit just outside the watched range on either side. A fresh node id per case
// keeps one case's motion from counting in the next.
TEST_F(Typed, AnyRunningOfTheGivenProperties) {
  struct Case {
    PropId prop;
    bool want;
  };
  const PropId watched[] = {300, 301, 302};
  const Case cases[] = {{300, true}, {302, true}, {303, false}, {299, false}};
  NodeId id = 50;
  for (const Case& c : cases) {
    const auto h = scene.store.jump1(id, c.prop, ValueKind::Length, 0.0f);
    Transition tr = Transition::of(MotionSpec::spring(0.3f, 0.0f));
    const float one[1] = {1.0f};
    scene.store.animate(h.track, one, tr);
    EXPECT_EQ(scene.store.any_running(id, watched), c.want) << c.prop;
    ++id;
  }
}

// A spring to the value already shown makes no track but is still traced. A spring to 0 then seeds
// the track with 1, so the value reads 1 while the goal reads 0.
TEST_F(Typed, SpringFromBuiltInCreatesTrackOnlyWhenNeeded) {
  attach();
  scene.spring1(2, prop::Opacity, ValueKind::Fraction, 1.0f, 0.3f, 0.0f);
  EXPECT_FALSE(scene.store.find(2, prop::Opacity).has_value());
  ASSERT_EQ(scene.trace_events().size(), 1u);
  EXPECT_EQ(scene.trace_events()[0].bits, 4u);
  EXPECT_FLOAT_EQ(scene.trace_events()[0].duration, 0.3f);
  // Clears the marks left by inserting the nodes, so the next dirty check can be put down to the
  // second spring.
  scene.frame();
  EXPECT_FALSE(dirty(2));
  scene.spring1(2, prop::Opacity, ValueKind::Fraction, 0.0f, 0.3f, 0.0f);
  EXPECT_TRUE(dirty(2));
  EXPECT_TRUE(scene.node(*scene.slot_of(2)).props[prop::Opacity].has_value());
  EXPECT_EQ(scene.store.value1(2, prop::Opacity), 1.0f);
  EXPECT_EQ(scene.store.goal1(2, prop::Opacity), 0.0f);
  EXPECT_TRUE(scene.store.is_running(2, prop::Opacity));
}

// With bounce 0 the tiny duration means a jump, logged as 0. With bounce 0.1 it stays a real
// spring, from the 0.5 left by the first case to 0.6.
TEST_F(Typed, NoAnimationSpringJumps) {
  attach();
  struct Case {
    float bounce;
    bool running;
    float logged;
  };
  for (const Case c : {Case{0.0f, false, 0.0f}, Case{0.1f, true, 0.000001f}}) {
    scene.spring1(1, prop::Scale, ValueKind::Ratio, 0.5f + c.bounce, 0.000001f, c.bounce);
    EXPECT_EQ(scene.trace_events().back().duration, c.logged);
    // A tenth of the 0.000001 s duration, short enough that the real spring is still on its way.
    scene.store.set_time(scene.store.time() + 1e-7);
    scene.frame();
    EXPECT_EQ(scene.store.is_running(1, prop::Scale), c.running);
    EXPECT_EQ(scene.store.value1(1, prop::Scale) == 0.5f + c.bounce, !c.running);
  }
}

// Property 64 has no built-in value, so the first animated write has nothing to start from and
// jumps. The second starts from that colour and runs.
TEST_F(Typed, FirstPaintPropertyWriteJumps) {
  scene.animate_color(1, 64, ValueKind::Color, Color{0.2f, 0.4f, 0.6f, 1}, Transition::of(MotionSpec::spring(0.3f, 0)));
  EXPECT_FALSE(scene.store.is_running(1, 64));
  const Color c = *scene.color(1, 64);
  EXPECT_NEAR(c.g, 0.4f, 1e-4f);
  scene.animate_color(1, 64, ValueKind::Color, Color{0.9f, 0.4f, 0.6f, 1}, Transition::of(MotionSpec::spring(0.3f, 0)));
  EXPECT_TRUE(scene.store.is_running(1, 64));
}

TEST_F(Typed, GoalGuard) {
  struct Case {
    bool guard;
    float value;
    bool still_running;
  };
  const Case cases[] = {{true, 0.5004f, true}, {true, 0.502f, false}, {false, 0.5004f, false}};
  for (const Case& c : cases) {
    // Moves the track far from 0.5, so the spring below has a distance to cover; the guard may
    // still be on from the previous case, but 0 is well outside its range.
    scene.set1(1, prop::Opacity, ValueKind::Fraction, 0.0f);
    scene.spring1(1, prop::Opacity, ValueKind::Fraction, 0.5f, 0.3f, 0.0f);
    ASSERT_TRUE(scene.store.is_running(1, prop::Opacity));
    scene.goal_guard = c.guard;
    scene.set1(1, prop::Opacity, ValueKind::Fraction, c.value);
    EXPECT_EQ(scene.store.is_running(1, prop::Opacity), c.still_running) << c.value;
  }
  scene.goal_guard = true;
  scene.set_rect(1, prop::Frame, ValueKind::Point, {0, 0, 10, 10});
  // The goal's bottom edge is 70.0008 and the write below asks for 70, a gap of 0.0008 that the
  // guard accepts.
  scene.spring_rect(1, prop::Frame, ValueKind::Point, {10, 20, 100, 50.0008f}, 0.3f, 0);
  scene.set_rect(1, prop::Frame, ValueKind::Point, {10, 20, 100, 50});
  EXPECT_TRUE(scene.store.is_running(1, prop::Frame));
}

TEST_F(Typed, SetToRestingValueChangesNothing) {
  scene.set2(1, prop::Offset, ValueKind::Point, {3, 4});
  // Settles the first write, so that a dirty mark after the repeat could come from the repeat
  // alone.
  scene.frame();
  EXPECT_FALSE(dirty(1));
  scene.set2(1, prop::Offset, ValueKind::Point, {3, 4});
  EXPECT_FALSE(dirty(1));
  scene.frame();
  EXPECT_TRUE(scene.store.changes().empty());
}

TEST_F(Typed, LaneCountMismatchStops) {
  scene.set2(1, 100, ValueKind::FreeLength, {1, 2});
  // This write reaches the store's jump, while the spring below is stopped by the check in move;
  // both must report the mismatch in the same words. The pattern is a regular expression, hence
  // the escaped parentheses.
  EXPECT_DEATH(scene.set4(1, 100, ValueKind::FreeLength, {1, 2, 3, 4}),
               "property PropId\\(100\\) of NodeId\\(1\\) was created with 2 lanes, used with 4");
  EXPECT_DEATH(scene.spring1(1, 100, ValueKind::FreeLength, 1, 0.3f, 0),
               "was created with 2 lanes, used with 1");
}

// The node lookup comes before the trace is pushed, so an unknown id leaves neither a track nor an
// event.
TEST_F(Typed, WritesToUnknownNodesDoNothing) {
  attach();
  scene.set1(77, prop::Opacity, ValueKind::Fraction, 0.5f);
  scene.spring1(77, prop::Opacity, ValueKind::Fraction, 0.5f, 0.3f, 0);
  EXPECT_FALSE(scene.store.find(77, prop::Opacity).has_value());
  EXPECT_TRUE(scene.trace_events().empty());
}

}  // namespace
}  // namespace kelp_motion
