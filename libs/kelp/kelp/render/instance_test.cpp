#include "kelp/render/instance.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace kelp::render {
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
}  // namespace kelp::render
