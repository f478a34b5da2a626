// While an element's scale changes, the texts inside it keep the raster of the scale
// they last rested at, drawn scaled to the moving scale: inside a box drawn at twice its
// size that raster is the doubled one, not the one of scale 1. Painted through a window
// runtime's frames on virtual time.
#include <gtest/gtest.h>

#include <vector>

#include "kelp/el/el.h"
#include "kelp/runtime/paint/testing/window.h"

namespace kelp::runtime::paint {
namespace {

constexpr double kFrame = 1.0 / 60.0;

float inner_scale = 1;

// app > box (drawn at scale 2) > inner (its own scale, animated on change) > "Hey".
el::El scaled_view(el::StateRef) {
  el::El inner = el::El::column().key("inner").size(100, 40).scale(inner_scale).child(el::El::text("Hey").key("words"));
  el::El box = el::El::column().key("box").size(100, 40).scale(2).child(std::move(inner));
  return el::El::column().key("app").size(320, 200).padding(50).child(std::move(box));
}

TEST(ScalingRaster, ATextInAScalingElementKeepsTheRasterOfItsRestingScale) {
  inner_scale = 1;
  testing::Window w(scaled_view);
  w.frame(kFrame);
  w.frame(kFrame);
  // At rest each glyph is drawn as rasterised at scale 2.
  const std::vector<draw::Instance> rest = w.of_kind(draw::InstanceKind::Glyph);
  ASSERT_EQ(rest.size(), 3u);

  inner_scale = 1.5f;
  w.commit_next_frame();
  int scaled_frames = 0;
  for (int k = 0; k < 8; ++k) {
    w.frame(kFrame);
    const std::vector<draw::Instance> moving = w.of_kind(draw::InstanceKind::Glyph);
    ASSERT_EQ(moving.size(), rest.size()) << k;
    const float drawn = w.road.tables().drawn_scale[w.index("words")];
    if (drawn < 2.05f || drawn > 2.95f) continue;  // not yet, or no longer, between the two scales
    ++scaled_frames;
    for (std::size_t g = 0; g < rest.size(); ++g) {
      // uv.zw holds the size the glyph was rasterised at, rect.zw the size it is drawn at.
      EXPECT_NEAR(moving[g].uv.w, rest[g].rect.w, 1.0f) << k << " glyph " << g;
      EXPECT_NEAR(moving[g].rect.w, moving[g].uv.w * drawn / 2, 0.01f) << k << " glyph " << g;
    }
  }
  EXPECT_GE(scaled_frames, 3);
}

}  // namespace
}  // namespace kelp::runtime::paint
