/*
 * Runs fly on hand-built states and compares the resulting state and record with exact values. One
 * table covers the choice of clip and the reset of inherited fields, one the mix of start offset
 * and resting translation, and one the velocity sampled between two calls.
 */
#include "kelp/paint/build/flying.h"

#include <gtest/gtest.h>

namespace kelp::paint::build {
namespace {

// The state a node inherits inside a translucent, turned, clipped container.
PaintState inside_container() {
  // The fields checked after the reset start away from their fresh values, so a reset that is left
  // out shows up as a failure.
  PaintState st;
  st.opacity = 0.5f;
  st.layer_opacity = 0.5f;
  st.turn_layer = 1;
  st.child_clip = {.rect = {10, 10, 50, 50}, .fades = {0, 4, 0, 0}, .origin = {10, 10, 50, 50}};
  st.clip = st.child_clip;
  st.translation = {20, 30};
  // Part of the translation above: taking it back from {20, 30} gives the {15, 25} expected below.
  st.travel_delta = {5, 5};
  st.blur = 3;
  st.zoom = 2;
  st.base_zoom = 1;
  st.in_cached_layer = true;
  st.culled = true;
  return st;
}

TEST(FlyingNodes, FreshStateWithItsOwnClip) {
  struct Case {
    const char* what;
    bool record;
    bool turned_clip;
    Vec4 clip;
  } cases[] = {
      {"with a record: no clip", true, false, draw::CLIP_UNBOUNDED},
      {"turned parent: the parent's clip through its turn", false, true, {0, 0, 70, 70}},
      {"otherwise the ancestors' clip", false, false, {10, 10, 50, 50}},
  };
  for (const Case& c : cases) {
    PaintState st = inside_container();
    // With the turn layer at 0 the choice falls through to the child clip; the record row returns
    // before looking at it.
    if (!c.turned_clip) st.turn_layer = 0;
    FlightRecord r{.node = 1, .start_offset = {0, 0}};
    // Full progress on both axes leaves nothing of the start offset, so the rows with and without
    // a record share one expected translation.
    fly(st, {.record = c.record ? &r : nullptr,
             .parent_turn_clip = c.turned_clip ? std::optional(Vec4{0, 0, 70, 70}) : std::nullopt,
             .travel = std::array<float, 2>{1, 1}});
    EXPECT_EQ(st.clip.rect, c.clip) << c.what;
    EXPECT_EQ(st.child_clip.rect, c.clip) << c.what;
    EXPECT_EQ(st.opacity, 1) << c.what;
    EXPECT_EQ(st.layer_opacity, 1);
    EXPECT_EQ(st.turn_layer, 0u);
    EXPECT_EQ(st.blur, 0);
    // The zoom falls back to base_zoom, not to the inherited 2.
    EXPECT_EQ(st.zoom, 1);
    EXPECT_FALSE(st.culled);
    EXPECT_FALSE(st.in_cached_layer);
    EXPECT_EQ(st.translation, (std::array<float, 2>{15, 25}));
  }
}

// The resting place is {15, 25}. At progress {0.5, 0.2} the node is at 15 + (-100 - 15) * 0.5 =
// -42.5 across and 25 + (40 - 25) * 0.8 = 37 down. With no progress given it rests.
TEST(FlyingNodes, TranslationAlongTheTravel) {
  struct Case {
    std::optional<std::array<float, 2>> travel;
    std::array<float, 2> want;
  } cases[] = {
      {std::array<float, 2>{0, 0}, {-100, 40}},
      {std::array<float, 2>{1, 1}, {15, 25}},
      {std::array<float, 2>{0.5f, 0.2f}, {-42.5f, 37}},
      {std::nullopt, {15, 25}},
  };
  for (const Case& c : cases) {
    PaintState st = inside_container();
    FlightRecord r{.node = 1, .start_offset = {-100, 40}};
    fly(st, {.record = &r, .travel = c.travel});
    EXPECT_EQ(st.translation, c.want);
  }
}

TEST(FlyingNodes, VelocityBetweenFramesOfOneCommit) {
  struct Case {
    std::uint64_t generation;
    double time;
    std::array<float, 2> velocity;
  } cases[] = {
      {7, 1.016, {625, 0}},
      {8, 1.016, {0, 0}},  // a commit between the frames
      {7, 1.0, {0, 0}},    // no time passed
  };
  for (const Case& c : cases) {
    // The previous sample is at offset 0 and time 1.0, so moving 10 in 0.016 gives 625. The other
    // rows keep the zero velocity the record starts with.
    FlightRecord r{.node = 1, .sample_time = 1.0, .sample_generation = 7, .sampled = true, .last_offset = {0, 0}};
    PaintState st;
    st.translation = {10, 0};
    fly(st, {.record = &r, .time = c.time, .generation = c.generation});
    EXPECT_NEAR(r.velocity[0], c.velocity[0], 0.01f);
    EXPECT_EQ(r.velocity[1], c.velocity[1]);
    // The offset and generation are stored in every row, also where no velocity is taken.
    EXPECT_EQ(r.last_offset, (std::array<float, 2>{10, 0}));
    EXPECT_EQ(r.sample_generation, c.generation);
  }
}

}  // namespace
}  // namespace kelp::paint::build
