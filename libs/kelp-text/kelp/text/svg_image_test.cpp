// SVG rasterising through librsvg: pixel sizes, pixel format and the error texts.
#include "kelp/text/svg_image.h"

#include <gtest/gtest.h>

#include <string>

namespace kelp::image {
namespace {

// The view box equals the size, so the body is written in the same units as w and h.
std::string doc(const std::string& w, const std::string& h, const std::string& body = "") {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w +
         " " + h + "\">" + body + "</svg>";
}

TEST(RasterizeSvg, PixelSizes) {
  struct Case {
    std::string w, h;
    std::uint32_t target, want_w, want_h;
  };
  // The last two cases reach the limits. 10000 doubles to 20000, is capped at 4096, and the height
  // becomes 10 * 0.4096, rounded to 4. A height of 0.1 scales to 0.2, rounds to 0 and is raised to
  // 1.
  for (const Case& c : {Case{"24", "24", 0, 48, 48}, Case{"24", "24", 16, 16, 16}, Case{"100", "50", 0, 200, 100},
                        Case{"100", "50", 64, 64, 32}, Case{"10000", "10", 0, 4096, 4},
                        Case{"1000", "0.1", 0, 2000, 1}}) {
    const auto image = rasterize_svg(doc(c.w, c.h), c.target);
    ASSERT_TRUE(image) << image.error().message();
    EXPECT_EQ(image->width, c.want_w) << c.w << "x" << c.h << " @" << c.target;
    EXPECT_EQ(image->height, c.want_h) << c.w << "x" << c.h << " @" << c.target;
    EXPECT_EQ(image->pixels.size(), std::size_t{c.want_w} * c.want_h * 4);
  }
  // A document sized only by its view box.
  const auto boxed = rasterize_svg(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 12"/>)", 0);
  // The view box supplies 24 by 12, and the automatic target doubles it.
  ASSERT_TRUE(boxed);
  EXPECT_EQ(boxed->width, 48u);
  EXPECT_EQ(boxed->height, 24u);
}

// Target 4 on a width of 4 gives a scale of 1, so the rectangle edges fall on pixel borders and no
// edge blending disturbs the expected colours.
TEST(RasterizeSvg, StraightAlphaPixels) {
  // Left half opaque orange, right half half-transparent blue, bottom row empty.
  const auto image = rasterize_svg(doc("4", "2",
                                       "<rect x=\"0\" y=\"0\" width=\"2\" height=\"1\" fill=\"#ff8000\"/>"
                                       "<rect x=\"2\" y=\"0\" width=\"2\" height=\"1\" fill=\"#0000ff\" "
                                       "fill-opacity=\"0.5\"/>"),
                                   4);
  ASSERT_TRUE(image);
  auto px = [&](int x, int y) {
    const auto* p = &image->pixels[(static_cast<std::size_t>(y) * image->width + x) * 4];
    return std::array<int, 4>{p[0], p[1], p[2], p[3]};
  };
  // Three different channel values also reveal a swapped byte order.
  EXPECT_EQ(px(0, 0), (std::array<int, 4>{255, 128, 0, 255}));
  const auto blue = px(3, 0);
  EXPECT_EQ(blue[0], 0);
  EXPECT_EQ(blue[2], 255);  // un-premultiplied back to full blue
  // Half of 255 is 127.5, so either neighbour is accepted.
  EXPECT_NEAR(blue[3], 128, 1);
  EXPECT_EQ(px(0, 1), (std::array<int, 4>{0, 0, 0, 0}));
}

TEST(RasterizeSvg, Errors) {
  const auto not_svg = rasterize_svg("this is not svg", 16);
  ASSERT_FALSE(not_svg);
  // Only the prefix is fixed; the rest of the text comes from librsvg.
  EXPECT_TRUE(not_svg.error().message().starts_with("SVG: ")) << not_svg.error().message();

  // A row of pixels must fit in 32 bits; the renderer's surfaces are smaller still.
  EXPECT_EQ(rasterize_svg(doc("24", "24"), 600000000).error().message(), "empty SVG");
  // 40000 passes the row limit but exceeds what a surface can hold, so creating the surface fails.
  EXPECT_EQ(rasterize_svg(doc("24", "1"), 40000).error().message(), "SVG is too large");

  // Exactly at the limit the document is parsed; one byte more is refused unparsed.
  const std::string head = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2\" height=\"2\">";
  const std::string tail = "</svg>";
  std::string padding;
  // Exactly 1024 bytes: 4 to open, 1016 of filler, 3 to close and the newline.
  const std::string comment = "<!--" + std::string(1016, 'x') + "-->\n";
  while (head.size() + padding.size() + comment.size() + tail.size() <= kMaxSvgBytes) padding += comment;
  // The loop stops when another whole comment would not fit; spaces fill the remaining 0 to 1023
  // bytes.
  padding += std::string(kMaxSvgBytes - head.size() - padding.size() - tail.size(), ' ');
  std::string at_limit = head + padding + tail;
  ASSERT_EQ(at_limit.size(), kMaxSvgBytes);
  const auto parsed = rasterize_svg(at_limit, 2);
  ASSERT_TRUE(parsed) << parsed.error().message();
  EXPECT_EQ(parsed->width, 2u);

  // A space between the tags keeps the document well formed, so only its length can cause the
  // refusal.
  at_limit.insert(at_limit.begin() + static_cast<std::ptrdiff_t>(head.size()), ' ');
  const auto too_large = rasterize_svg(at_limit, 2);
  ASSERT_FALSE(too_large);
  EXPECT_EQ(too_large.error().message(), "SVG is too large");
  // This is not SVG at all, yet the size error is expected, which shows that the length is checked
  // before parsing.
  EXPECT_EQ(rasterize_svg(std::string(kMaxSvgBytes + 1, 'x'), 2).error().message(), "SVG is too large");
}

}  // namespace
}  // namespace kelp::image
