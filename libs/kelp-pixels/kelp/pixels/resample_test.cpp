// Images placed at a level of detail suited to their display size.
#include "kelp/pixels/resample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kelp::pixels {
namespace {

// Opaque, `shade` in red, green and blue.
std::vector<std::uint8_t> rgba(std::uint32_t w, std::uint32_t h, std::uint8_t shade) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < std::size_t{w} * h; ++i) out.insert(out.end(), {shade, shade, shade, 255});
  return out;
}

Pixels filled(std::uint32_t w, std::uint32_t h, std::uint8_t shade) {
  Pixels p;
  p.set(w, h, rgba(w, h, shade));
  return p;
}

std::uint8_t texel(const ImageAtlas& atlas, const AtlasPlacement& at, std::uint32_t x, std::uint32_t y) {
  const AtlasPage& page = atlas.pages[at.page];
  return page.rgba[(std::size_t{at.y + y} * page.width + at.x + x) * 4];
}

TEST(DetailLevel, HalvesWhileTheDisplaySizeIsStillCovered) {
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  constexpr float inf = std::numeric_limits<float>::infinity();
  struct Case {
    std::uint32_t w, h;
    float dw, dh;
    std::uint32_t level;
  };
  for (const Case& c : {Case{400, 200, 400, 200, 0}, Case{400, 200, 399.5f, 150, 0}, Case{400, 200, 200, 100, 1},
                        Case{400, 200, 199, 99, 1}, Case{400, 200, 100, 50, 2}, Case{400, 200, 90, 10, 2},
                        Case{401, 201, 100, 50, 2}, Case{400, 200, 800, 400, 0}, Case{400, 200, 0, 100, 0},
                        Case{400, 200, nan, 100, 0}, Case{400, 200, inf, 100, 0}, Case{1, 1, 0.1f, 0.1f, 0},
                        Case{4, 1, 1, 0.5f, 2}}) {
    EXPECT_EQ(detail_level(c.w, c.h, c.dw, c.dh), c.level) << c.w << "x" << c.h << " at " << c.dw << "x" << c.dh;
  }
}

TEST(Resample, AReducedCopyIsPlacedKeptWhileDrawnAndRemadeWhenThePictureChanges) {
  ImageAtlas atlas;
  Pixels picture = filled(64, 32, 200);
  const auto whole = resample(atlas, picture, 64, 32);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->at.width, 64u);
  EXPECT_FALSE(whole->premultiplied);
  EXPECT_TRUE(atlas.levels.empty());

  const auto small = resample(atlas, picture, 16, 8);
  ASSERT_TRUE(small);
  EXPECT_EQ(small->at.width, 16u);
  EXPECT_EQ(small->at.height, 8u);
  EXPECT_EQ(texel(atlas, small->at, 7, 3), 200);
  ASSERT_EQ(atlas.levels.size(), 1u);
  const std::uint64_t level_id = atlas.levels.begin()->second.pixels.id();
  EXPECT_EQ(resample(atlas, picture, 15, 7.5f), small);  // the same level, not made again
  EXPECT_EQ(atlas.levels.begin()->second.pixels.id(), level_id);

  atlas.begin_frame();
  atlas.pages[small->at.page].dirty = false;  // uploaded
  EXPECT_EQ(resample(atlas, picture, 16, 8), small);
  EXPECT_FALSE(atlas.pages[small->at.page].dirty);  // unchanged: nothing to upload

  picture.set(64, 32, rgba(64, 32, 40));
  const auto changed = resample(atlas, picture, 16, 8);
  ASSERT_TRUE(changed);
  EXPECT_EQ(texel(atlas, changed->at, 7, 3), 40);
  EXPECT_TRUE(atlas.pages[changed->at.page].dirty);

  atlas.begin_frame();
  atlas.begin_frame();  // a frame that did not draw it
  EXPECT_TRUE(atlas.levels.empty());
}

TEST(Resample, EmptyAndOversizePicturesAreUnavailable) {
  ImageAtlas atlas;
  EXPECT_EQ(resample(atlas, Pixels(), 10, 10), std::nullopt);
  EXPECT_EQ(resample(atlas, filled(8193, 1, 1), 10, 1), std::nullopt);
  EXPECT_TRUE(atlas.levels.empty());
  EXPECT_TRUE(atlas.pages.empty());
}

}  // namespace
}  // namespace kelp::pixels
