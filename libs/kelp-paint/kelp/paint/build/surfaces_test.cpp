/*
 * Checks the effect slots, surface records, signature terms and material regions with plain values
 * and no renderer. The effect and video tests share box_at, which fixes the geometry and leaves
 * the opacity to the case.
 */
#include "kelp/paint/build/surfaces.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kelp::paint::build {
namespace {

// The rectangle reaches x = 104 while the clip ends at 80, so a mix-up of the two shows in the
// expected values.
SurfaceBox box_at(float opacity) {
  return {.rect = {4, 6, 100, 50}, .signed_radii = {3, 3, 3, 3}, .clip = {0, 0, 80, 80}, .paint_opacity = opacity};
}

TEST(EffectSlots, OneSlotOrALayerWrapAtTheBoxesPlace) {
  // Full opacity gives a lone slot that keeps the box's clip. A translucent box puts the slot
  // between two further instances, unclipped, and returns its index 1. NaN takes that second
  // route.
  struct Case {
    float opacity;
    std::vector<int> kinds;
    Vec4 slot_clip;
    std::optional<std::size_t> index;
  } cases[] = {
      {1.0f, {12}, {0, 0, 80, 80}, std::nullopt},
      {0.5f, {8, 12, 9}, draw::CLIP_UNBOUNDED, 1},
      {NAN, {8, 12, 9}, draw::CLIP_UNBOUNDED, 1},
  };
  for (const Case& c : cases) {
    std::vector<draw::Instance> out;
    // The spring node word is built from two 16-bit halves, 3 and 5, which the border check below
    // expects back as 5 (low) and 3 (high).
    const auto index = push_effect(out, {.value = 4, .params = {1, 2, 3, 4}, .kind = el::EffectKind::Backdrop}, 3u * 65536u + 5u,
                                   box_at(c.opacity), 2);
    EXPECT_EQ(index, c.index);
    ASSERT_EQ(out.size(), c.kinds.size());
    for (std::size_t k = 0; k < out.size(); ++k) EXPECT_EQ(draw::kind_of(out[k]), c.kinds[k]);
    const draw::Instance& slot = out[c.kinds.size() == 1 ? 0 : 1];
    EXPECT_EQ(slot.params, (Vec4{1, 12, 8, 2}));
    EXPECT_EQ(slot.border, (Vec4{5, 3, 0, 0}));
    EXPECT_EQ(slot.uv, (Vec4{1, 2, 3, 4}));
    EXPECT_EQ(slot.clip, c.slot_clip);
    if (c.kinds.size() == 3) {
      // A NaN opacity is expected as 0 in the opening instance. Comparing with NaN itself would
      // fail, as NaN equals nothing.
      EXPECT_EQ(out[0].fill.w, std::isnan(c.opacity) ? 0.0f : c.opacity);
    }
  }
}

TEST(VideoSurfaces, RecordAtTheStreamPositionAndSignatureTerms) {
  el::VideoSource video{
      .fit = el::VideoFit::Cover, .natural_size = 1, .align_x = el::VideoAlign::End, .align_y = el::VideoAlign::Start};
  const draw::SurfaceRecord r = surface_record(video, box_at(0.75f), 2);
  EXPECT_EQ(r.stream_position, 2u);
  EXPECT_EQ(r.node, (Vec4{4, 6, 100, 50}));
  EXPECT_EQ(r.radii, (Vec4{3, 3, 3, 3}));
  EXPECT_EQ(r.opacity, 0.75f);
  EXPECT_EQ(r.fill, draw::SurfaceFit::Cover);
  EXPECT_EQ(r.natural_size, 1);
  EXPECT_EQ(r.align_x, draw::SurfaceAlign::End);
  EXPECT_EQ(r.align_y, draw::SurfaceAlign::Start);
  // Two surfaces add two terms: a new frame of either changes the sum, and so does
  // showing the two frames on each other's surface (a term ties a frame to its surface).
  // (The build's own test shows the same frames leaving the signature as it was.)
  const auto sum = [](std::uint64_t first, std::uint64_t second) {
    return surface_signature_term(11, first) + surface_signature_term(12, second);
  };
  EXPECT_NE(sum(3, 7), sum(4, 7));
  EXPECT_NE(sum(3, 7), sum(3, 8));
  // Addition ignores order, so terms made from the generation alone would total the same for 3 and
  // 7 as for 7 and 3.
  EXPECT_NE(sum(3, 7), sum(7, 3));
}

TEST(MaterialRegions, RadiusLimitedAndFaintBoxesLeftOut) {
  // Half the height of 40 limits the radius of 30 to 20.
  const auto r = material_region({0, 0, 200, 40}, {30, 30, 30, 30}, 9, 0.8f, 1, true);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->radius, 20);
  EXPECT_EQ(r->opacity, 0.8f);
  EXPECT_TRUE(r->continuous);
  // The opacity equals the bound, which is exclusive, so no region comes back.
  EXPECT_FALSE(material_region({0, 0, 200, 40}, {}, 9, 0.001f, 1, false));
}

}  // namespace
}  // namespace kelp::paint::build
