/*
 * Checks turned-layer geometry, the clip a node ends up with in window space, and the composites
 * that open a layer. The geometry cases build a layer list through turned_rect and pass the index
 * it returned into the next call, so nesting depends on call order. The clip cases look layers up
 * in such a list by the same numbering from 1. The paint cases hand over a ClipState by reference
 * and check both the appended instances and what the call left in that state.
 */
#include "kelp/runtime/reads/turn.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "kelp/runtime/reads/effective_clip.h"

namespace kelp::runtime {
namespace {

using draw::CLIP_UNBOUNDED;
using draw::Vec4;

// Rounded to float, so its cosine is tiny rather than exactly zero; values that went through a
// quarter turn need a tolerance.
constexpr float kQuarter = std::numbers::pi_v<float> / 2;

// The tolerance is absolute and per edge; a NaN edge fails, as its difference is never within it.
void expect_near(const Vec4& got, const Vec4& want) {
  EXPECT_NEAR(got.x, want.x, 1e-4f);
  EXPECT_NEAR(got.y, want.y, 1e-4f);
  EXPECT_NEAR(got.z, want.z, 1e-4f);
  EXPECT_NEAR(got.w, want.w, 1e-4f);
}

struct Mapped {
  float x, y;
};
Mapped apply(const Affine& m, float x, float y) { return {m.a * x + m.b * y + m.tx, m.c * x + m.d * y + m.ty}; }

// The samples lie at half of kMinAngle and at ten times it, in both signs. Infinity passes the
// magnitude test, so it is refused for not being finite.
TEST(Turn, OnlyFiniteTurnsAboveAMillionthAreTurned) {
  EXPECT_FALSE(turn::is_turned(0.0000005f));
  EXPECT_FALSE(turn::is_turned(-0.0000005f));
  EXPECT_TRUE(turn::is_turned(0.00001f));
  EXPECT_TRUE(turn::is_turned(-0.00001f));
  EXPECT_FALSE(turn::is_turned(NAN));
  EXPECT_FALSE(turn::is_turned(INFINITY));
}

// With cosine 0 and sine 1 the map about (10, 10) is x' = 20 - y, y' = x, which takes (20, 10) to
// (10, 20) and leaves the pivot in place.
TEST(Turn, RotationTurnsClockwiseAboutThePivot) {
  const Affine m = turn::rotation_about(kQuarter, 10, 10);
  const Mapped right = apply(m, 20, 10);  // right of the pivot goes below it (y grows down)
  EXPECT_NEAR(right.x, 10, 1e-5f);
  EXPECT_NEAR(right.y, 20, 1e-5f);
  const Mapped pivot = apply(m, 10, 10);
  EXPECT_NEAR(pivot.x, 10, 1e-5f);
  EXPECT_NEAR(pivot.y, 10, 1e-5f);
}

TEST(Turn, UnturnedElementsTakeTheCurrentLayer) {
  std::vector<TurnedLayer> layers;
  const turn::TurnedRect none = turn::turned_rect(layers, 0, false, {}, 0);
  EXPECT_FALSE(none.layer);
  EXPECT_EQ(none.index, 0u);
  const turn::TurnedRect first =
      turn::turned_rect(layers, 0, true, {.rect = {0, 0, 10, 10}, .pivot_x = 5, .pivot_y = 5, .clip = {0, 0, 50, 50}}, 1);
  EXPECT_EQ(first.index, 1u);
  EXPECT_EQ(layers.size(), 1u);
  // Index 1 names layers[0]. The result carries that layer's own angle of 1, not the 0 passed in
  // this call.
  const turn::TurnedRect inside = turn::turned_rect(layers, 1, false, {}, 0);
  ASSERT_TRUE(inside.layer);
  EXPECT_EQ(inside.layer->angle, 1);
  EXPECT_EQ(inside.index, 1u);
  EXPECT_EQ(layers.size(), 1u);
}

TEST(Turn, NestedLayersTurnAboutTheInnerPivotThenTheOuter) {
  std::vector<TurnedLayer> layers;
  const turn::TurnedRect outer = turn::turned_rect(
      layers, 0, true, {.rect = {0, 0, 100, 100}, .pivot_x = 0, .pivot_y = 0, .clip = {-30, -30, 30, 30}}, kQuarter);
  // Passing outer.index makes the first layer the parent; with 0 the transform and clip would stay
  // relative to the window alone.
  const turn::TurnedRect inner = turn::turned_rect(
      layers, outer.index, true, {.rect = {10, 0, 10, 10}, .pivot_x = 10, .pivot_y = 0, .clip = {10, 0, 20, 5}},
      kQuarter);
  ASSERT_TRUE(inner.layer);
  EXPECT_EQ(inner.index, 2u);
  EXPECT_EQ(inner.layer->angle, kQuarter);  // angles are not added
  EXPECT_EQ(inner.layer->pivot_x, 10);
  // (20, 0) turns a quarter about (10, 0) to (10, 10), then about (0, 0) to (-10, 10).
  const Mapped p = apply(inner.layer->transform, 20, 0);
  EXPECT_NEAR(p.x, -10, 1e-5f);
  EXPECT_NEAR(p.y, 10, 1e-5f);
  // The inner clip mapped by the outer turn, (-5, 10, 0, 20), cut by the outer clip.
  expect_near(inner.layer->clip, {-5, 10, 0, 20});
  // An unbounded clip leaves the parent's clip exactly as it was, hence the exact comparison. The
  // parent is again the first layer, although the list already holds two.
  const turn::TurnedRect unbounded =
      turn::turned_rect(layers, outer.index, true, {.rect = {}, .pivot_x = 0, .pivot_y = 0, .clip = CLIP_UNBOUNDED}, 1);
  EXPECT_EQ(unbounded.layer->clip, (Vec4{-30, -30, 30, 30}));
}

TEST(EffectiveClip, ThroughTheNodesLayer) {
  const Vec4 own{0, 0, 10, 20};
  std::vector<TurnedLayer> layers;
  // Only the record appended to the list matters here, so the result is dropped. Its left edge of
  // -15 is chosen to cut into the box that the turned `own` maps to.
  turn::turned_rect(layers, 0, true, {.rect = {}, .pivot_x = 0, .pivot_y = 0, .clip = {-15, -100, 100, 100}}, kQuarter);
  const std::vector<PaintEntry> entries{
      {.clip = own},                                   // no layer
      {.clip = CLIP_UNBOUNDED},                        // no layer, unbounded
      {.clip = own, .layer = 1},                       // turned a quarter about (0, 0)
      {.clip = CLIP_UNBOUNDED, .layer = 1},            // unbounded inside the layer
      {.clip = own, .layer = 2},                       // a layer beyond the list
      {.clip = {NAN, 0, 10, 20}, .layer = 1},          // NaN edges give way to the layer's
  };
  EXPECT_EQ(effective_clip_rect(0, entries, layers), own);
  EXPECT_EQ(effective_clip_rect(1, entries, layers), CLIP_UNBOUNDED);
  // The quarter turn is x' = -y, y' = x, so y from 0 to 20 becomes x from -20 to 0, and x from 0
  // to 10 becomes y from 0 to 10.
  expect_near(effective_clip_rect(2, entries, layers), {-15, 0, 0, 10});  // (-20, 0, 0, 10) cut at -15
  EXPECT_EQ(effective_clip_rect(3, entries, layers), (Vec4{-15, -100, 100, 100}));
  EXPECT_EQ(effective_clip_rect(4, entries, layers), own);
  // The NaN x0 enters both mapped coordinates, since each sums a term in x. The bottom edge
  // therefore comes from the layer as 100, where a finite box would have given 10.
  const Vec4 nan_edges = effective_clip_rect(5, entries, layers);
  EXPECT_EQ(nan_edges.x, -15);
  EXPECT_EQ(nan_edges.w, 100);
  EXPECT_EQ(effective_clip_rect(std::nullopt, entries, layers), CLIP_UNBOUNDED);
  // Six entries make 5 the last valid index; one past it is treated like no node at all.
  EXPECT_EQ(effective_clip_rect(6, entries, layers), CLIP_UNBOUNDED);
}

}  // namespace
}  // namespace kelp::runtime

namespace kelp::runtime {
namespace {

using draw::CLIP_UNBOUNDED;
using draw::Vec4;

// The clip and fade in force must move onto the composite before the state is reset, because the
// call overwrites the state it reads from.
TEST(PaintTurned, OpensTheLayerAndHandsTheClipOver) {
  std::vector<draw::Instance> instances;
  std::vector<turn::LayerOwner> owners;
  turn::ClipState clip{.clip = {0, 0, 100, 100}, .fade_widths = {2, 0, 0, 0}, .fade_rect = {0, 0, 100, 100}, .corner = {}};
  turn::paint_turned(instances, owners, 7, 3, {10, 10, 20, 20}, {.angle = 0.5f, .pivot_x = 20, .pivot_y = 20}, clip);
  ASSERT_EQ(instances.size(), 1u);
  const draw::Instance& layer = instances[0];
  EXPECT_EQ(layer.params, (Vec4{0, 8, 0, 0}));
  // The turn travels in the border: angle in y, pivot in z and w.
  EXPECT_EQ(layer.border, (Vec4{0, 0.5f, 20, 20}));
  EXPECT_EQ(layer.fill, (Vec4{0, 0, 0, 1}));
  EXPECT_EQ(layer.clip, (Vec4{0, 0, 100, 100}));
  EXPECT_EQ(layer.fade, draw::pack_clip_fade({2, 0, 0, 0}, {0, 0, 100, 100}, {0, 0, 100, 100}));
  EXPECT_EQ(owners, (std::vector<turn::LayerOwner>{{.node = 7, .instance = 0, .scope = 3}}));
  EXPECT_EQ(clip.clip, CLIP_UNBOUNDED);  // inside the layer nothing is clipped
  EXPECT_EQ(clip.fade_widths, (std::array<float, 4>{}));
}

TEST(PaintTurned, PendingCornerClips) {
  const std::array<float, 4> radii{6, 6, 6, 6};
  std::vector<draw::Instance> instances;
  // The corner rect ends at 50, within the clip's 100, so nothing of it needs cutting by the old
  // clip.
  std::vector<turn::LayerOwner> owners;
  // Inside the clip in force: one composite, clipped to the corner clip with its radii.
  turn::ClipState inside{.clip = {0, 0, 100, 100}, .corner = turn::CornerClip{.rect = {10, 10, 50, 50}, .radii = radii}};
  turn::paint_turned(instances, owners, 1, 0, {10, 10, 40, 40}, {.angle = 1}, inside);
  ASSERT_EQ(instances.size(), 1u);
  EXPECT_EQ(instances[0].clip, (Vec4{10, 10, 50, 50}));
  EXPECT_EQ(instances[0].fade.w, draw::pack_clip_radii({10, 10, 50, 50}, radii));
  // Guards the comparison above, which would also hold if both words were zero.
  EXPECT_NE(instances[0].fade.w, 0u);
  EXPECT_FALSE(inside.corner);
  // Reaching outside: an upright composite with the old clip first.
  instances.clear();
  // Owner records store positions in the instance list, so both lists are emptied together.
  owners.clear();
  // The corner rect reaches 50 while the clip stops at 30, so a single composite would have to
  // carry two clips.
  turn::ClipState outside{.clip = {0, 0, 30, 30}, .corner = turn::CornerClip{.rect = {10, 10, 50, 50}, .radii = radii}};
  turn::paint_turned(instances, owners, 1, 0, {10, 10, 40, 40}, {.angle = 1}, outside);
  ASSERT_EQ(instances.size(), 2u);
  EXPECT_EQ(instances[0].border, (Vec4{}));
  EXPECT_EQ(instances[0].clip, (Vec4{0, 0, 30, 30}));
  EXPECT_EQ(instances[0].fade.w, 0u);
  EXPECT_EQ(instances[1].border.y, 1);
  // The corner clip stays whole, not cut to 30; the composite before it holds that limit.
  EXPECT_EQ(instances[1].clip, (Vec4{10, 10, 50, 50}));
  EXPECT_EQ(instances[1].fade.w, draw::pack_clip_radii({10, 10, 50, 50}, radii));
  EXPECT_EQ(owners[1].instance, 1u);
}

}  // namespace
}  // namespace kelp::runtime
