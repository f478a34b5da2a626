/*
 * Draws a picture strip of the frames around a chosen one. The entry point picks the frames,
 * decides which colour rows are needed across all of them, sizes one canvas, then fills a column
 * per frame: window picture, marker, element outlines, swatches. Later layers paint over earlier
 * ones, so that order matters. The drawing helpers share the canvas and do their own clipping,
 * because its pixel access checks no bounds.
 */
#include "kelp/motion_gate/check/evidence.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "kelp/motion_gate/check/painted_table.h"
#include "kelp/motion_gate/record/raster.h"

namespace kelp::motion_gate::check::evidence {
namespace {

using Rgb = std::array<std::uint8_t, 3>;

// Sizes are in sheet pixels. Swatches are 10 high on a 12 pixel pitch, which leaves 2 pixels of
// background between rows.
constexpr std::uint32_t kGap = 6;
constexpr std::uint32_t kRow = 12;
constexpr std::uint32_t kRowsTop = 4;
constexpr std::uint32_t kSwatchHigh = 10, kSwatchWide = 80, kChecker = 5;
// Frames shown on each side of the centre, so a sheet has at most 9 columns.
constexpr std::uint64_t kSide = 4;
constexpr Rgb kBackground{16, 18, 22};
constexpr Rgb kMarker{255, 210, 80};
constexpr Rgb kSelected{255, 70, 70};
constexpr Rgb kOther{200, 205, 215};

// Encodes a linear channel with the sRGB curve: 0.5 becomes 188, not 128. Negative input takes the
// straight branch, away from pow, and is clamped to 0.
std::uint8_t srgb_byte(float linear) {
  const float v = linear <= 0.0031308f ? 12.92f * linear : 1.055f * std::pow(linear, 0.41666666f) - 0.055f;
  return static_cast<std::uint8_t>(std::clamp(std::round(v * 255), 0.0f, 255.0f));
}

// Casting a negative, NaN or too large float to an integer is undefined, so these are caught
// first. The negated test sends NaN to 0 along with the negatives.
std::uint32_t to_u32(float v) {
  if (!(v > 0)) return 0;
  if (v >= 4294967295.0f) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(v);
}

struct Canvas {
  pixels::RgbImage image;
  std::uint8_t* at(std::uint32_t x, std::uint32_t y) {
    return &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 3];
  }
  void set(std::uint32_t x, std::uint32_t y, const Rgb& c) {
    std::uint8_t* p = at(x, y);
    p[0] = c[0], p[1] = c[1], p[2] = c[2];
  }
  // Mixes encoded bytes and truncates. Blending the same pixel again strengthens the colour, as
  // happens at outline corners.
  void blend(std::uint32_t x, std::uint32_t y, const Rgb& c, float alpha) {
    std::uint8_t* p = at(x, y);
    for (std::size_t k = 0; k < 3; ++k)
      p[k] = static_cast<std::uint8_t>(std::clamp(p[k] * (1 - alpha) + c[k] * alpha, 0.0f, 255.0f));
  }
};

// The colours a swatch row can show, in row order.
const el::Color& swatch_colour(const painted::PaintedState& p, std::size_t k) {
  // The order here defines the row numbers 0 to 5 that colour_rows hands out. The result refers
  // into `p`, so `p` must outlive it.
  const std::array<const el::Color*, 6> colours{&p.fill,   &p.border,        &p.text_color,
                                                &p.shadow, &p.gradient_from, &p.outline};
  return *colours[k];
}

bool selected(const ElementTrack& t, std::string_view selector) {
  return !selector.empty() && t.key.find(selector) != std::string::npos;
}

// Empty when the track has no sample at the frame, no painted entry for that sample, or an entry
// marked absent.
std::optional<painted::PaintedState> state_at(const ElementTrack& t, std::uint64_t frame) {
  const std::optional<std::size_t> i = sample_index_at(t, frame);
  if (!i || *i >= t.painted.size()) return std::nullopt;
  painted::PaintedState p = painted::painted_state(t.painted[*i]);
  if (p.kind == painted::PaintedKind::absent) return std::nullopt;
  return p;
}

std::vector<std::size_t> colour_rows(const MotionRecording& rec, std::span<const std::uint64_t> frames,
                                     std::string_view selector) {
  std::vector<std::size_t> rows;
  if (selector.empty()) return rows;
  for (std::size_t k = 0; k < 6; ++k) {
    // One selected track with alpha above 0.02 in one shown frame earns the row for the whole
    // sheet, so rows line up across columns.
    const bool earns = std::ranges::any_of(rec.tracks, [&](const ElementTrack& t) {
      return selected(t, selector) && std::ranges::any_of(frames, [&](std::uint64_t m) {
               const std::optional<painted::PaintedState> p = state_at(t, m);
               return p && swatch_colour(*p, k).a > 0.02f;
             });
    });
    if (earns) rows.push_back(k);
  }
  return rows;
}

struct Column {
  std::uint32_t x0 = 0, width = 0, height = 0;
  std::uint64_t frame = 0;
};

void draw_window(Canvas& canvas, const Column& c, const FrameRaster& raster) {
  for (std::uint32_t y = 0; y < c.height; ++y) {
    for (std::uint32_t x = 0; x < c.width; ++x) {
      // One sheet pixel is 4 pt, one picture cell 12.
      const auto col = static_cast<std::uint64_t>(4.0f * static_cast<float>(x) / 12.0f);
      const auto row = static_cast<std::uint64_t>(4.0f * static_cast<float>(y) / 12.0f);
      // Pixels beyond the picture, or beyond the cells it holds, keep the background.
      if (col >= raster.cols || row >= raster.rows || row * raster.cols + col >= raster.cells.size()) continue;
      const std::array<float, 4> rgb = raster::cell_linear_rgb(raster, row * raster.cols + col);
      canvas.set(c.x0 + x, y, {srgb_byte(rgb[0]), srgb_byte(rgb[1]), srgb_byte(rgb[2])});
    }
  }
}

void draw_outline(Canvas& canvas, const Column& c, const Box& vis, const Rgb& colour, float alpha) {
  const float x4 = vis.x * 0.25f, y4 = vis.y * 0.25f, w4 = vis.w * 0.25f, h4 = vis.h * 0.25f;
  // Boxes under 4 pt in either direction have no whole sheet pixel and are skipped; the negated
  // form also rejects NaN.
  if (!(w4 >= 1) || !(h4 >= 1)) return;
  const auto put = [&](float col, float row) {
    // Negative positions become 0, so the part of an outline left of or above the window is drawn
    // on the first column or row. Positions past the far side are dropped, which keeps the drawing
    // out of the next column.
    const std::uint32_t cx = to_u32(col), cy = to_u32(row);
    if (cx < c.width && cy < c.height) canvas.blend(c.x0 + cx, cy, colour, alpha);
  };
  for (std::uint32_t i = 0; i < to_u32(w4); ++i) {
    put(x4 + static_cast<float>(i), y4);
    put(x4 + static_cast<float>(i), y4 + h4 - 1);
  }
  for (std::uint32_t i = 0; i < to_u32(h4); ++i) {
    put(x4, y4 + static_cast<float>(i));
    put(x4 + w4 - 1, y4 + static_cast<float>(i));
  }
}

void draw_swatches(Canvas& canvas, const Column& c, const MotionRecording& rec, std::string_view selector,
                   std::span<const std::size_t> rows) {
  std::optional<painted::PaintedState> state;
  // Takes the first selected track that has a painted state at this frame. The row may have been
  // earned by another track or frame, in which case its swatch can be bare checkerboard.
  for (const ElementTrack& t : rec.tracks)
    if (selected(t, selector) && (state = state_at(t, c.frame))) break;
  if (!state) return;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const el::Color& colour = swatch_colour(*state, rows[r]);
    for (std::uint32_t o = 0; o < kSwatchHigh; ++o) {
      for (std::uint32_t l = 0; l < std::min(c.width, kSwatchWide); ++l) {
        const float k = ((o / kChecker + l / kChecker) % 2 == 1) ? 1.0f : 0.0f;
        const auto channel = [&](float v) {
          // Colour and checkerboard are mixed in linear light before encoding, so half-clear white
          // over a black square gives 188.
          return srgb_byte(std::clamp(v * colour.a + (1 - colour.a) * k, 0.0f, 1.0f));
        };
        canvas.set(c.x0 + l, c.height + kRowsTop + kRow * static_cast<std::uint32_t>(r) + o,
                   {channel(colour.r), channel(colour.g), channel(colour.b)});
      }
    }
  }
}

}  // namespace

pixels::RgbImage sheet(const MotionRecording& rec, std::uint64_t centre, std::string_view selector) {
  const std::uint32_t cell_w = to_u32(rec.viewport[0] * 0.25f), cell_h = to_u32(rec.viewport[1] * 0.25f);
  std::vector<std::uint64_t> frames;
  // The start is held at 0 to avoid unsigned wrap, and the end at the frame count. Centre 2 of 100
  // gives frames 0 to 6; a centre 5 past the last frame gives none and a sheet of width 0.
  for (std::uint64_t f = centre >= kSide ? centre - kSide : 0; f <= centre + kSide && f < rec.frame_count; ++f)
    frames.push_back(f);
  const std::vector<std::size_t> rows = colour_rows(rec, frames, selector);
  const std::uint64_t width = (static_cast<std::uint64_t>(cell_w) + kGap) * frames.size();
  const std::uint64_t height = cell_h + kRow * rows.size() + kRowsTop;
  // Sizes are computed in 64 bits and checked before narrowing; a sheet that cannot be addressed
  // comes back as an empty image.
  if (width > std::numeric_limits<std::uint32_t>::max() || height > std::numeric_limits<std::uint32_t>::max() ||
      width * height > std::numeric_limits<std::size_t>::max() / 3)
    return {};
  Canvas canvas{.image = {.width = static_cast<std::uint32_t>(width), .height = static_cast<std::uint32_t>(height)}};
  canvas.image.pixels.resize(static_cast<std::size_t>(width * height) * 3);
  for (std::uint32_t y = 0; y < canvas.image.height; ++y)
    for (std::uint32_t x = 0; x < canvas.image.width; ++x) canvas.set(x, y, kBackground);
  for (std::size_t k = 0; k < frames.size(); ++k) {
    const Column c{.x0 = static_cast<std::uint32_t>(k * (cell_w + kGap)), .width = cell_w, .height = cell_h,
                   .frame = frames[k]};
    if (c.frame < rec.rasters.size() && rec.rasters[c.frame] && cell_w > 0 && cell_h > 0)
      draw_window(canvas, c, *rec.rasters[c.frame]);
    // Drawn before the outlines, so an element at the top of the window can cover part of the
    // marker.
    if (c.frame == centre)
      for (std::uint32_t x = 0; x < cell_w; ++x) canvas.set(c.x0 + x, 0, kMarker);
    for (const ElementTrack& t : rec.tracks) {
      const TrackSample* s = sample_at(t, c.frame);
      if (!s) continue;
      const float alpha = std::clamp(s->opacity, 0.0f, 1.0f);
      if (selected(t, selector)) draw_outline(canvas, c, s->vis, kSelected, alpha);
      else draw_outline(canvas, c, s->vis, kOther, alpha * 0.5f);
    }
    if (!rows.empty() && cell_w > 0) draw_swatches(canvas, c, rec, selector, rows);
  }
  return canvas.image;
}

}  // namespace kelp::motion_gate::check::evidence
