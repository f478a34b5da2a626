#include "kelp/motion_gate/check/evidence.h"

#include <algorithm>
#include <cmath>

#include "kelp/motion_gate/check/shared.h"
#include "kelp/motion_gate/record/raster.h"

namespace kelp::motion_gate::check::evidence {
namespace {

constexpr std::uint32_t kGap = 4;
constexpr std::array<std::uint8_t, 3> kBackground{16, 18, 22};
constexpr std::array<std::uint8_t, 3> kOutline{255, 200, 0};

std::uint8_t srgb_byte(float linear) {
  const float v = linear <= 0.0031308f ? 12.92f * linear : 1.055f * std::pow(linear, 1 / 2.4f) - 0.055f;
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

struct Canvas {
  pixels::RgbaImage image;
  void set(std::int64_t x, std::int64_t y, const std::array<std::uint8_t, 3>& c) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
    std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * image.width + static_cast<std::size_t>(x)) * 4];
    p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = 255;
  }
};

void draw_raster(Canvas& canvas, const FrameRaster& raster, std::uint32_t left, std::uint32_t width,
                 std::uint32_t height) {
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      // A quarter of the window: a cell of 12 points is 3 pixels wide.
      const std::uint64_t col = std::min<std::uint64_t>(x / 3, raster.cols - 1);
      const std::uint64_t row = std::min<std::uint64_t>(y / 3, raster.rows - 1);
      const std::array<float, 4> rgb = raster::cell_linear_rgb(raster, row * raster.cols + col);
      canvas.set(left + x, y, {srgb_byte(rgb[0]), srgb_byte(rgb[1]), srgb_byte(rgb[2])});
    }
  }
}

void outline(Canvas& canvas, const Box& r, std::uint32_t left) {
  const auto px = [](float v) { return static_cast<std::int64_t>(std::floor(v / 4)); };
  const std::int64_t x0 = left + px(r.x), y0 = px(r.y), x1 = left + px(r.x + r.w), y1 = px(r.y + r.h);
  for (std::int64_t x = x0; x <= x1; ++x) canvas.set(x, y0, kOutline), canvas.set(x, y1, kOutline);
  for (std::int64_t y = y0; y <= y1; ++y) canvas.set(x0, y, kOutline), canvas.set(x1, y, kOutline);
}

}  // namespace

pixels::RgbaImage sheet(const MotionRecording& rec, std::uint64_t centre, std::string_view selector) {
  std::vector<std::pair<std::uint64_t, const FrameRaster*>> tiles;
  for (const std::uint64_t f : frames_between(rec, centre >= 4 ? centre - 4 : 0, centre + 4))
    if (f < rec.rasters.size() && rec.rasters[f]) tiles.emplace_back(f, rec.rasters[f].get());
  const std::uint32_t width = std::max<std::uint32_t>(static_cast<std::uint32_t>(std::ceil(rec.viewport[0] / 4)), 1);
  const std::uint32_t height = std::max<std::uint32_t>(static_cast<std::uint32_t>(std::ceil(rec.viewport[1] / 4)), 1);
  const std::uint32_t count = static_cast<std::uint32_t>(tiles.size());
  Canvas canvas{.image = {.width = count == 0 ? 1 : count * width + (count - 1) * kGap, .height = height}};
  canvas.image.pixels.resize(static_cast<std::size_t>(canvas.image.width) * canvas.image.height * 4);
  for (std::uint32_t y = 0; y < canvas.image.height; ++y)
    for (std::uint32_t x = 0; x < canvas.image.width; ++x) canvas.set(x, y, kBackground);
  for (std::uint32_t k = 0; k < count; ++k) {
    const std::uint32_t left = k * (width + kGap);
    draw_raster(canvas, *tiles[k].second, left, width, height);
    if (selector.empty()) continue;
    for (const ElementTrack& t : rec.tracks)
      if (t.key.find(selector) != std::string::npos)
        if (const TrackSample* s = sample_at(t, tiles[k].first)) outline(canvas, s->rect, left);
  }
  return canvas.image;
}

}  // namespace kelp::motion_gate::check::evidence
