// Content painting: shapes, images and icons of a node's decoration.
#include "kelp/paint/content.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "kelp/text/icon.h"
#include "kelp/text/text_cx.h"

namespace kelp::paint {
namespace {

using draw::Instance;
using draw::Vec4;

// Gives the same placement for each request and records the last size asked for, so tests can
// check both the request and the uv derived from a known texel rectangle.
class FixedPlacer : public ImagePlacer {
 public:
  std::optional<Placement> place(const ContentImage&, float width, float height) override {
    asked = {width, height};
    return Placement{.page = 1, .premultiplied = false, .texels = {100, 200, 40, 20}};
  }
  std::pair<float, float> asked;
};

// Equal content and sizing boxes leave no snapping difference, so tests that need one overwrite
// sizing_box.
ContentParams box_params(float x0, float y0, float x1, float y1) {
  ContentParams p;
  p.content_box = {x0, y0, x1, y1};
  p.sizing_box = p.content_box;
  p.radii = {50, 50, 50, 50};
  return p;
}

TEST(Content, ImageFittedPlacedAndRounded) {
  std::vector<Instance> out;
  FixedPlacer placer;
  ContentFrame frame{.instances = &out, .images = &placer};
  // Covering 200 × 200 with a 100 × 50 image scales it by 4 to 400 × 200, of which the middle half
  // of the width is visible.
  const ContentImage image{.width = 100, .height = 50, .fit = ImageFit::cover,
                           .alignment = image_alignment(false, ImageAlign::centre, ImageAlign::centre)};
  const ContentNode node{.image = &image};
  std::uint32_t glyphs = 0;
  ContentParams p = box_params(0, 0, 200, 200);
  p.opacity = 0.5f;
  content(frame, node, p, glyphs);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(placer.asked, (std::pair{400.0f, 200.0f}));  // the whole image at display size
  EXPECT_EQ(out[0].rect, (Vec4{0, 0, 200, 200}));
  EXPECT_EQ(out[0].params, (Vec4{1, 7, 0, 1}));
  EXPECT_EQ(out[0].fill, (Vec4{0, 0, 0, 0.5f}));
  // The x origin is 100 + 0.25 × 40 and the width 0.5 × 40, while the full height of 20 texels is
  // kept.
  EXPECT_EQ(out[0].uv, (Vec4{110, 200, 20, 20}));  // source 0.25..0.75 of the texel rect
  EXPECT_EQ(out[0].radii, (Vec4{50, 50, 50, 50}));
  // contain: radii cut to half the shorter drawn side.
  out.clear();
  // Contained, the image is drawn at 200 × 100, so the limit is 50 and radii of 50 pass unchanged.
  // The radius of 80 below is what shows the cut.
  const ContentImage contained{.width = 100, .height = 50, .fit = ImageFit::contain};
  content(frame, ContentNode{.image = &contained}, p, glyphs);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].radii, (Vec4{50, 50, 50, 50}));
  p.radii = {80, 0, 0, 0};
  out.clear();
  content(frame, ContentNode{.image = &contained}, p, glyphs);
  EXPECT_EQ(out[0].radii.x, 50.0f);
}

TEST(Content, NaturalSizeShapeIsCentredAndStrokesScaleWithTheDevice) {
  std::vector<Instance> out;
  ContentFrame frame{.instances = &out, .device_scale = 2};
  const el::Shape shape = el::Shape{}.stroke({{0, 0}, {10, 0}}, false, false, {0, 0, 0, 1}, 1);
  ContentParams p = box_params(0, 0, 40, 40);
  // The sizing box is 10 smaller than the content box each way, which puts the origin at 5.
  p.sizing_box = {0, 0, 30, 30};
  std::uint32_t glyphs = 0;
  content(frame, ContentNode{.shape = &shape}, p, glyphs);
  ASSERT_EQ(out.size(), 1u);
  // The radii hold the stroke's two end points: x runs from 5 to 5 + 10 × 2 = 25.
  EXPECT_EQ(out[0].radii, (Vec4{5, 5, 25, 5}));  // origin (5, 5), scale 2
  EXPECT_EQ(out[0].params.x, 1.0f);             // half of 1 × 2
}

TEST(Content, TrimmedShapeDrawsPartOfItsPath) {
  std::vector<Instance> out;
  ContentFrame frame{.instances = &out};
  // The path is 20 units long with its corner at 10, so half of it ends exactly at the corner and
  // a single segment remains. The view box matches the content box, giving scale 1.
  const el::Shape shape =
      el::Shape{.view_box = el::ViewBox{10, 10}}.stroke({{0, 0}, {10, 0}, {10, 10}}, false, false, {0, 0, 0, 1}, 1);
  ContentParams p = box_params(0, 0, 10, 10);
  p.draw_fraction = 0.5f;
  std::uint32_t glyphs = 0;
  content(frame, ContentNode{.shape = &shape}, p, glyphs);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].radii, (Vec4{0, 0, 10, 0}));
}

TEST(IconGlyph, ExactOnWholePixelsFilteredOtherwise) {
  std::vector<FilteredFootprint> footprints;
  const ClipSource clip{{0, 0, 100, 100}, {}};
  // Row 2048 + 40 lies on the second page, so the record must hold page 1 and row 40.
  IconGlyph g{.atlas_x = 30, .atlas_y = 2048 + 40, .footprint = 16, .x = 10, .y = 20, .side = 16,
              .colour = {1, 1, 1, 1}};
  const Instance exact = icon_glyph_instance(g, clip, &footprints);
  EXPECT_EQ(exact.rect, (Vec4{10, 20, 16, 16}));
  EXPECT_EQ(exact.uv, (Vec4{30, 40, 0, 0}));
  EXPECT_EQ(exact.params, (Vec4{0, 2, 1, 1}));  // second page
  EXPECT_TRUE(footprints.empty());
  // Half a pixel off the grid is enough to select filtering. Side and footprint are both 16, so
  // the apron is one pixel wide: x 10.5 - 1 = 9.5 and side 16 + 2 = 18.
  g.x = 10.5f;
  const Instance filtered = icon_glyph_instance(g, clip, &footprints);
  EXPECT_EQ(filtered.rect, (Vec4{9.5f, 19, 18, 18}));
  EXPECT_EQ(filtered.uv, (Vec4{29, 39, 18, 18}));
  ASSERT_EQ(footprints.size(), 1u);
  EXPECT_EQ(footprints[0].page, 1u);
  // x returns to a whole pixel so that the turn alone forces filtering. The call also passes no
  // footprint list, which must be accepted.
  g.x = 10;
  g.turn = 0.5f;
  EXPECT_EQ(icon_glyph_instance(g, clip, nullptr).uv.z, 18.0f);  // a turned icon filters
}

TEST(Content, IconTakesTheContentBoxSideAtRestAndTurns) {
  text::TextCx cx({}, "Inter", "Inter");
  static const text::IconSource square{"<rect width=\"24\" height=\"24\"/>", 24};
  std::vector<Instance> out;
  ContentFrame frame{.instances = &out, .device_scale = 2, .text = &cx};
  ContentParams p = box_params(10, 10, 58, 58);
  // 24 points at device scale 2 are 48 pixels, a whole number, and the scale is 1, so the side is
  // taken fully from the 48-pixel content box.
  p.layout_size = {24, 24};
  p.turn_present = true;
  p.turn = 0.25f;
  const ContentNode node{.icon = ContentIcon{.source = &square, .tint = {1, 0, 0, 1}, .rotation = 0.5f},
                         .rotation_loop = true};
  std::uint32_t glyphs = 0;
  content(frame, node, p, glyphs);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].params.y, 2.0f);
  // Loop turn 0.25 plus the icon's own 0.5.
  EXPECT_FLOAT_EQ(out[0].params.x, 0.75f);  // loop turn + icon rotation
  EXPECT_EQ(out[0].uv.z, 50.0f);           // turned: filtered over the 48-texel footprint and its apron
  EXPECT_EQ(out[0].fill, (Vec4{1, 0, 0, 1}));
  out.clear();
  // The parameters still carry a loop turn, but this node has no rotation loop and its icon no
  // rotation, so the turn is 0 and the exact path is taken.
  content(frame, ContentNode{.icon = ContentIcon{.source = &square, .tint = {1, 0, 0, 1}}}, p, glyphs);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].rect, (Vec4{10, 10, 48, 48}));  // 24 points at device scale 2, exact
}

TEST(Content, MultiColourIconIsAnImageThatDoesNotTurn) {
  text::TextCx cx({}, "Inter", "Inter");
  // Two different fills make the icon a multi-colour one, which goes through the image placer
  // instead of the glyph atlas.
  static const text::IconSource flag{
      "<rect width=\"12\" height=\"24\" fill=\"#ff0000\"/><rect x=\"12\" width=\"12\" height=\"24\" "
      "fill=\"#0000ff\"/>",
      24};
  std::vector<Instance> out;
  FixedPlacer placer;
  ContentFrame frame{.instances = &out, .text = &cx, .images = &placer};
  ContentParams p = box_params(0, 0, 24, 24);
  p.layout_size = {24, 24};
  p.opacity = 0.5f;
  // The rotation of 1 must leave no trace: the first params component below is the placer's page,
  // not an angle.
  const ContentNode node{.icon = ContentIcon{.source = &flag, .tint = {1, 1, 1, 1}, .rotation = 1}};
  std::uint32_t glyphs = 0;
  content(frame, node, p, glyphs);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].params, (Vec4{1, 7, 0, 1}));
  EXPECT_EQ(out[0].rect, (Vec4{0, 0, 24, 24}));
  // The alpha is the opacity of 0.5 times the tint's alpha of 1; the tint's other components do
  // not reach the record.
  EXPECT_EQ(out[0].fill, (Vec4{0, 0, 0, 0.5f}));
  EXPECT_EQ(placer.asked, (std::pair{24.0f, 24.0f}));
}

TEST(Content, ForegroundAndAlternateBlend) {
  const ContentIcon icon{.tint = {1, 1, 1, 1}};
  ContentNode node{.icon = icon};
  EXPECT_EQ(foreground(node), (el::Color{1, 1, 1, 1}));
  // The live colour wins over the icon's tint.
  node.live_text_color = el::Color{0, 0, 1, 1};
  EXPECT_EQ(foreground(node), (el::Color{0, 0, 1, 1}));
  EXPECT_EQ(foreground(ContentNode{}), std::nullopt);
  // Each colour component moves a quarter of the way from 0 to 1, while alpha is 1 on both sides
  // and stays there.
  EXPECT_EQ(blend_alternate({0, 0, 0, 1}, el::Color{1, 1, 1, 1}, 0.25f), (el::Color{0.25f, 0.25f, 0.25f, 1}));
  EXPECT_EQ(blend_alternate({0, 0, 0, 1}, std::nullopt, 0.25f), (el::Color{0, 0, 0, 1}));
}

// A text's glyphs prepare their colours through one record that keeps the last: each must
// come out as preparing it alone does, bit for bit, for either target and any opacity.
TEST(Content, PreparedColoursKeepOnlyTheirLastColour) {
  const float nan = std::nanf("");
  // The order matters: repeats reuse the kept colour, the return to black checks that an older one
  // is not mistaken for the last, and -0.0 after 0 compares equal as a float though its bits
  // differ. NaN differs from itself as a float, yet its repeat has the same bits.
  const std::vector<el::Color> colours = {{0, 0, 0, 1},      {0, 0, 0, 1},      {0.5f, 0.25f, 1, 0.5f},
                                          {0, 0, 0, 1},      {-0.0f, 0, 0, 1},  {-0.0f, 0, 0, 1},
                                          {nan, 0.1f, 0, 1}, {nan, 0.1f, 0, 1}, {0.2f, 0.4f, 0.6f, 0}};
  for (const bool encode : {false, true}) {
    for (const float opacity : {1.0f, 0.3f}) {
      // Target and opacity are fixed at construction and are not part of the comparison, so each
      // combination needs its own record.
      PreparedColours prepare(encode, opacity);
      for (std::size_t i = 0; i < colours.size(); ++i) {
        const Vec4 got = prepare(colours[i]);
        const Vec4 alone = prepared(colours[i], encode, opacity);
        // Comparing bytes accepts equal NaN results and notices a changed sign of zero; float
        // comparison would do neither.
        EXPECT_EQ(std::memcmp(&got, &alone, sizeof(Vec4)), 0) << encode << " " << opacity << " " << i;
      }
    }
  }
}

}  // namespace
}  // namespace kelp::paint
