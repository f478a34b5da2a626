#include "kelp/tooling/crop.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/fatal.h"
#include "base/quoted.h"
#include "kelp/tooling/element_box.h"

namespace kelp::tooling::crop {
namespace {

// A point coordinate in device pixels, rounded and held inside 0 ..= limit.
std::uint32_t clamped_pixels(double points, float scale, std::uint32_t limit) {
  const double v = std::round(points * scale);
  if (!(v > 0)) return 0;
  return v >= limit ? limit : static_cast<std::uint32_t>(v);
}

}  // namespace

std::expected<std::optional<strip::PixelRect>, std::string> resolve(const window_state::WindowState& rt,
                                                                    const ToolingArgs& options, std::uint32_t width,
                                                                    std::uint32_t height, float scale) {
  if (!options.crop_key) return std::nullopt;
  const std::string& key = *options.crop_key;
  const std::optional<el::Rect> box = element_box(rt, key);
  if (!box) return std::unexpected("--crop " + base::quoted(key) + ": no element has that key or path");
  const std::uint32_t x0 = clamped_pixels(box->x, scale, width), y0 = clamped_pixels(box->y, scale, height);
  const std::uint32_t x1 = clamped_pixels(double{box->x} + box->width, scale, width);
  const std::uint32_t y1 = clamped_pixels(double{box->y} + box->height, scale, height);
  if (x1 <= x0 || y1 <= y0)
    return std::unexpected("--crop " + base::quoted(key) + ": the element is empty or outside the frame");
  return strip::PixelRect{.x = x0, .y = y0, .width = x1 - x0, .height = y1 - y0};
}

std::vector<std::uint8_t> crop_pixels(const std::vector<std::uint8_t>& frame, std::uint32_t frame_width,
                                      const strip::PixelRect& r) {
  const std::uint64_t row_bytes = std::uint64_t{frame_width} * 4;
  const std::uint64_t end = (std::uint64_t{r.y} + r.height) * row_bytes;
  if (r.width == 0 || r.height == 0 || std::uint64_t{r.x} + r.width > frame_width || end > frame.size())
    base::fatal("crop rectangle outside the frame");
  std::vector<std::uint8_t> out(std::size_t{r.width} * r.height * 4);
  for (std::uint32_t row = 0; row < r.height; ++row)
    std::memcpy(&out[std::size_t{row} * r.width * 4], &frame[(std::uint64_t{r.y} + row) * row_bytes + r.x * 4ull],
                std::size_t{r.width} * 4);
  return out;
}

}  // namespace kelp::tooling::crop
