/*
 * Feeds small hand-built instance vectors to the three display list writers and compares the
 * records they leave, lane by lane. The scope tests mostly go through a helper that closes a scope
 * opened at index 0, with no surfaces; the surface test calls the writer directly because it has
 * to look at the surface afterwards. Inputs are mostly halves and small whole numbers, which
 * binary floats hold exactly, so the comparisons need no tolerance.
 */
#include "kelp/draw/display_list.h"

#include <gtest/gtest.h>

namespace kelp::draw {
namespace {

// An opening record that asks for nothing but an opacity, kept in the alpha lane of the fill.
// Every other lane a scope could use stays zero and the clip is unbounded, so a test can change
// one lane and know what stopped the fold.
Instance layer(float opacity) {
  return Instance{.fill = {0, 0, 0, opacity}, .params = {0, 8, 0, 0}, .clip = CLIP_UNBOUNDED};
}

// A plain child: unbounded clip and zero fade words leave room for a scope's clip to move onto it.
// The fill, the border and params.w are non-zero so that a fold's scaling shows in each.
Instance rect() {
  return Instance{.rect = {0, 0, 10, 10}, .radii = {4, 4, 4, 4}, .fill = {1, 1, 1, 1}, .border = {0.5f, 0, 0, 1},
                  .params = {1, 0, 0, 1}, .clip = CLIP_UNBOUNDED};
}

struct Closed {
  std::vector<Instance> instances;
  std::vector<std::uint32_t> tags;
};

// Takes both vectors by value so a case can be reused after the call. Empty tags stand for a
// runtime that keeps none, which the writer has to accept beside a non-empty instance list.
Closed close(std::vector<Instance> instances, std::vector<std::uint32_t> tags = {}) {
  std::vector<SurfaceRecord> surfaces;
  end_layer_scope(instances, surfaces, tags, 0, 0);
  return {std::move(instances), std::move(tags)};
}

TEST(EndLayerScope, EmptyPlainScopeIsRemoved) {
  const Closed c = close({layer(0.5f)}, {7});
  EXPECT_TRUE(c.instances.empty());
  // Tags run parallel to the instances, so the removed record's tag must go too, or later tags
  // would belong to the wrong instances.
  EXPECT_TRUE(c.tags.empty());
}

TEST(EndLayerScope, OneRectAtHalfOpacityFoldsIntoTheRect) {
  const Closed c = close({layer(0.5f), rect()});
  ASSERT_EQ(c.instances.size(), 1u);
  // Colours are premultiplied, so opacity scales all four lanes and not just alpha: the border's
  // red goes from 0.5 to 0.25 and its alpha from 1 to 0.5.
  EXPECT_EQ(c.instances[0].fill, (Vec4{0.5f, 0.5f, 0.5f, 0.5f}));
  EXPECT_EQ(c.instances[0].border, (Vec4{0.25f, 0, 0, 0.5f}));
  EXPECT_EQ(c.instances[0].params.w, 0.5f);
}

TEST(EndLayerScope, ClipMovesOntoAPlainRecord) {
  Instance o = layer(1.0f);
  // With opacity at 1, the clip and its fade words are all that this scope contributes. Both must
  // survive on the child, since the record that held them is removed.
  o.clip = {1, 2, 3, 4};
  o.fade = {5, 6, 7, 0};
  const Closed c = close({o, rect()});
  ASSERT_EQ(c.instances.size(), 1u);
  EXPECT_EQ(c.instances[0].clip, (Vec4{1, 2, 3, 4}));
  EXPECT_EQ(c.instances[0].fade, (UVec4{5, 6, 7, 0}));
}

// A scope that blurs, dissolves, is cached, has a hole or a turn, holds two records or
// is clipped around a clipped record keeps its end record.
TEST(EndLayerScope, ScopesThatChangeMoreThanOpacityEnd) {
  // Starts from a layer that would fold, so each case below fails to fold for the one lane it
  // changes.
  auto with = [](auto change) {
    Instance o = layer(1.0f);
    change(o);
    return o;
  };
  Instance clipped_rect = rect();
  // One record has room for one clip. Here the scope's 8 by 8 clip meets the child's own 5 by 5
  // clip, so the scope has to stay.
  clipped_rect.clip = {0, 0, 5, 5};
  const std::vector<std::vector<Instance>> cases = {
      {with([](Instance& o) { o.params.z = 2; }), rect()},
      {with([](Instance& o) { o.params.x = 1; }), rect()},
      {with([](Instance& o) { o.params.w = 1; }), rect()},
      {with([](Instance& o) { o.radii = {5, 5, 1, 3}; }), rect()},
      {with([](Instance& o) { o.border.y = 0.3f; }), rect()},
      {layer(1.0f), rect(), rect()},
      {with([](Instance& o) { o.clip = {0, 0, 8, 8}; }), clipped_rect},
      {with([](Instance& o) { o.fade.w = 0x41000000; }), rect()},
  };
  for (const auto& instances : cases) {
    const Closed c = close(instances, {1, 2, 3});
    ASSERT_EQ(c.instances.size(), instances.size() + 1);
    EXPECT_EQ(kind_of(c.instances.back()), 9);
    // Lanes set on the opening record, such as params.z = 2 in the first case, are not copied to
    // the end record.
    EXPECT_EQ(c.instances.back().params, (Vec4{0, 9, 0, 0}));
    // The end record takes the tag of the record that opened its scope, 1, and not that of the
    // last child.
    EXPECT_EQ(c.tags.back(), 1u);
  }
  // A hole or a turn matters only when the scope holds a record.
  EXPECT_TRUE(close({with([](Instance& o) { o.radii = {5, 5, 1, 3}; })}).instances.empty());
}

TEST(EndLayerScope, SurfaceRecordFolds) {
  std::vector<Instance> instances{layer(0.5f)};
  // Position 1 means drawn after the layer at index 0, so the surface lies inside the scope. Once
  // that layer is removed, the same place in the stream is index 0, and the surface's opacity
  // becomes 1 * 0.5.
  std::vector<SurfaceRecord> surfaces{SurfaceRecord{.clip = CLIP_UNBOUNDED, .stream_position = 1, .opacity = 1}};
  std::vector<std::uint32_t> tags;
  end_layer_scope(instances, surfaces, tags, 0, 0);
  EXPECT_TRUE(instances.empty());
  EXPECT_EQ(surfaces[0].opacity, 0.5f);
  EXPECT_EQ(surfaces[0].stream_position, 0u);
}

TEST(PushEffectSlot, WrappedBelowFullOpacity) {
  const EffectBox box{.rect = {1, 2, 3, 4}, .clip = {0, 0, 9, 9}};
  const Effect effect{.strength = 2, .params = {1, 2, 3, 4}, .flag = true, .word = 0x00030005};
  std::vector<Instance> one;
  EXPECT_FALSE(push_effect_slot(one, effect, box, 0.5f, 1.0f).wrapped);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].params, (Vec4{1, 12, 1, 0.5f}));
  // The effect's word is split into its 16-bit halves, low half first: 0x00030005 gives 5 and then
  // 3.
  EXPECT_EQ(one[0].border, (Vec4{5, 3, 0, 0}));
  std::vector<Instance> three;
  // The last two arguments are amount and opacity. Only the opacity causes the wrapping: the call
  // above had amount 0.5 at full opacity and appended a single record.
  const EffectSlot slot = push_effect_slot(three, effect, box, 1.0f, 0.5f);
  ASSERT_EQ(three.size(), 3u);
  EXPECT_EQ(slot.slot_index, 1u);
  EXPECT_EQ(kind_of(three[0]), 8);
  EXPECT_EQ(three[0].fill.w, 0.5f);
  EXPECT_EQ(three[0].clip, box.clip);
  // The enclosing layer already carries the box's clip, so the slot inside it is left unbounded.
  EXPECT_EQ(three[1].clip, CLIP_UNBOUNDED);
  EXPECT_EQ(kind_of(three[2]), 9);
}

TEST(PushBackdropBlur, RecordAndEffectiveRadius) {
  std::vector<Instance> instances;
  const OuterClip outer{.rect = {0, 0, 50, 50}, .radii = {8, 8, 8, 8}};
  const float r = push_backdrop_blur(instances, {.rect = {5, 5, 20, 10}, .radii = {7, 2, 2, 2}, .continuous = true},
                                     {.clip = {-10, -10, 100, 100}}, outer, 4, 2, 0.75f);
  // The first corner asks for 7, but half the shorter side of the 20 by 10 box is 5; the minus
  // sign marks continuous corners. The record itself keeps the uncut 7.
  EXPECT_EQ(r, -5.0f);
  ASSERT_EQ(instances.size(), 1u);
  const Instance& i = instances[0];
  EXPECT_EQ(i.radii, (Vec4{-7, -2, -2, -2}));
  EXPECT_EQ(i.params, (Vec4{8, 13, 0, 2}));
  EXPECT_EQ(i.fill, (Vec4{0, 0, 0, 0.75f}));
  // The outer rectangle lies wholly inside the -10..100 clip, so the overlap of the two is the
  // outer rectangle.
  EXPECT_EQ(i.clip, outer.rect);
  EXPECT_EQ(i.fade.w, 0x41000000u);  // the outer radii round the clip it became
}

}  // namespace
}  // namespace kelp::draw
