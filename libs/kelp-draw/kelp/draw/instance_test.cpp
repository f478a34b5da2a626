#include "kelp/draw/instance.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstddef>

namespace kelp::draw {
namespace {

TEST(Instance, LanesAreTightlyPacked) {
  EXPECT_EQ(offsetof(Instance, rect), 0u);
  EXPECT_EQ(offsetof(Instance, radii), 16u);
  EXPECT_EQ(offsetof(Instance, fill), 32u);
  EXPECT_EQ(offsetof(Instance, border), 48u);
  EXPECT_EQ(offsetof(Instance, params), 64u);
  EXPECT_EQ(offsetof(Instance, uv), 80u);
  EXPECT_EQ(offsetof(Instance, clip), 96u);
  EXPECT_EQ(offsetof(Instance, fade), 112u);
}

TEST(PackClipFade, HalfFloatsAndOffsets) {
  Vec4 origin{0, 0, 100, 100};
  // Widths as half floats: 1.0 is 0x3C00, -2.0 is 0xC000, 0.5 is 0x3800.
  auto w = pack_clip_fade({1, -2, 0.5f, 0}, origin, origin);
  EXPECT_EQ(w.x, 0x3C00u | (0xC000u << 16));
  EXPECT_EQ(w.y, 0x3800u);
  EXPECT_EQ(w.z, 0u);  // clip equal to its origin: ramps start at the edges
  EXPECT_EQ(w.w, 0u);
  // A clip a whole width inside the origin on the left, half of it on top; a zero width stays 0.
  auto inside = pack_clip_fade({10, 10, 0, 10}, origin, Vec4{10, 5, 90, 100});
  EXPECT_EQ(inside.z & 0xFF, 255u);
  EXPECT_EQ((inside.z >> 8) & 0xFF, 128u);
  EXPECT_EQ((inside.z >> 16) & 0xFF, 0u);
  EXPECT_EQ((inside.z >> 24) & 0xFF, 0u);
  auto huge = pack_clip_fade({1e9f, 0, 0, 0}, origin, origin);
  EXPECT_EQ(huge.x & 0xFFFF, 0x7BFFu);  // clamped to the largest half
}

}  // namespace
}  // namespace kelp::draw

namespace kelp::draw {
namespace {

TEST(PackClipRadii, WordsForEqualAndMixedCorners) {
  const Vec4 big{0, 0, 1000, 1000};
  struct Case {
    Vec4 clip;
    std::array<float, 4> radii;
    std::uint32_t word;
  };
  const Case cases[] = {
      {{0, 0, 100, 40}, {8, 8, 8, 8}, 0x41000000u},
      {{0, 0, 100, 40}, {-8, -8, -8, -8}, std::bit_cast<std::uint32_t>(-8.0f)},
      {{0, 0, 100, 40}, {0, 0, 0, 0}, 0u},
      {big, {10, 0, 0, 0}, 0x60000000u | 20u},
      {big, {100, 0, 0, 0}, 0x70000000u | 50u},
      {{0, 0, 100, 40}, {30, 30, 30, 30}, std::bit_cast<std::uint32_t>(20.0f)},  // cut to half the shorter side
      {big, {-4, 4, 4, 4}, 0xE0000000u | 8u | (8u << 7) | (8u << 14) | (8u << 21)},
  };
  for (const auto& c : cases) EXPECT_EQ(pack_clip_radii(c.clip, c.radii), c.word);
}

}  // namespace
}  // namespace kelp::draw
