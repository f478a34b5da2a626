/*
 * Checks the fill colour on its own, then whole runs laid out with a real text context. The run
 * tests share one context for the suite, while each test gets fresh glyph and instance vectors
 * that the sink refers to. They pin down that instances are appended and that the glyph vector is
 * refilled on each call.
 */
#include "kelp/input/glyph_run.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kelp/text/layout.h"
#include "kelp/text/text_cx.h"

namespace kelp::paint {
namespace {

TEST(GlyphFill, PremultipliedAndEncodedWhenTheTargetAsks) {
  // The power branch of the sRGB curve at 0.5, about 0.735. Encoding comes before premultiplying:
  // at alpha 0.5 the channel becomes about 0.368, whereas encoding 0.25 would give about 0.537.
  const float mid = 1.055f * std::pow(0.5f, 0.41666666f) - 0.055f;
  struct Case {
    text::Color color;
    bool encode;
    draw::Vec4 want;
  } cases[] = {
      {{0.5f, 0.25f, 1.0f, 0.5f}, false, {0.25f, 0.125f, 0.5f, 0.5f}},
      {{0.5f, 0.0031308f, 0.0f, 1.0f}, true, {mid, 12.92f * 0.0031308f, 0.0f, 1.0f}},  // the edge is linear
      {{0.5f, 0.5f, 0.5f, 0.5f}, true, {mid * 0.5f, mid * 0.5f, mid * 0.5f, 0.5f}},    // alpha stays linear
      {{1.0f, 1.0f, 1.0f, 0.0f}, true, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const draw::Vec4 got = glyph_fill(c.color, c.encode);
    EXPECT_FLOAT_EQ(got.x, c.want.x);
    EXPECT_FLOAT_EQ(got.y, c.want.y);
    EXPECT_FLOAT_EQ(got.z, c.want.z);
    EXPECT_FLOAT_EQ(got.w, c.want.w);
  }
}

class GlyphRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { cx_ = new text::TextCx({}, "Inter", "Inter"); }
  static void TearDownTestSuite() {
    delete cx_;
    cx_ = nullptr;
  }
  static text::TextCx* cx_;
  std::vector<text::GlyphQuad> glyphs;
  std::vector<draw::Instance> instances;
};
text::TextCx* GlyphRun::cx_ = nullptr;

TEST_F(GlyphRun, OneInstancePerGlyphInTheOneColour) {
  const auto layout = text::layout_plain(*cx_, "Hello you", {}, text::TextStyle{}, 0, 1, text::unbounded);
  const draw::Instance earlier{};
  instances.push_back(earlier);
  // These three stale quads must be gone after the call, or the count below would be 11.
  glyphs.resize(3);  // left over from another text
  GlyphSink sink{.cx = *cx_, .images = nullptr, .glyphs = glyphs, .instances = instances, .encode_colors = true};
  const text::Color color{0.2f, 0.4f, 0.6f, 0.5f};
  glyph_run(sink, *layout, 10, 20, color);
  // Nine characters give eight quads because the space draws nothing. With the earlier instance
  // still in front, glyph i - 1 belongs to instance i.
  ASSERT_EQ(glyphs.size(), 8u);
  ASSERT_EQ(instances.size(), 9u);
  const draw::Vec4 fill = glyph_fill(color, true);
  for (std::size_t i = 1; i < instances.size(); ++i) {
    const draw::Instance& in = instances[i];
    EXPECT_EQ(in.params.y, 2.0f);  // an atlas glyph
    EXPECT_EQ(in.fill, fill);
    EXPECT_EQ(in.clip, draw::CLIP_UNBOUNDED);
    EXPECT_EQ(in.rect.x, glyphs[i - 1].x);
  }
  EXPECT_GE(instances[1].rect.x, 10.0f);
}

TEST_F(GlyphRun, TransparentColourStillEmitsAndEmptyTextNothing) {
  GlyphSink sink{.cx = *cx_, .images = nullptr, .glyphs = glyphs, .instances = instances, .encode_colors = false};
  const auto word = text::layout_plain(*cx_, "ok", {}, text::TextStyle{}, 0, 1, text::unbounded);
  glyph_run(sink, *word, 0, 0, {1, 1, 1, 0});
  ASSERT_EQ(instances.size(), 2u);
  EXPECT_EQ(instances[0].fill, (draw::Vec4{0, 0, 0, 0}));
  const auto empty = text::layout_plain(*cx_, "", {}, text::TextStyle{}, 0, 1, text::unbounded);
  glyph_run(sink, *empty, 0, 0, {1, 1, 1, 1});
  EXPECT_EQ(instances.size(), 2u);
  // The first run left two quads here, so an empty layout must clear the vector too.
  EXPECT_TRUE(glyphs.empty());
}

}  // namespace
}  // namespace kelp::paint
