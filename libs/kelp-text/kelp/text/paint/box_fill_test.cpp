/*
 * Checks the box fill and fade helpers on small hand-worked inputs. The fill cases vary one
 * condition at a time around a box that qualifies for the inset, and the fade cases cover the
 * smooth, linear and direct forms.
 */
#include "kelp/text/paint/box_fill.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

namespace kelp::text::paint {
namespace {

draw::Instance bordered(float r, float border_alpha, float kind = 0) {
  draw::Instance in;
  in.rect = {10, 10, 40, 20};
  in.radii = {r, r, r, r};
  in.fill = {0.5f, 0, 0, 1};
  in.border = {0, 0, 0, border_alpha};
  in.params = {4, kind, 0.7f, 1};
  in.clip = draw::CLIP_UNBOUNDED;
  return in;
}

TEST(InnerFill, InsetUnderOpaqueRoundedBorder) {
  // The border is 4 wide, so an inset moves x from 10 to 12 and takes 2 off the radius, stopping
  // at 0. An alpha of 0.999f fails because the threshold is strict.
  struct Case {
    float radius, alpha;
    bool allowed;
    float want_x, want_radius;
  } cases[] = {{8, 1, true, 12, 6}, {-8, 1, true, 12, -6}, {1, 1, true, 12, 0},
               {0, 1, true, 10, 0}, {8, 0.999f, true, 10, 8}, {8, 1, false, 10, 8}};
  for (const auto& c : cases) {
    auto out = inner_fill(bordered(c.radius, c.alpha), c.allowed);
    EXPECT_EQ(out.rect.x, c.want_x) << c.radius << " " << c.alpha;
    EXPECT_EQ(out.radii.x, c.want_radius) << c.radius << " " << c.alpha;
    EXPECT_EQ(out.border, draw::Vec4{});
    EXPECT_EQ(out.params, (draw::Vec4{0, 0, 0.7f, 1}));
  }
  // Outside kind 4, a nonzero uv rules out the inset; in kind 4, uv.w must pass the opacity test
  // as well.
  auto uv = bordered(8, 1);
  uv.uv = {1, 0, 0, 0};
  EXPECT_EQ(inner_fill(uv, true).rect.x, 10);
  auto k4 = bordered(8, 1, 4);
  k4.uv = {0, 0, 0, 1};
  EXPECT_EQ(inner_fill(k4, true).rect.x, 12);
  // A width of 3 less the 4 of border would be negative, so it stops at 0.
  auto thin = bordered(8, 1);
  thin.rect.z = 3;
  EXPECT_EQ(inner_fill(thin, true).rect.z, 0);
}

TEST(Fades, ChangedAndAlpha) {
  // A difference of exactly 0.5 is not yet a change, while 0.51 is.
  OptionalQuad none, zero{1, {0, 0, 0, 0}}, half{1, {0.5f, 0, 0, 0}}, more{1, {0.51f, 0, 0, 0}};
  EXPECT_FALSE(fade_changed(none, none));
  EXPECT_TRUE(fade_changed(none, zero));
  EXPECT_FALSE(fade_changed(zero, half));
  EXPECT_TRUE(fade_changed(zero, more));
  // Both specs carry a zero width, so 15 is used, and a distance of 7.5 lies halfway along the
  // ramp.
  std::uint64_t smooth = 0, lin = 1ull << 40;
  auto [ls, qs] = fade_alpha(smooth, 10, 7.5, 1);
  EXPECT_NEAR(qs, 0.5f, 1e-6);
  EXPECT_NEAR(ls, 20, 1e-4);
  auto [ll, ql] = fade_alpha(lin, 10, 7.5, 1);
  EXPECT_NEAR(ql, 0.5f, 1e-6);
  EXPECT_NEAR(ll, -20, 1e-4);
  EXPECT_EQ(fade_alpha(smooth, 10, 0, 1).first, 0);
  EXPECT_TRUE(std::signbit(fade_alpha(lin, 10, -3, 1).first));
  EXPECT_EQ(fade_alpha(smooth, 10, 20, 1), std::make_pair(10.0f, 0.0f));
  auto [lq, q] = fade_alpha(smooth, 10, 0.1, 1);
  EXPECT_NEAR(q, 0.952f, 0.001f);
  EXPECT_LE(lq, 2000);
  // In the direct form length is rate times distance, 3 * 2 = 6, limited to the full length of 10;
  // the 5.0f width plays no part.
  std::uint64_t direct = (1ull << 32) | std::bit_cast<std::uint32_t>(5.0f);
  EXPECT_EQ(fade_alpha(direct, 10, 3, 2).first, 6);
  EXPECT_EQ(fade_alpha(direct, 10, 30, 2).first, 10);
}

}  // namespace
}  // namespace kelp::text::paint
