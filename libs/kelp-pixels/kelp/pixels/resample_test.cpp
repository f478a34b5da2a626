// Images placed at a level of detail suited to their display size.
#include "kelp/pixels/resample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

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

// Asked for reductions, makes them when the test says.
class HeldReducer final : public Reducer {
 public:
  void reduce(const Pixels& picture, std::uint32_t level) override { asked.push_back({picture, level}); }
  struct Asked {
    Pixels picture;
    std::uint32_t level;
  };
  std::vector<Asked> asked;
};

// A picture too large to reduce within a frame is asked of the reducer once per level and
// version; until its copy is taken the picture is drawn from the nearest level kept of
// the same version, or not at all. Small pictures are reduced at once as before.
TEST(Resample, ALargePictureIsReducedByTheReducerAndDrawnMeanwhileFromTheNearestLevel) {
  ImageAtlas atlas;
  HeldReducer reducer;
  Pixels picture = filled(1025, 1024, 90);  // just over a megapixel
  ASSERT_GT(std::uint64_t{1025} * 1024, largest_reduced_in_frame);
  EXPECT_EQ(resample(atlas, picture, 100, 100, &reducer), std::nullopt);  // level 3: asked, nothing yet
  EXPECT_EQ(resample(atlas, picture, 100, 100, &reducer), std::nullopt);
  ASSERT_EQ(reducer.asked.size(), 1u);
  EXPECT_EQ(reducer.asked[0].level, 3u);
  EXPECT_EQ(reducer.asked[0].picture.id(), picture.id());
  EXPECT_TRUE(atlas.pages.empty());  // the whole picture is not placed meanwhile

  EXPECT_TRUE(take_reduction(atlas, reduce(reducer.asked[0].picture, 3)));
  const auto small = resample(atlas, picture, 100, 100, &reducer);
  ASSERT_TRUE(small);
  EXPECT_EQ(small->at.width, 129u);  // 1025 halved three times, rounded up
  EXPECT_EQ(small->at.height, 128u);
  EXPECT_EQ(texel(atlas, small->at, 60, 60), 90);
  EXPECT_EQ(reducer.asked.size(), 1u);

  // Drawn larger: the finer level is asked for, and the kept one drawn meanwhile.
  atlas.begin_frame();
  EXPECT_EQ(resample(atlas, picture, 300, 300, &reducer), small);
  ASSERT_EQ(reducer.asked.size(), 2u);
  EXPECT_EQ(reducer.asked[1].level, 1u);
  // A copy of an older version, or of a level no longer drawn, is not kept.
  atlas.begin_frame();
  atlas.begin_frame();
  EXPECT_FALSE(take_reduction(atlas, reduce(picture, 1)));
  picture.set(1025, 1024, rgba(1025, 1024, 30));
  EXPECT_EQ(resample(atlas, picture, 100, 100, &reducer), std::nullopt);  // no level of this version yet
  ASSERT_EQ(reducer.asked.size(), 3u);
  EXPECT_EQ(reducer.asked[2].level, 3u);
  EXPECT_FALSE(take_reduction(atlas, reduce(reducer.asked[0].picture, 2)));  // level 2 is not drawn

  Pixels icon = filled(64, 32, 200);
  const auto at_once = resample(atlas, icon, 16, 8, &reducer);
  ASSERT_TRUE(at_once);
  EXPECT_EQ(at_once->at.width, 16u);
  EXPECT_EQ(reducer.asked.size(), 3u);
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
