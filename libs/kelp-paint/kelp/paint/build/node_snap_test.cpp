#include "kelp/paint/build/node_snap.h"

#include <gtest/gtest.h>

namespace kelp::paint::build {
namespace {

// A node at 10.25 .. 30.25 x 10 .. 20 device pixels, at device scale 1.
NodeSnapInputs still_node() {
  return {.node = 7,
          .device_rect = {10.25f, 10, 30.25f, 20},
          .layout_rect = {10.25f, 10, 30.25f, 20},
          .scene_rect = {10.25f, 10, 20, 10},
          .snappable = true,
          .in_view = true};
}

TEST(NodeSnap, AnchoredNodeOpensALayerOnlyWhenMovedOrScaled) {
  struct Case {
    const char* what;
    bool anchored, identity, own_scale;
    bool opens;
  };
  const Case cases[] = {
      {"anchored under an inherited scale of 2", true, false, false, true},
      {"anchored under scale 1 with equal origins", true, true, false, false},
      {"not anchored under an inherited scale", false, false, false, false},
      {"a scale of its own", false, false, true, true},
  };
  for (const Case& c : cases) {
    pixel_snap::PixelSnap state;
    pixel_snap::begin_frame(state, 100, 100, 0);
    NodeSnapInputs in = still_node();
    in.anchored = c.anchored;
    in.identity = c.identity;
    in.own_scale = c.own_scale;
    in.inherited_layer = 5;
    const SnapLayer layer = snap_layer_of(state, in);
    EXPECT_EQ(layer.index, c.opens ? 1u : 5u) << c.what;
    EXPECT_EQ(state.records.size(), c.opens ? 1u : 0u) << c.what;
    if (!c.opens) {
      EXPECT_EQ(layer.strength, 0.0f) << c.what;
    }
  }
}

// The strength is how nearly the painted rectangle sits on the layout rectangle on the
// grid: whole within 1/16 px, none from 1 px on.
TEST(NodeSnap, LayerStrengthFollowsTheLayoutRectangle) {
  struct Case {
    float painted_x1;
    float strength;
  };
  for (const Case c : {Case{30.25f, 1}, Case{30.75f, 0.5f / 0.9375f}, Case{31.5f, 0}}) {
    pixel_snap::PixelSnap state;
    pixel_snap::begin_frame(state, 100, 100, 0);
    NodeSnapInputs in = still_node();
    in.own_scale = true;
    in.device_rect.z = c.painted_x1;
    EXPECT_FLOAT_EQ(snap_layer_of(state, in).strength, c.strength) << c.painted_x1;
  }
}

// A node in a cached layer settles its layer at once; elsewhere a layer that moved eases
// its snap back in.
TEST(NodeSnap, LayerInsideACachedLayerSettlesAtOnce) {
  for (const bool immediate : {false, true}) {
    pixel_snap::PixelSnap state;
    NodeSnapInputs in = still_node();
    in.own_scale = true;
    in.immediate = immediate;
    pixel_snap::begin_frame(state, 100, 100, 0);
    snap_layer_of(state, in);
    pixel_snap::begin_frame(state, 100, 100, 0.016);
    in.device_rect.x += 3;
    in.device_rect.z += 3;
    snap_layer_of(state, in);  // moving
    pixel_snap::begin_frame(state, 100, 100, 0.032);
    const SnapLayer still = snap_layer_of(state, in);
    EXPECT_EQ(state.records[still.index - 1].settle == 1.0f, immediate) << immediate;
  }
}

TEST(NodeSnap, TailsAreTheDistanceFromTheRestingRectangle) {
  NodeSnapInputs in = still_node();
  in.device_scale = 2;
  in.scene_rect = {12, 10, 20, 14};
  in.changed_rect = kelp_motion::Rect{10, 9, 20, 10};
  const pixel_snap::SnapDisplacement grown_by_layout = [&] {
    NodeSnapInputs g = in;
    g.grows = true;
    return tails_of(g);
  }();
  const pixel_snap::SnapDisplacement t = tails_of(in);
  ASSERT_TRUE(t.present);
  EXPECT_EQ(t.offsets, (pixel_snap::Edges{4, 2, 4, 10}));  // bottom: (10 + 14 - 9 - 10) x 2
  EXPECT_EQ(t.container, (pixel_snap::Edges{10, 9, 30, 19}));
  EXPECT_EQ(t.scale, 1.0f);
  EXPECT_EQ(grown_by_layout.offsets[3], 2.0f);  // a growing row's bottom follows its top
  in.anchored = true;
  EXPECT_FALSE(tails_of(in).present);
  in.anchored = false;
  in.changed_rect.reset();
  EXPECT_FALSE(tails_of(in).present);
}

TEST(NodeSnap, StillNodeIsSnappedPlainly) {
  pixel_snap::PixelSnap state;
  pixel_snap::begin_frame(state, 100, 100, 0);
  PlainSnapMemo memo;
  begin_plain_snap_memo(memo, 1);
  const NodeSnap s = snap_node(state, memo, still_node());
  EXPECT_EQ(s.rect, (Vec4{10, 10, 30, 20}));
  EXPECT_TRUE(s.snap_word);
  EXPECT_FALSE(s.snap_flag);
  EXPECT_TRUE(s.reference.present);
  EXPECT_EQ(s.reference.snapped, (pixel_snap::Edges{10, 10, 30, 20}));
}

TEST(NodeSnap, NodeOutOfViewIsNotSnapped) {
  pixel_snap::PixelSnap state;
  pixel_snap::begin_frame(state, 100, 100, 0);
  PlainSnapMemo memo;
  begin_plain_snap_memo(memo, 1);
  state.memos[7] = {};
  NodeSnapInputs in = still_node();
  in.in_view = false;
  const NodeSnap s = snap_node(state, memo, in);
  EXPECT_EQ(s.rect, in.device_rect);
  EXPECT_FALSE(s.snap_word);
  EXPECT_FALSE(s.reference.present);
  EXPECT_TRUE(state.memos.contains(7));  // no snapping call touched its history
}

// A scaled node is snapped as far as its painted rectangle sits on its layout rectangle:
// at twice its size not at all, and nothing is handed to its children.
TEST(NodeSnap, ScaledNodeIsSnappedAsFarAsItSitsOnItsLayout) {
  struct Case {
    const char* what;
    Vec4 painted;
    float x0;
    bool handed_on;
  };
  const Case cases[] = {
      {"twice the size", {0.25f, 5, 40.25f, 25}, 0.25f, false},
      {"on its layout", {10.25f, 10, 30.25f, 20}, 10, true},
  };
  for (const Case& c : cases) {
    pixel_snap::PixelSnap state;
    pixel_snap::begin_frame(state, 100, 100, 0);
    PlainSnapMemo memo;
    begin_plain_snap_memo(memo, 1);
    NodeSnapInputs in = still_node();
    in.identity = false;
    in.total_scale = 2;
    in.device_rect = c.painted;
    const NodeSnap s = snap_node(state, memo, in);
    EXPECT_TRUE(s.snap_flag) << c.what;
    EXPECT_FLOAT_EQ(s.rect.x, c.x0) << c.what;
    EXPECT_EQ(s.snap_word, c.handed_on) << c.what;
  }
}

// A node its motion has moved 0.3 px from where it rests keeps the pixel offset it had
// when the move began and reaches its resting snap as the move ends.
TEST(NodeSnap, MovedNodeBlendsToItsRestingSnap) {
  pixel_snap::PixelSnap state;
  pixel_snap::begin_frame(state, 100, 100, 0);
  PlainSnapMemo memo;
  begin_plain_snap_memo(memo, 1);
  const auto at = [&](float offset) {
    NodeSnapInputs in = still_node();
    in.device_rect = {10.4f + offset, 10, 30.4f + offset, 20};
    in.scene_rect = {10.4f + offset, 10, 20, 10};
    if (offset != 0) in.changed_rect = kelp_motion::Rect{10.4f, 10, 20, 10};
    return snap_node(state, memo, in);
  };
  const NodeSnap start = at(0.3f);
  EXPECT_TRUE(start.snap_flag);
  EXPECT_NEAR(start.rect.x, 11, 1.0f / 64);  // 10.7 snapped as it stands
  EXPECT_NEAR(at(0.15f).rect.x, 10.5f, 1.0f / 64);
  const NodeSnap rest = at(0);
  EXPECT_FALSE(rest.snap_flag);
  EXPECT_FLOAT_EQ(rest.rect.x, 10);
}

}  // namespace
}  // namespace kelp::paint::build
