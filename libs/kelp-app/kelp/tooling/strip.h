#pragma once
// A whole animation in one picture: each dumped frame cut to the --crop
// regions stacked into one tile, and the tiles laid out in a grid.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "kelp/pixels/image_decode.h"
#include "kelp/tooling/tooling_args.h"

namespace kelp::tooling::strip {

// A region of a frame in device pixels.
struct PixelRect {
  std::uint32_t x = 0, y = 0, width = 0, height = 0;
  bool operator==(const PixelRect&) const = default;
};

// The --crop regions at the run's scale, rounded.
std::vector<PixelRect> pixel_rects(const std::vector<CropRect>& rects, float scale);
// Between stacked regions and between tiles: four points.
std::uint32_t gap_for(float scale);

// The frame's regions stacked from the top, or the whole frame without any;
// "--crop outside the frame" when one does not fit.
std::expected<pixels::RgbaImage, std::string> stack_crops(const pixels::RgbaImage& frame,
                                                          const std::vector<PixelRect>& rects, std::uint32_t gap);

// The most pixels a strip's image may hold: the image, and the tiles it is
// made of, stay in memory until the run ends.
inline constexpr std::uint64_t kMostStripPixels = std::uint64_t{1} << 28;

// How many of a range of `frames` frames a strip takes, one in `every`.
std::uint64_t dumped_frames(std::uint64_t frames, std::uint64_t every);

// Refuses, before the run, a strip of `tiles` frames of the given size cut
// to `rects` whose image would hold more than kMostStripPixels.
std::expected<void, std::string> check_size(std::uint64_t tiles, std::uint32_t frame_width, std::uint32_t frame_height,
                                            const std::vector<PixelRect>& rects, std::uint32_t gap, std::uint64_t cols);

// The tiles in a grid of at most `cols` columns on a grey canvas; none
// without tiles.
std::optional<pixels::RgbaImage> compose(const std::vector<pixels::RgbaImage>& tiles, std::uint32_t gap,
                                         std::uint64_t cols);

}  // namespace kelp::tooling::strip
