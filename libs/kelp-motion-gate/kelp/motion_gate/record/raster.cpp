/*
 * Paints a list of draw instances into a small grid of cells on the CPU. rasterize walks the list
 * in order: shapes_of turns an instance into proxy shapes, accumulate blends their coverage into
 * the top layer of a stack, and composite_down folds a finished layer into the one beneath. Order
 * matters, since later shapes blend over earlier ones and kinds 8 and 9 open and close layers. The
 * bottom layer ends as premultiplied linear RGBA, which to_oklab_cells packs into 16-bit integers
 * and cell_linear_rgb unpacks again.
 */
#include "kelp/motion_gate/record/raster.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "base/fatal.h"

namespace kelp::motion_gate::check::raster {
namespace {

using Cell = std::array<float, 4>;
constexpr float kInf = std::numeric_limits<float>::infinity();

struct Bounds {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // The negated comparisons make a NaN edge count as empty, along with edges that crossed in
  // intersect or inset.
  bool empty() const { return !(x1 > x0) || !(y1 > y0); }
};

Bounds intersect(const Bounds& a, const Bounds& b) {
  return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

Bounds grown(const Bounds& b, float d) { return {b.x0 - d, b.y0 - d, b.x1 + d, b.y1 + d}; }

// Cells are premultiplied RGBA. The clip already includes those of the layers beneath, and the
// opacity is applied only when the layer is folded down.
struct Layer {
  std::vector<Cell> cells;
  Bounds clip{-kInf, -kInf, kInf, kInf};
  float opacity = 1;
};

// weight scales the coverage of shapes that fill only part of their bounds. With gradient_end set,
// the colour runs from colour at y0 to gradient_end at y1.
struct Shape {
  Bounds bounds;
  std::optional<Bounds> hole;  // a ring: the bounds less this rectangle
  std::optional<Cell> gradient_end;
  float weight = 1;
  Cell colour{};
};

struct Grid {
  float cell = 12;
  std::uint64_t cols = 1, rows = 1;
};

Cell colour_of(const draw::Vec4& v) { return {v.x, v.y, v.z, v.w}; }
Bounds outer_of(const draw::Instance& in) {
  return {in.rect.x, in.rect.y, in.rect.x + in.rect.z, in.rect.y + in.rect.w};
}
Bounds clip_of(const draw::Instance& in) { return {in.clip.x, in.clip.y, in.clip.z, in.clip.w}; }

float overlap(const Bounds& a, const Bounds& b) {
  const Bounds o = intersect(a, b);
  return o.empty() ? 0.0f : (o.x1 - o.x0) * (o.y1 - o.y0);
}

Cell lerp(const Cell& a, const Cell& b, float t) {
  return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t, a[3] + (b[3] - a[3]) * t};
}

void accumulate(Layer& layer, const Grid& g, const Shape& s, const Bounds& instance_clip) {
  // Negated so that a NaN weight or alpha is dropped as well, before it can spread through the
  // cells.
  if (!(s.weight > 0) || !(s.colour[3] > 0.0001f)) return;
  const Bounds clip = intersect(layer.clip, instance_clip);
  const Bounds b = intersect(s.bounds, clip);
  if (b.empty()) return;
  // first and last keep the loops inside the grid when bounds stick out of it. With 12-unit cells,
  // x from 6 to 30 visits columns 0 to 2: floor(0.5) is 0, and ceil(2.5) is 3, which is excluded.
  const auto first = [&](float v) { return static_cast<std::int64_t>(std::max(std::floor(v / g.cell), 0.0f)); };
  const auto last = [&](float v, std::uint64_t n) {
    return std::min(static_cast<std::int64_t>(std::ceil(v / g.cell)), static_cast<std::int64_t>(n));
  };
  // The hole gets the same clip as the bounds, so its hidden parts are not taken off the visible
  // area.
  const std::optional<Bounds> hole = s.hole ? std::optional(intersect(*s.hole, clip)) : std::nullopt;
  const float cell_area = g.cell * g.cell;
  for (std::int64_t r = first(b.y0); r < last(b.y1, g.rows); ++r) {
    for (std::int64_t c = first(b.x0); c < last(b.x1, g.cols); ++c) {
      const Bounds box{static_cast<float>(c) * g.cell, static_cast<float>(r) * g.cell,
                       static_cast<float>(c + 1) * g.cell, static_cast<float>(r + 1) * g.cell};
      float area = overlap(b, box);
      // A 24 by 24 rect with a border of 3 covers 144 - 81 = 63 of its first 12-unit cell, a share
      // of 0.4375.
      if (hole) area -= overlap(*hole, box);
      const float q = std::clamp(area / cell_area, 0.0f, 1.0f) * s.weight;
      if (!(q > 0)) continue;
      Cell k = s.colour;
      if (s.gradient_end) {
        // Measured at the cell's centre against the unclipped bounds, so clipping does not shift
        // the gradient: for bounds from 0 to 48, row 1 has its centre at 18 and t = 0.375.
        const float centre = (static_cast<float>(r) + 0.5f) * g.cell;
        const float t = std::clamp((centre - s.bounds.y0) / std::max(s.bounds.y1 - s.bounds.y0, 0.001f), 0.0f, 1.0f);
        k = lerp(s.colour, *s.gradient_end, t);
      }
      Cell& cell = layer.cells[static_cast<std::size_t>(r) * g.cols + static_cast<std::size_t>(c)];
      // Source-over for premultiplied colours, with q scaling colour and alpha alike. Opaque white
      // at q = 0.25 takes an empty cell to 0.25, and a second time to 0.25 * 0.75 + 0.25 = 0.4375.
      for (std::size_t i = 0; i < 4; ++i) cell[i] = cell[i] * (1 - q * k[3]) + q * k[i];
    }
  }
}

// An inset of more than half the size crosses the edges: 6 on a box from 0 to 10 gives 6 to 4.
// overlap counts that as nothing, so a ring that thick covers its whole bounds.
Bounds inset(const Bounds& b, float dx, float dy) { return {b.x0 + dx, b.y0 + dy, b.x1 - dx, b.y1 - dy}; }

// Compares floats exactly, so a mark has to carry the very values the instance does.
bool is_marked(const draw::Instance& in, std::span<const MarkedGlyph> marked) {
  return std::ranges::any_of(marked, [&](const MarkedGlyph& m) { return m[0] == in.uv.x && m[1] == in.uv.y && m[2] == in.params.z; });
}

// The shapes come back in the order they are to be blended. params.x, uv and radii mean something
// different from kind to kind, so they are read inside each case; a kind without a case, such as
// 3, gives no shapes.
std::vector<Shape> shapes_of(const draw::Instance& in, int kind, std::span<const MarkedGlyph> marked) {
  const Bounds outer = outer_of(in);
  const float p = in.params.x;
  const Cell fill = colour_of(in.fill), border = colour_of(in.border), uv = colour_of(in.uv);
  switch (kind) {
    case 0: {
      std::vector<Shape> out{{.bounds = outer, .colour = fill}};
      // Comes after the fill so that the border blends over it.
      if (p > 0) out.push_back({.bounds = outer, .hole = inset(outer, p, p), .colour = border});
      return out;
    }
    case 4:
      // With a positive p only the ring is drawn, in the border colour, and the fill is left out.
      if (p > 0) return {{.bounds = outer, .hole = inset(outer, p, p), .gradient_end = uv, .colour = border}};
      return {{.bounds = outer, .gradient_end = uv, .colour = fill}};
    case 2: {
      // A marked glyph loses 1/uv.z of its width and 1/uv.w of its height on each side: a width of
      // 20 with uv.z 10 shrinks by 2 per side to 16. At 2 or less nothing would remain, hence the
      // test.
      const bool shrink = is_marked(in, marked) && in.uv.z > 2 && in.uv.w > 2;
      return {{.bounds = shrink ? inset(outer, in.rect.z / in.uv.z, in.rect.w / in.uv.w) : outer, .weight = 0.35f,
               .colour = fill}};
    }
    case 11: {
      // The distance between two values taken modulo 2, capped at 1: params.w 2.5 and p 0.25 give
      // |0.5 - 0.25| = 0.25.
      const float w = std::min(1.0f, std::fabs(std::fmod(in.params.w, 2.0f) - std::fmod(p, 2.0f)));
      return {{.bounds = outer, .weight = w, .colour = lerp(fill, border, 0.5f)}};
    }
    case 10:
      return {{.bounds = outer, .hole = inset(outer, p, p), .gradient_end = border, .weight = 0.5f, .colour = fill}};
    case 5: {
      // radii holds the two ends of a segment, which may come in either order.
      const Bounds ends{std::min(in.radii.x, in.radii.z), std::min(in.radii.y, in.radii.w),
                        std::max(in.radii.x, in.radii.z), std::max(in.radii.y, in.radii.w)};
      const Bounds box = grown(ends, p);
      const float length = std::hypot(in.radii.z - in.radii.x, in.radii.w - in.radii.y);
      const float area = std::max((box.x1 - box.x0) * (box.y1 - box.y0), 0.001f);
      // Spreads the segment's own area, 2p by 2p + length, evenly over its box. From (0, 0) to
      // (30, 40) with p = 1 the length is 50 and the box 32 by 42, so the weight is 104 / 1344,
      // about 0.08.
      return {{.bounds = box, .weight = std::min(1.0f, 2 * p * (2 * p + length) / area), .colour = fill}};
    }
    case 6: {
      const Bounds box{std::min({in.radii.x, in.radii.z, in.uv.x}), std::min({in.radii.y, in.radii.w, in.uv.y}),
                       std::max({in.radii.x, in.radii.z, in.uv.x}), std::max({in.radii.y, in.radii.w, in.uv.y})};
      return {{.bounds = box, .weight = 0.5f, .colour = fill}};
    }
    case 7: {
      const float a = in.fill.w;
      return {{.bounds = outer, .colour = {0.5f * a, 0.5f * a, 0.5f * a, a}}};
    }
    case 1: {
      const float s = std::max(in.params.z, 0.5f);
      // The sign of uv.z picks the cut. Positive: a hole of uv.z by uv.w, placed relative to the
      // rect. Negative: a region outside which nothing is drawn, with its right edge at rect.x -
      // uv.z, so rect.x 100 and uv.z -50 end it at 150. Zero: neither.
      const std::optional<Bounds> hole =
          in.uv.z > 0 ? std::optional(Bounds{in.rect.x + in.uv.x, in.rect.y + in.uv.y, in.rect.x + in.uv.x + in.uv.z,
                                             in.rect.y + in.uv.y + in.uv.w})
                      : std::nullopt;
      const Bounds region = in.uv.z < 0 ? Bounds{in.rect.x + in.uv.x, in.rect.y + in.uv.y, in.rect.x - in.uv.z,
                                                 in.rect.y + in.uv.w}
                                        : Bounds{-kInf, -kInf, kInf, kInf};
      std::vector<Shape> out;
      // Three boxes, each at a third of the weight, make a stepped soft edge. With an opaque fill
      // the outermost band gets 1/3, the next 5/9 and the middle 19/27.
      for (const float d : {-s, 0.0f, s})
        out.push_back({.bounds = intersect(grown(outer, d), region), .hole = hole, .weight = 1.0f / 3.0f, .colour = fill});
      return out;
    }
    default:
      return {};
  }
}

// Needs at least two layers, which both callers check. Opacity scales all four channels because
// they are premultiplied: opaque white at opacity 0.5 over opaque black gives colour 0.5 and alpha
// 0.5 + 0.5 * 1 = 1.
void composite_down(std::vector<Layer>& stack) {
  Layer top = std::move(stack.back());
  stack.pop_back();
  Layer& below = stack.back();
  for (std::size_t i = 0; i < below.cells.size(); ++i) {
    Cell s = top.cells[i];
    for (float& v : s) v *= top.opacity;
    for (std::size_t k = 0; k < 4; ++k) below.cells[i][k] = s[k] + (1 - s[3]) * below.cells[i][k];
  }
}

// Clamped before the cast, as a float outside the range of int16_t cannot be converted: 1.0 gives
// 8192, and values from about 4 up stay at 32767.
std::int16_t scaled(float v) {
  return static_cast<std::int16_t>(std::clamp(std::round(v * 8192.0f), -32767.0f, 32767.0f));
}

}  // namespace

FrameRaster rasterize(std::span<const draw::Instance> instances, std::span<const MarkedGlyph> marked, float width,
                      float height, float scale) {
  const auto count = [](float points) {
    const float n = std::ceil(points / 12.0f);
    // False for zero, negative and NaN sizes, so the grid has at least one cell each way.
    return n >= 1 ? static_cast<std::uint64_t>(n) : std::uint64_t{1};
  };
  // Sizes are in points but instances in device pixels, so scale enters the cell side only: a
  // width of 25 at scale 2 gives 3 columns of 24 pixels.
  const Grid g{.cell = 12 * scale, .cols = count(width), .rows = count(height)};
  std::vector<Layer> stack(1);
  stack[0].cells.assign(g.cols * g.rows, Cell{});
  for (const draw::Instance& in : instances) {
    const float kind = in.params.y;
    if (kind == 8) {
      // The new layer is built before push_back changes the stack, so stack.back() here is still
      // the enclosing layer and clips nest.
      stack.push_back({.cells = std::vector<Cell>(g.cols * g.rows, Cell{}),
                       .clip = intersect(stack.back().clip, clip_of(in)),
                       .opacity = std::clamp(in.fill.w, 0.0f, 1.0f)});
    } else if (kind == 9) {
      // The bottom layer holds the result and must stay, so an end without an open layer does
      // nothing.
      if (stack.size() > 1) composite_down(stack);
    } else if (kind >= 0 && kind <= 11 && kind == std::floor(kind) && kind != 3 && kind != 8 && kind != 9) {
      for (const Shape& s : shapes_of(in, static_cast<int>(kind), marked)) accumulate(stack.back(), g, s, clip_of(in));
    }
  }
  while (stack.size() > 1) composite_down(stack);
  return {.cells = to_oklab_cells(stack[0].cells), .cols = g.cols, .rows = g.rows};
}

std::vector<std::array<std::int16_t, 3>> to_oklab_cells(std::span<const std::array<float, 4>> cells) {
  std::vector<std::array<std::int16_t, 3>> out;
  out.reserve(cells.size());
  for (const Cell& c : cells) {
    // Premultiplied over black is the colour channels as they stand.
    const float r = c[0], g = c[1], b = c[2];
    // Each row of factors sums to 1, so white gives l = m = s = 1, which becomes L = 1 with a and
    // b near 0.
    const float l = std::cbrt(0.4122214708f * r + 0.5363325363f * g + 0.0514459929f * b);
    const float m = std::cbrt(0.2119034982f * r + 0.6806995451f * g + 0.1073969566f * b);
    const float s = std::cbrt(0.0883024619f * r + 0.2817188376f * g + 0.6299787005f * b);
    out.push_back({scaled(0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s),
                   scaled(1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s),
                   scaled(0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s)});
  }
  return out;
}

std::array<float, 4> cell_linear_rgb(const FrameRaster& raster, std::size_t cell) {
  if (cell >= raster.cells.size()) base::fatal("raster cell outside the raster");
  const float L = raster.cells[cell][0] / 8192.0f, a = raster.cells[cell][1] / 8192.0f,
              b = raster.cells[cell][2] / 8192.0f;
  const float l = std::pow(L + 0.3963377774f * a + 0.2158037573f * b, 3.0f);
  const float m = std::pow(L - 0.1055613458f * a - 0.0638541728f * b, 3.0f);
  const float s = std::pow(L - 0.0894841775f * a - 1.2914855480f * b, 3.0f);
  // Rounding to steps of 1/8192 can push a channel slightly outside 0..1.
  const auto unit = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
  return {unit(4.0767416621f * l - 3.3077115913f * m + 0.2309699292f * s),
          unit(-1.2684380046f * l + 2.6097574011f * m - 0.3413193965f * s),
          unit(-0.0041960863f * l - 0.7034186147f * m + 1.7076147010f * s), 1.0f};
}

}  // namespace kelp::motion_gate::check::raster
