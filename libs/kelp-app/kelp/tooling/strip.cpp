/*
 * Turns crop regions into device pixels, stacks them into one tile per frame and lays the tiles
 * out on a grey grid. The rectangles and the gap worked out from the scale feed both the size
 * check and the drawing, so they must be the same for both. The size check repeats the grid's
 * arithmetic in floating point and has to come first, because the drawing functions count in 32
 * bits and test no limit. Nothing is shared between calls: each result is a new image of four
 * bytes a pixel.
 */
#include "kelp/tooling/strip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace kelp::tooling::strip {
namespace {

constexpr std::uint8_t kGrey[4] = {128, 128, 128, 255};

pixels::RgbaImage grey_canvas(std::uint32_t width, std::uint32_t height) {
  // The width is widened first, so the byte count isn't multiplied in 32 bits.
  pixels::RgbaImage out{.width = width, .height = height, .pixels = std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
  for (std::size_t i = 0; i < out.pixels.size(); i += 4) std::memcpy(&out.pixels[i], kGrey, 4);
  return out;
}

// Copies `from`'s rectangle (fx, fy, w, h) to (tx, ty) of `to`, row by row.
void copy_rows(const pixels::RgbaImage& from, std::uint32_t fx, std::uint32_t fy, std::uint32_t w, std::uint32_t h,
               pixels::RgbaImage& to, std::uint32_t tx, std::uint32_t ty) {
  // Nothing is checked here: both rectangles must lie inside their images. stack_crops ensures it
  // with fits, compose by cutting to the smaller size.
  for (std::uint32_t row = 0; row < h; ++row) {
    const std::size_t src = (std::size_t{fy + row} * from.width + fx) * 4;
    const std::size_t dst = (std::size_t{ty + row} * to.width + tx) * 4;
    std::memcpy(&to.pixels[dst], &from.pixels[src], std::size_t{w} * 4);
  }
}

// Added in 64 bits, since in 32 an x of 4294967295 and a width of 2 would wrap to 1 and seem to
// fit. A region may touch the edge: x 60 and width 40 fit a frame 100 wide.
bool fits(const PixelRect& r, const pixels::RgbaImage& frame) {
  return std::uint64_t{r.x} + r.width <= frame.width && std::uint64_t{r.y} + r.height <= frame.height;
}

std::uint32_t to_pixels(float points, float scale) {
  const double v = std::round(static_cast<double>(points) * scale);
  // Written as a negation so that NaN gives 0 too, like negative values.
  if (!(v > 0)) return 0;
  // Converting a double beyond the integer's range is undefined, so large values stop at the
  // maximum. In range, 1.25 points at scale 2 make 2.5, rounded to 3.
  return v >= 4294967295.0 ? std::numeric_limits<std::uint32_t>::max() : static_cast<std::uint32_t>(v);
}

}  // namespace

std::vector<PixelRect> pixel_rects(const std::vector<CropRect>& rects, float scale) {
  std::vector<PixelRect> out;
  for (const CropRect& r : rects)
    out.push_back({.x = to_pixels(r.x, scale),
                   .y = to_pixels(r.y, scale),
                   .width = to_pixels(r.width, scale),
                   .height = to_pixels(r.height, scale)});
  return out;
}

// The cast drops the fraction: scale 2 gives 8, scale 1.4 gives 5. A negative scale gives 0, as it
// couldn't be converted to unsigned.
std::uint32_t gap_for(float scale) { return static_cast<std::uint32_t>(std::max(scale * 4.0f, 0.0f)); }

std::expected<pixels::RgbaImage, std::string> stack_crops(const pixels::RgbaImage& frame,
                                                          const std::vector<PixelRect>& rects, std::uint32_t gap) {
  if (rects.empty()) return frame;
  std::uint32_t width = 0, height = 0;
  for (const PixelRect& r : rects) {
    width = std::max(width, r.width);
    height += r.height;
  }
  // One gap fewer than regions. The early return for no regions keeps size() - 1 from wrapping.
  height += gap * static_cast<std::uint32_t>(rects.size() - 1);
  pixels::RgbaImage tile = grey_canvas(width, height);
  std::uint32_t top = 0;
  for (const PixelRect& r : rects) {
    if (!fits(r, frame)) return std::unexpected("--crop outside the frame");
    copy_rows(frame, r.x, r.y, r.width, r.height, tile, 0, top);
    top += r.height + gap;
  }
  return tile;
}

std::uint64_t dumped_frames(std::uint64_t frames, std::uint64_t every) {
  // Counts the first frame and each `every`th after it: 10 frames by 3 takes 0, 3, 6 and 9, and 9
  // / 3 + 1 is 4. Zero frames are handled apart because frames - 1 would wrap, and an `every` of 0
  // counts as 1.
  return frames == 0 ? 0 : (frames - 1) / std::max<std::uint64_t>(every, 1) + 1;
}

std::expected<void, std::string> check_size(std::uint64_t tiles, std::uint32_t frame_width, std::uint32_t frame_height,
                                            const std::vector<PixelRect>& rects, std::uint32_t gap, std::uint64_t cols) {
  if (tiles == 0) return {};
  // In floating point: the sizes asked for may be far past any integer's range.
  double tw = rects.empty() ? frame_width : 0, th = rects.empty() ? frame_height : 0;
  for (const PixelRect& r : rects) {
    tw = std::max(tw, static_cast<double>(r.width));
    th += r.height;
  }
  if (!rects.empty()) th += static_cast<double>(gap) * static_cast<double>(rects.size() - 1);
  // No more columns than tiles, so 5 tiles with cols 10 are measured as 5 wide. A cols of 0 counts
  // as 1, which also keeps the division below from dividing by zero.
  const auto c = static_cast<double>(std::min<std::uint64_t>(tiles, std::max<std::uint64_t>(cols, 1)));
  const double r = std::ceil(static_cast<double>(tiles) / c);
  // For 25 tiles of 10x6, gap 8 and cols 10 this is 172x34. It must stay in step with the canvas
  // size in compose.
  const double width = tw * c + gap * (c - 1), height = th * r + gap * (r - 1);
  if (width * height <= static_cast<double>(kMostStripPixels)) return {};
  const auto whole = [](double v) { return std::to_string(static_cast<unsigned long long>(v)); };
  return std::unexpected("--strip: " + std::to_string(tiles) + " tiles of " + whole(tw) + "x" + whole(th) +
                         " pixels make an image of " + whole(width) + "x" + whole(height) + " pixels, more than " +
                         std::to_string(kMostStripPixels));
}

std::optional<pixels::RgbaImage> compose(const std::vector<pixels::RgbaImage>& tiles, std::uint32_t gap,
                                         std::uint64_t cols) {
  if (tiles.empty()) return std::nullopt;
  // The first tile sets the size of every cell.
  const std::uint32_t tw = tiles.front().width, th = tiles.front().height;
  const auto c = static_cast<std::uint32_t>(std::min<std::uint64_t>(tiles.size(), std::max<std::uint64_t>(cols, 1)));
  // Division rounded up: 25 tiles in 10 columns give 34 / 10, so 3 rows.
  const auto r = static_cast<std::uint32_t>((tiles.size() + c - 1) / c);
  pixels::RgbaImage canvas = grey_canvas(tw * c + gap * (c - 1), th * r + gap * (r - 1));
  for (std::size_t k = 0; k < tiles.size(); ++k) {
    // Fills row by row: with 10 columns, tile 12 goes to column 2 of row 1.
    const auto column = static_cast<std::uint32_t>(k % c), row = static_cast<std::uint32_t>(k / c);
    // A script may resize the window: a tile of another size than the first
    // is cut to its cell, or leaves grey around it.
    copy_rows(tiles[k], 0, 0, std::min(tw, tiles[k].width), std::min(th, tiles[k].height), canvas,
              (tw + gap) * column, (th + gap) * row);
  }
  return canvas;
}

}  // namespace kelp::tooling::strip
