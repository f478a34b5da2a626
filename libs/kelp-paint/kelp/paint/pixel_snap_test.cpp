/*
 * Checks the snapping functions from the two rounding helpers up to whole nodes, using rectangles
 * small enough to work out by hand. Each test owns its PixelSnap, and a test that snaps through it
 * calls begin_frame first, since that supplies the frame time used for settling and ageing. Where
 * layers and nodes are combined, snap_layer runs first because snap_instance takes the record
 * number it returns. Tests of motion keep one state across several frames or calls, so the order
 * of their steps is part of what they check.
 */
#include "kelp/paint/pixel_snap.h"

#include <gtest/gtest.h>

namespace kelp::paint::pixel_snap {
namespace {

// The two helpers treat negative halves differently: pixel(-2.5) is floor(-2.0) = -2, rounding up,
// while quantise moves -0.5/64 away from zero to -1/64.
TEST(PixelSnap, Rounding) {
  EXPECT_EQ(pixel(2.5f), 3.0f);
  EXPECT_EQ(pixel(-2.5f), -2.0f);
  EXPECT_EQ(quantise(-0.5f / 64.0f), -1.0f / 64.0f);
  EXPECT_EQ(quantise(0.5f / 64.0f), 1.0f / 64.0f);
}

TEST(PixelSnap, SnapRectEdges) {
  struct Case {
    const char* name;
    Edges rect;
    Point origin;
    Edges want;
  };
  // With the origin at 0.5, the left edge is 10.3 - 0.5 = 9.8, which rounds to 10, and the
  // origin's own rounded 1 is added back to give 11. In the last case 0.7 and 1.3 both round to 1,
  // so the far edge has to be pushed to 2 or the box would vanish.
  const std::vector<Case> cases = {
      {"plain", {10.3f, 10.3f, 20.6f, 20.6f}, {0, 0}, {10, 10, 21, 21}},
      {"fractional origin", {10.3f, 0, 20.6f, 5}, {0.5f, 0}, {11, 0, 21, 5}},
      {"span below half a pixel is untouched", {3.3f, 3.3f, 3.7f, 3.7f}, {0, 0}, {3.3f, 3.3f, 3.7f, 3.7f}},
      {"span of 0.6 becomes one pixel", {0.7f, 0.7f, 1.3f, 1.3f}, {0, 0}, {1, 1, 2, 2}},
  };
  for (const auto& c : cases) {
    PixelSnap s;
    begin_frame(s, 800, 600, 0);
    const Snapped out = snap_rect(s, 1, c.rect, c.origin, {});
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(out.rect[i], c.want[i]) << c.name << " edge " << i;
    EXPECT_TRUE(out.frame.present) << c.name;
  }
}

TEST(PixelSnap, CentredChildKeepsEqualInsets) {
  SnapFrame parent{.present = true, .quantised = {0, 0, 21, 21}, .snapped = {0, 0, 21, 21}};
  // Both insets are 5.5, since 21 - 15.5 = 5.5, and both become 6. Rounding each edge alone would
  // give 6 and 16, leaving insets of 6 and 5, which is the result expected below once the insets
  // differ.
  EXPECT_EQ(centre_span(parent, 0, 5.5f, 15.5f), (std::pair{6.0f, 15.0f}));
  EXPECT_EQ(centre_span(parent, 0, 5.5f, 15.5625f), std::nullopt);  // insets differ by 1/16
  PixelSnap s;
  begin_frame(s, 800, 600, 0);
  EXPECT_EQ(snap_rect(s, 1, {5.5f, 0, 15.5f, 4}, {0, 0}, parent).rect, (Edges{6, 0, 15, 4}));
  EXPECT_EQ(snap_rect(s, 1, {5.5f, 0, 15.5625f, 4}, {0, 0}, parent).rect, (Edges{6, 0, 16, 4}));
}

TEST(PixelSnap, InstanceQualityBlendsTowardTheSnap) {
  struct Case {
    float difference;
    float want_x0;  // rect x0 is 10.25; its snapped edge is 10
  };
  for (const Case c : {Case{0, 10}, Case{0.53125f, 10.125f}, Case{1, 10.25f}}) {
    PixelSnap s;
    begin_frame(s, 800, 600, 0);
    const Edges h = {10.25f, 0, 20, 10};
    const Edges reference = {10.25f + c.difference, 0, 20, 10};
    // Record numbers start at 1, so the 0 passed here ties the node to no layer record.
    const InstanceSnap off = snap_instance(s, 2, {}, h, reference, {0, 0}, 1, 0, {});
    // The snap fades out as the rect and its reference drift apart: a difference up to 1/16 gives
    // the full snap, 0.53125 gives 0.46875 / 0.9375 = 0.5, and 1 gives none.
    const float e = std::clamp((1.0f - c.difference) / 0.9375f, 0.0f, 1.0f);
    // The reference's snapped x0 is pixel(10.25 + difference); the result moves e of the way.
    const float snapped = pixel(quantise(10.25f + c.difference));
    EXPECT_FLOAT_EQ(off.rect[0], 10.25f + e * (snapped - 10.25f)) << c.difference;
    // Children get a frame to snap against only at full strength; a partly snapped node hands on
    // nothing.
    EXPECT_EQ(off.frame.has_value(), e >= 1.0f) << c.difference;
  }
}

TEST(PixelSnap, LayerMovementAndSettle) {
  PixelSnap s;
  const Edges start = {10, 10, 110, 60};
  begin_frame(s, 800, 600, 0.0);
  auto settle = [&](std::uint32_t n) { return s.records.at(n - 1).settle; };
  EXPECT_EQ(settle(snap_layer(s, 7, start, start, {0, 0}, false)), 1.0f);  // a new layer starts settled
  struct Step {
    // Each dx is measured from the start rect, not from the step before, so the repeated 0.5 means
    // the layer stands still. The last move is at 0.048, which puts 0.098 half way through the
    // ease and 0.148 at its end.
    double time;
    float dx;
    float want_settle;
  };
  // 1/512 px is still, 1/128 px is movement; after the last move the ease runs 0.1 s.
  const std::vector<Step> steps = {{0.016, 1.0f / 512, 1.0f}, {0.032, 1.0f / 128 + 1.0f / 512, 0.0f},
                                   {0.048, 0.5f, 0.0f},       {0.098, 0.5f, 0.5f},
                                   {0.148, 0.5f, 1.0f}};
  for (const Step& st : steps) {
    begin_frame(s, 800, 600, st.time);
    const Edges r = {start[0] + st.dx, start[1], start[2] + st.dx, start[3]};
    EXPECT_NEAR(settle(snap_layer(s, 7, r, r, {0, 0}, false)), st.want_settle, 1e-6) << st.time;
  }
}

TEST(PixelSnap, InstanceInsideASettlingLayerConverges) {
  PixelSnap s;
  const Edges node = {20.25f, 20, 40.25f, 30};
  begin_frame(s, 800, 600, 0.0);
  snap_layer(s, 7, {0, 0, 100, 100}, {0, 0, 100, 100}, {0, 0}, false);
  begin_frame(s, 800, 600, 0.016);
  // The number is taken afresh each frame, because a record belongs to the frame in which
  // snap_layer made it.
  std::uint32_t n = snap_layer(s, 7, {0.25f, 0, 100.25f, 100}, {0.25f, 0, 100.25f, 100}, {0, 0}, false);
  const InstanceSnap moving = snap_instance(s, 9, {}, node, node, {0, 0}, 1, n, {});
  EXPECT_EQ(moving.rect, (Edges{20, 20, 40, 30}));
  EXPECT_TRUE(s.converging);  // a quarter pixel from the full snap while the layer moves
  begin_frame(s, 800, 600, 0.066);  // half way through the settle
  n = snap_layer(s, 7, {0.25f, 0, 100.25f, 100}, {0.25f, 0, 100.25f, 100}, {0, 0}, false);
  snap_instance(s, 9, {}, node, node, {0, 0}, 1, n, {});
  EXPECT_TRUE(s.converging);
  begin_frame(s, 800, 600, 0.2);
  n = snap_layer(s, 7, {0.25f, 0, 100.25f, 100}, {0.25f, 0, 100.25f, 100}, {0, 0}, false);
  const InstanceSnap settled = snap_instance(s, 9, {}, node, node, {0, 0}, 1, n, {});
  // The flag was set in the frame before, so this also shows that it does not stick once the layer
  // has settled.
  EXPECT_FALSE(s.converging);
  EXPECT_EQ(settled.rect, (Edges{20, 20, 40, 30}));
}

TEST(PixelSnap, UnusedEntriesExpireAfter120Frames) {
  for (const auto& [frames, kept] : {std::pair{119u, true}, std::pair{120u, false}}) {
    PixelSnap s;
    begin_frame(s, 800, 600, 0);
    snap_layer(s, 3, {0, 0, 10, 10}, {0, 0, 10, 10}, {0, 0}, false);
    // The time stays at 0 throughout, so expiry is counted in frames rather than seconds.
    for (unsigned i = 0; i < frames; ++i) begin_frame(s, 800, 600, 0);
    EXPECT_EQ(s.layers.contains(3), kept) << frames;
  }
}

TEST(PixelSnap, DisplacedNodeKeepsItsPixelOffsetAndBlendsHome) {
  PixelSnap s;
  begin_frame(s, 800, 600, 0);
  const Edges resting = {10.4f, 10, 30.4f, 20};
  // The calls share one state and id and must run in this order: the first creates the remembered
  // offset that the later ones scale down.
  auto displaced = [&](float o) {
    const SnapDisplacement d{.present = true, .offsets = {o, 0, o, 0}, .container = {0, 0, 100, 100}, .scale = 1};
    const Edges r = {resting[0] + o, resting[1], resting[2] + o, resting[3]};
    return snap(s, 4, d, r, {0, 0}, {}).rect;
  };
  // At the start the displaced rect (10.7) is snapped as it stands (11); half way back,
  // half the remembered delta is still applied; at rest, the resting snap (10).
  EXPECT_NEAR(displaced(0.3f)[0], 11.0f, 1.0f / 64);
  // The displacement has fallen from 0.3 to 0.15, a share of 0.5, so the edge lies half way
  // between 11 and the resting 10.
  EXPECT_NEAR(displaced(0.15f)[0], 10.5f, 1.0f / 64);
  EXPECT_FLOAT_EQ(displaced(0.0f)[0], 10.0f);
}

TEST(PixelSnapDeath, RecordOutOfRange) {
  PixelSnap s;
  begin_frame(s, 800, 600, 0);
  // No layer was tracked, so record 1 does not exist; on the next line, axis 2 is neither x nor y.
  // Both must end the process instead of returning a value.
  EXPECT_DEATH(snap_instance(s, 1, {}, {}, {}, {0, 0}, 1, 1, {}), "");
  EXPECT_DEATH(centre_span({}, 2, 0, 1), "");
}

}  // namespace
}  // namespace kelp::paint::pixel_snap
