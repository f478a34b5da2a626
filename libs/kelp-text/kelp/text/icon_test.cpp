// Icon markup to coverage, colour icons through librsvg, and the colour text.
#include "kelp/text/icon.h"

#include <gtest/gtest.h>

#include <limits>

#include "kelp/text/raster.h"

namespace kelp::text {
namespace {

std::uint8_t at(const std::vector<std::uint8_t>& m, std::uint32_t size, std::uint32_t x, std::uint32_t y) {
  return m[std::size_t(y) * size + x];
}

TEST(IconMarkup, AttributesAndNumbers) {
  EXPECT_EQ(icon::attribute("rect x=\"1\" width=\"4px\"", "width"), std::optional<std::string>("4px"));
  EXPECT_FALSE(icon::attribute("rect fill='none'", "fill"));
  EXPECT_FALSE(icon::attribute("rect fill = \"none\"", "fill"));
  EXPECT_FALSE(icon::attribute("rect data-fill=\"x\"", "fill"));
  EXPECT_EQ(icon::number_list("1,2 3-4 5e-1 x 6"), (std::vector<float>{1, 2, 3, -4, 0.5f, 6}));
}

TEST(IconMarkup, ShapesFillsStrokesAndOpacity) {
  struct Case {
    const char* markup;
    std::uint32_t x, y;
    int expect;
  } cases[] = {
      // Opacity on a group covers the union once; on each shape the overlap adds up.
      {"<g opacity=\"50%\"><rect x=\"0\" y=\"0\" width=\"10\" height=\"10\"/><rect x=\"5\" y=\"5\" width=\"10\" height=\"10\"/></g>", 7, 7, 128},
      {"<g opacity=\"50%\"><rect x=\"0\" y=\"0\" width=\"10\" height=\"10\"/><rect x=\"5\" y=\"5\" width=\"10\" height=\"10\"/></g>", 2, 2, 128},
      {"<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\" opacity=\"0.5\"/><rect x=\"5\" y=\"5\" width=\"10\" height=\"10\" opacity=\"0.5\"/>", 7, 7, 192},
      {"<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\" opacity=\"0.5\"/><rect x=\"5\" y=\"5\" width=\"10\" height=\"10\" opacity=\"0.5\"/>", 2, 2, 128},
      // Stroked only inside a group whose fill is none: the middle stays empty.
      {"<svg fill=\"none\"><path d=\"M2 2H14V14H2Z\" stroke=\"currentColor\" stroke-width=\"2\"/></svg>", 8, 8, 0},
      {"<svg fill=\"none\"><path d=\"M2 2H14V14H2Z\" stroke=\"currentColor\" stroke-width=\"2\"/></svg>", 8, 2, 255},
      // No fill and no stroke anywhere: filled.
      {"<path d=\"M2 2H14V14H2Z\"/>", 8, 8, 255},
      // Single quotes are not understood, so the shape with no stroke is filled.
      {"<path d=\"M2 2H14V14H2Z\" fill='none'/>", 8, 8, 255},
      // Hidden containers draw nothing.
      {"<defs><rect width=\"16\" height=\"16\"/></defs>", 8, 8, 0},
      // rotate about the centre moves a left-edge bar to the top edge.
      {"<rect x=\"0\" y=\"0\" width=\"2\" height=\"16\" transform=\"rotate(90 8 8)\"/>", 8, 1, 255},
      {"<rect x=\"0\" y=\"0\" width=\"2\" height=\"16\" transform=\"rotate(90 8 8)\"/>", 0, 8, 0},
      // rx wider than half the width: semicircular ends.
      {"<rect x=\"0\" y=\"4\" width=\"8\" height=\"16\" rx=\"20\"/>", 0, 4, 0},
      {"<rect x=\"0\" y=\"4\" width=\"8\" height=\"16\" rx=\"20\"/>", 4, 12, 255},
      {"<polygon points=\"0,0 16,0 16,16\"/>", 14, 2, 255},
      {"<polygon points=\"0,0 16,0 16,16\"/>", 2, 14, 0},
      {"<circle cx=\"8\" cy=\"8\" r=\"4\"/>", 8, 8, 255},
      {"<circle cx=\"8\" cy=\"8\" r=\"4\"/>", 1, 1, 0},
  };
  for (const auto& c : cases) {
    IconSource src{c.markup, 16};
    auto m = icon::parse_svg(src, 16);
    EXPECT_NEAR(at(m, 16, c.x, c.y), c.expect, 1) << c.markup << " @" << c.x << "," << c.y;
  }
}

TEST(IconMarkup, AtlasSizesAndBlank) {
  static const IconSource square{"<rect width=\"16\" height=\"16\"/>", 16};
  static const IconSource blank{"<rect width=\"0\" height=\"16\"/>", 16};
  GlyphAtlas atlas;
  auto r = icon::rasterize(square, 16, atlas);
  ASSERT_TRUE(std::holds_alternative<AtlasSlot>(r));
  EXPECT_EQ(std::get<AtlasSlot>(r).width, 18u);
  const auto& slot = std::get<AtlasSlot>(r);
  EXPECT_EQ(atlas.page(0).pixels[std::size_t(slot.y) * page_side + slot.x], 0);  // margin
  EXPECT_EQ(atlas.page(0).pixels[std::size_t(slot.y + 1) * page_side + slot.x + 1], 255);
  EXPECT_TRUE(std::holds_alternative<icon::Empty>(icon::rasterize(blank, 16, atlas)));
  EXPECT_TRUE(std::holds_alternative<icon::Empty>(icon::rasterize(square, 0, atlas)));
  EXPECT_TRUE(std::holds_alternative<icon::Failed>(icon::rasterize(square, 2045, atlas)));
  auto big = icon::rasterize(square, 2044, atlas);
  ASSERT_TRUE(std::holds_alternative<AtlasSlot>(big));
  EXPECT_EQ(std::get<AtlasSlot>(big).width, 2046u);
}

// Markup whose numbers overflow (a huge scale, an infinite or NaN value, a stroke wider
// than any canvas) draws what the numbers still say, and nothing undefined: no value that
// is not finite, or that is out of range, reaches a conversion to a pixel index or a count.
TEST(IconMarkup, OverflowingNumbersDrawNothingUndefined) {
  struct Case {
    const char* markup;
    int middle;  // the coverage of the canvas's middle pixel
  } cases[] = {
      // A transform whose product overflows float places the shape nowhere.
      {"<rect width=\"16\" height=\"16\" transform=\"scale(1e30) scale(1e30)\"/>", 0},
      {"<g transform=\"scale(1e30)\"><rect width=\"16\" height=\"16\" transform=\"scale(1e30)\"/></g>", 0},
      // A huge finite scale keeps its points finite: the square covers the canvas.
      {"<rect width=\"16\" height=\"16\" transform=\"scale(3e38)\"/>", 255},
      {"<rect x=\"-8\" y=\"-8\" width=\"16\" height=\"16\" transform=\"translate(8 8) scale(3e38)\"/>", 255},
      {"<rect width=\"16\" height=\"16\" transform=\"matrix(1 0 0 1 1e30 0) matrix(1e30 0 0 1 0 0)\"/>", 0},
      {"<path d=\"M0 0H16V16H0Z\" transform=\"skewX(89.99999)\"/>", 0},
      // "inf" and "nan" are no numbers, as "x" is none: scale() is a scale by 0, a
      // translate by the numbers that remain, a circle of no radius.
      {"<rect width=\"16\" height=\"16\" transform=\"scale(inf)\"/>", 0},
      {"<rect width=\"16\" height=\"16\" transform=\"scale(nan)\"/>", 0},
      {"<rect width=\"16\" height=\"16\" transform=\"translate(inf 0)\"/>", 255},
      {"<circle cx=\"8\" cy=\"8\" r=\"inf\"/>", 0},
      // A stroke width that is no number is 1; a huge one is as wide as the widest stroke.
      {"<path d=\"M8 8L9 8\" stroke=\"currentColor\" stroke-linecap=\"round\" stroke-width=\"inf\"/>", 128},
      {"<path d=\"M8 8L8 8\" stroke=\"currentColor\" stroke-linecap=\"round\" stroke-width=\"3e38\"/>", 255},
      {"<path d=\"M2 8L14 8\" stroke=\"currentColor\" stroke-linejoin=\"round\" stroke-width=\"2\" transform=\"scale(1e20)\"/>", 0},
  };
  for (const Case& c : cases) {
    const IconSource src{c.markup, 16};
    const std::vector<std::uint8_t> m = icon::parse_svg(src, 16);
    ASSERT_EQ(m.size(), 256u) << c.markup;
    EXPECT_EQ(at(m, 16, 8, 8), c.middle) << c.markup;
  }
}

// The rasteriser leaves out lines with an end that is not finite instead of turning their
// NaN crossings into pixel indices, and gives no glyph mask for bounds out of range.
TEST(IconMarkup, RasterLeavesOutLinesThatAreNotFinite) {
  using outline::Verb;
  constexpr double inf = std::numeric_limits<double>::infinity();
  const outline::Path infinite_corner = {{Verb::move, {{{0, 0}}}},
                                         {Verb::line, {{{inf, 0}}}},
                                         {Verb::line, {{{inf, inf}}}},
                                         {Verb::line, {{{0, inf}}}},
                                         {Verb::close, {}}};
  const std::vector<std::uint8_t> canvas = raster::fill_canvas(infinite_corner, raster::FillRule::nonzero, 4, 4);
  EXPECT_EQ(canvas, std::vector<std::uint8_t>(16, 0));
  const outline::Path far = {
      {Verb::move, {{{0, 0}}}}, {Verb::line, {{{1e12, 0}}}}, {Verb::line, {{{0, 1}}}}, {Verb::close, {}}};
  EXPECT_EQ(raster::fill_glyph(far, raster::FillRule::nonzero).width, 0u);
  EXPECT_TRUE(raster::stroke(far, {.width = inf}).empty());
}

TEST(ColorIcons, ClassifyRecolorAndEvict) {
  static const IconSource mask{"<path d=\"M0 0H16V16H0Z\" fill=\"currentColor\"/>", 16};
  static const IconSource red{"<rect width=\"16\" height=\"16\" fill=\"#ff0000\"/>", 16};
  static const IconSource mixed{"<rect width=\"8\" height=\"16\" fill=\"#ff0000\"/><rect x=\"8\" width=\"8\" height=\"16\" fill=\"currentColor\"/>", 16};
  EXPECT_EQ(icon::classify(mask.markup), 0);
  EXPECT_EQ(icon::classify(red.markup), 1);
  EXPECT_EQ(icon::classify(mixed.markup), 2);
  ColorIconCache cache;
  EXPECT_FALSE(recolor_svg(cache, mask, 16, {0, 0, 1, 1}, false));
  auto img = recolor_svg(cache, red, 16, {0, 0, 1, 1}, false);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->lock().data.rgba[0], 255);
  EXPECT_EQ(img->lock().data.rgba[2], 0);
  // The tint replaces currentColor with a valid colour.
  auto tinted = recolor_svg(cache, mixed, 16, {0, 0, 1, 1}, false);
  ASSERT_TRUE(tinted);
  const std::uint8_t* right = tinted->lock().data.rgba.data() + (8 * 16 + 12) * 4;
  EXPECT_EQ(right[0], 0);
  EXPECT_EQ(right[2], 255);
  EXPECT_EQ(right[3], 255);
  // One-colour mode paints every pixel in the tint and keeps alpha.
  auto one = recolor_svg(cache, red, 16, {0, 1, 0, 1}, true);
  ASSERT_TRUE(one);
  EXPECT_EQ(one->lock().data.rgba[0], 0);
  EXPECT_EQ(one->lock().data.rgba[1], 255);
  EXPECT_EQ(recolor_svg(cache, red, 16, {0, 1, 0, 1}, true), one);
  // The frame's sweep: past the budget, the images not used since the last
  // sweep go; at the budget everything stays, unmarked for the next period.
  cache.frame_step();
  auto big = recolor_svg(cache, mixed, 1024, {1, 0, 0, 1}, false);  // 4 MiB on its own
  cache.frame_step();
  ASSERT_EQ(cache.images.size(), 1u);
  EXPECT_EQ(cache.images.begin()->second.image, big);
  EXPECT_EQ(cache.bytes, 1024u * 1024 * 4);
  cache.frame_step();  // exactly the budget: kept although unused
  EXPECT_EQ(cache.images.size(), 1u);
  auto newest = recolor_svg(cache, mixed, 32, {0, 1, 0, 1}, false);
  cache.frame_step();
  ASSERT_EQ(cache.images.size(), 1u);
  EXPECT_EQ(cache.bytes, 32u * 32 * 4);
  EXPECT_EQ(cache.images.begin()->second.image, newest);
}

}  // namespace
}  // namespace kelp::text
