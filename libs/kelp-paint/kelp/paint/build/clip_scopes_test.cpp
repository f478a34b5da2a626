/*
 * Exercises the clip and group scope steps on hand-built paint state, then reads what they
 * appended to the display list. The clip tests run narrow_clip and open_clip_scopes through one
 * fixture and look at both the composites and the state left for the children. The group and
 * cutout tests call apply_group directly, so they set by hand the state and clip outcome that the
 * clip steps would otherwise have produced. An empty instance list means that the node's own
 * instances can carry the clip or opacity themselves.
 */
#include "kelp/paint/build/clip_scopes.h"

#include <gtest/gtest.h>

namespace kelp::paint::build {
namespace {

// Members are initialised in declaration order, so `list`, `springs` and `storage` must stay above
// the `out` and `stack` that are built from them.
struct Fixture {
  draw::DisplayList list;
  std::vector<std::uint32_t> springs;
  std::vector<LayerScopeEntry> storage;
  Stream out{list, springs};
  LayerScopeStack stack{storage};

  // The node's clip steps as the build runs them, with no backdrop between them.
  ClipOutcome clip(PaintState& st, const ClipInputs& in) {
    // open_clip_scopes takes the outcome of narrow_clip by reference, so the returned value is the
    // one after both steps.
    ClipOutcome outcome = narrow_clip(st, in);
    open_clip_scopes(out, stack, st, in, outcome);
    return outcome;
  }
};

// 6 points at device scale 2 are 12 px, but half the shorter side of a 40 x 10 box is 5, so 5
// wins.
TEST(ClipRadii, ClampedToHalfTheShorterSide) {
  // Clip radius 6 at geometry scale 1, device scale 2, on a 40 x 10 px box.
  EXPECT_EQ(clip_radii({6, 6, 6, 6}, 1, 2, 40, 10, false), (Radii4{5, 5, 5, 5}));
  // The sign carries the continuous-corner choice, while the limit of 5 applies to the magnitude.
  // A square corner has no shape to mark and stays 0.
  EXPECT_EQ(clip_radii({6, 0, 6, 6}, 1, 2, 40, 10, true), (Radii4{-5, 0, -5, -5}));
}

// The state below a parent that clips to `rect` with radius `r`: the rounded clip is still
// pending, and both rectangular clips already equal its rect.
PaintState pending_parent(const Vec4& rect, float r) {
  PaintState st;
  st.pending_rounded_clip = RoundedClip{rect, {r, r, r, r}};
  st.clip.rect = rect;
  st.child_clip.rect = rect;
  return st;
}

// The radius of 8 affects just the 8 px squares at the parent's corners. A child inset by 20 px on
// every side cannot touch them, so the plain rectangle is enough and the rounded clip is dropped.
TEST(ClipState, ChildWellInsideDropsTheRoundedClip) {
  Fixture f;
  PaintState st = pending_parent({0, 0, 200, 100}, 8);
  const ClipOutcome c = f.clip(st, {.node_rect = {20, 20, 180, 80}});
  EXPECT_FALSE(st.pending_rounded_clip);
  EXPECT_FALSE(c.any_round);
  EXPECT_EQ(st.clip.rect, (Vec4{0, 0, 200, 100}));
  EXPECT_TRUE(f.list.instances.empty());
}

// The child covers the parent's top left corner, so the rounding still matters. It has no clip of
// its own, which leaves the single rounded slot of its instances free for the parent's clip.
TEST(ClipState, ChildInTheCornerKeepsItPendingWithoutALayer) {
  Fixture f;
  PaintState st = pending_parent({0, 0, 200, 100}, 8);
  const ClipOutcome c = f.clip(st, {.node_rect = {0, 0, 50, 50}});
  EXPECT_TRUE(c.any_round);
  EXPECT_TRUE(st.pending_rounded_clip);
  EXPECT_TRUE(f.list.instances.empty());
}

// Two different rounded clips now meet, radius 8 from the parent and radius 4 from the child. The
// parent's goes into the composite and the child's becomes the pending one for what is drawn
// inside.
TEST(ClipState, ClippingChildInTheCornerBakesItsParentsRoundedClip) {
  Fixture f;
  PaintState st = pending_parent({0, 0, 200, 100}, 8);
  const ClipOutcome c = f.clip(st, {.owner = 3, .node_rect = {0, 0, 50, 50}, .clip_radii = Radii4{4, 4, 4, 4}});
  EXPECT_TRUE(c.own_round);
  ASSERT_EQ(f.list.instances.size(), 1u);
  const draw::Instance& scope = f.list.instances[0];
  // y holds the instance kind, 8 for a scope composite; the mark in x and the blur in z stay 0
  // because this scope exists for clipping alone.
  EXPECT_EQ(scope.params, (Vec4{0, 8, 0, 0}));
  EXPECT_EQ(scope.clip, (Vec4{0, 0, 200, 100}));
  EXPECT_EQ(scope.fade.w, draw::pack_clip_radii({0, 0, 200, 100}, {8, 8, 8, 8}));
  EXPECT_EQ(scope.rect, (Vec4{0, 0, 50, 50}));
  ASSERT_EQ(f.stack.size(), 1u);
  EXPECT_EQ(f.stack.entries()[0].owner, 3u);
  EXPECT_EQ(st.pending_rounded_clip, (RoundedClip{{0, 0, 50, 50}, {4, 4, 4, 4}}));
  EXPECT_EQ(st.clip.rect, (Vec4{0, 0, 50, 50}));
}

// Rect and radii equal the pending clip, so applying the child's clip as well would cut nothing
// more and needs no layer.
TEST(ClipState, IdenticalPendingClipOpensNothing) {
  Fixture f;
  PaintState st = pending_parent({0, 0, 50, 50}, 4);
  f.clip(st, {.node_rect = {0, 0, 50, 50}, .clip_radii = Radii4{4, 4, 4, 4}});
  EXPECT_TRUE(f.list.instances.empty());
}

// The outer clip starts at y 100, inside the container's span of 50 to 250, so the visible part is
// not the container's own rounded rect. The outer rectangle is therefore applied by a scope, and
// the rounding stays relative to the container.
TEST(ClipState, OuterRectClipCuttingARoundedContainerIsBaked) {
  Fixture f;
  PaintState st;
  st.clip = {.rect = {0, 100, 400, 300}, .fades = {0, 20, 0, 0}, .origin = {0, 100, 400, 300}};
  f.clip(st, {.node_rect = {10, 50, 390, 250}, .clip_radii = Radii4{12, 12, 12, 12}});
  ASSERT_EQ(f.list.instances.size(), 1u);
  const draw::Instance& bake = f.list.instances[0];
  EXPECT_EQ(bake.clip, (Vec4{0, 100, 400, 300}));
  // No rounded clip was pending, so the bake carries only the rectangle and its soft edge.
  EXPECT_EQ(bake.fade.w, 0u);
  EXPECT_NE(bake.fade.x, 0u);  // the soft top edge travels with the bake
  // Inside the layer the container's own rounded clip is pending against its rect.
  EXPECT_EQ(st.clip.rect, (Vec4{10, 50, 390, 250}));
  // The fade now belongs to the bake; left in the state, it would be applied a second time inside
  // the layer.
  EXPECT_EQ(st.clip.fades, (Fades4{}));
}

// Culling suppresses the composite but not the narrowing: the pending clip ends up the same as for
// the clipping child that is drawn.
TEST(ClipState, CulledNodeNarrowsWithoutScopes) {
  Fixture f;
  PaintState st = pending_parent({0, 0, 200, 100}, 8);
  f.clip(st, {.node_rect = {0, 0, 50, 50}, .clip_radii = Radii4{4, 4, 4, 4}, .culled = true});
  EXPECT_TRUE(f.list.instances.empty());
  EXPECT_EQ(st.pending_rounded_clip, (RoundedClip{{0, 0, 50, 50}, {4, 4, 4, 4}}));
}

// The radii are present but all zero, so the node does clip its children, yet nothing rounded
// becomes pending.
TEST(ClipState, ZeroRadiiClipIsARectangle) {
  Fixture f;
  PaintState st;
  const ClipOutcome c = f.clip(st, {.node_rect = {10, 10, 50, 50}, .clip_radii = Radii4{}});
  EXPECT_FALSE(c.own_round);
  EXPECT_FALSE(st.pending_rounded_clip);
  EXPECT_EQ(st.clip.rect, (Vec4{10, 10, 50, 50}));
  EXPECT_EQ(st.child_clip.rect, (Vec4{10, 10, 50, 50}));
}

// The opacity must land in one place: in the composite when a scope opens, otherwise in the factor
// for the node's own instances. A culled node opens nothing and still gets factor 1. The last two
// columns are compared just for rows that open a scope.
TEST(GroupScope, OpacityCountedOnce) {
  struct Case {
    const char* what;
    GroupInputs in;
    bool opened;
    float factor;
    float composite_alpha;
    float blur;
  };
  const Case cases[] = {
      {"fill only at 0.5", {.own_opacity = 0.5f, .own_primitives = 1}, false, 0.5f, 0, 0},
      {"with a child at 0.5", {.own_opacity = 0.5f, .opacity_layer = true}, true, 1, 0.5f, 0},
      {"blur 40 at scale 2", {.layer_blur = 40, .device_scale = 2, .opacity_layer = true}, true, 1, 1, 64},
      {"culled", {.own_opacity = 0.5f, .opacity_layer = true, .culled = true}, false, 1, 0, 0},
  };
  for (const Case& c : cases) {
    Fixture f;
    PaintState st;
    GroupInputs in = c.in;
    in.node_rect = {0, 0, 10, 10};
    const GroupOutcome g = apply_group(f.out, f.stack, st, {}, in);
    EXPECT_EQ(g.opened, c.opened) << c.what;
    EXPECT_FLOAT_EQ(g.own_factor, c.factor) << c.what;
    ASSERT_EQ(f.list.instances.size(), c.opened ? 1u : 0u) << c.what;
    if (c.opened) {
      EXPECT_FLOAT_EQ(f.list.instances[0].fill.w, c.composite_alpha) << c.what;
      EXPECT_FLOAT_EQ(f.list.instances[0].params.z, c.blur) << c.what;
    }
  }
}

// No scope opens here, so the node's instances take the whole product themselves: 0.5 x 0.4 = 0.2.
TEST(GroupScope, LayerOpacityOfOpenLayersIsNotAppliedAgain) {
  Fixture f;
  PaintState st;
  st.layer_opacity = 0.5f;  // an outer unapplied opacity
  const GroupOutcome g = apply_group(f.out, f.stack, st, {}, {.own_opacity = 0.4f, .own_primitives = 1});
  EXPECT_FLOAT_EQ(g.own_factor, 0.2f);
}

TEST(GroupScope, TranslucentMarkAndSoftEdges) {
  Fixture f;
  PaintState st;
  GroupOutcome g = apply_group(f.out, f.stack, st, {},
                               {.own_opacity = 0.4f, .group_translucent = true, .opacity_layer = true});
  EXPECT_TRUE(g.opened);
  // x marks the composite of a translucent group; its alpha is still the node's own 0.4.
  EXPECT_FLOAT_EQ(f.list.instances[0].params.x, 1.0f);
  EXPECT_FLOAT_EQ(f.list.instances[0].fill.w, 0.4f);

  // The bottom fade of 20 on a clip ending at 500 makes a ramp from 480 to 500. A box from 470 to
  // 490 enters it, while one ending at 470 stops 10 px short. With two primitives the fade must
  // act on their combined drawing, which takes a scope.
  const auto across_edge = [](float top, float bottom, int primitives) {
    Fixture s;
    PaintState fs;
    fs.clip = {.rect = {0, 0, 400, 500}, .fades = {0, 0, 0, 20}, .origin = {0, 0, 400, 500}};
    return apply_group(s.out, s.stack, fs, {},
                       {.node_rect = {0, top, 100, bottom}, .own_primitives = primitives})
        .opened;
  };
  EXPECT_TRUE(across_edge(470, 490, 2));   // fill and text reach into the ramp
  EXPECT_FALSE(across_edge(400, 470, 2));  // wholly above it
  EXPECT_FALSE(across_edge(470, 490, 1));  // a fill alone takes the fade itself
}

// The cutout composite comes first with alpha 1, so the hole applies to the group as a whole, and
// the 0.5 sits on the group's composite alone.
TEST(CutoutScope, OpensBeforeTheGroupAndCarriesThePendingClip) {
  struct Case {
    const char* what;
    GroupInputs in;
    std::vector<float> composite_alphas;  // in the order opened
  };
  const std::array<float, 4> hole{200, 300, 20, 24};
  const Case cases[] = {
      {"hole alone", {.cutout = hole}, {1}},
      {"hole and a group at 0.5", {.own_opacity = 0.5f, .opacity_layer = true, .cutout = hole}, {1, 0.5f}},
      {"culled", {.own_opacity = 0.5f, .opacity_layer = true, .culled = true, .cutout = hole}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    PaintState st;
    st.pending_rounded_clip = RoundedClip{{0, 0, 400, 400}, {8, 8, 8, 8}};
    st.clip.rect = {0, 0, 400, 400};
    GroupInputs in = c.in;
    in.node_rect = {100, 200, 300, 400};
    // narrow_clip does not run here, so `any_round` is set by hand to agree with the pending clip
    // in `st`.
    apply_group(f.out, f.stack, st, {.any_round = true}, in);
    ASSERT_EQ(f.list.instances.size(), c.composite_alphas.size());
    for (std::size_t k = 0; k < c.composite_alphas.size(); ++k) {
      EXPECT_FLOAT_EQ(f.list.instances[k].fill.w, c.composite_alphas[k]);
    }
    // The culled case appends nothing, so there is no first instance to read.
    if (!c.composite_alphas.empty()) {
      const draw::Instance& cut = f.list.instances[0];
      EXPECT_EQ(cut.radii, (draw::Vec4{200, 300, 20, 24}));
      EXPECT_EQ(cut.fade.w, draw::pack_clip_radii({0, 0, 400, 400}, {8, 8, 8, 8}));
      // The cutout scope has taken over the rounded clip. Were it still pending, the drawing
      // inside would be clipped by it again.
      EXPECT_FALSE(st.pending_rounded_clip);
    }
  }
}

}  // namespace
}  // namespace kelp::paint::build
