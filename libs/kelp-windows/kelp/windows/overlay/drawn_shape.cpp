#include "kelp/windows/overlay/drawn_shape.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/node_paint.h"

namespace kelp::windows::overlay {
namespace {

// A node drawn at less than this opacity shows nothing that can be seen.
constexpr float kInvisible = 0.001f;

bool paints(const commit::FlatNode& n) {
  const el::PaintProps& p = commit::paint_of(n);
  if (p.background.a > 0 || (p.border_width > 0 && p.border_color.a > 0) || n.text || n.edit) return true;
  if (!p.decoration) return false;
  const el::Decoration& d = *p.decoration;
  return !d.shadows.empty() || d.gradient || d.fill_gradient || d.shape || d.icon != nullptr || d.image || d.video ||
         d.effect;
}

float drawn_opacity(const window_state::PaintedInput& painted, std::size_t i) {
  return i < painted.drawn.size() ? painted.drawn[i].opacity : 1.0f;
}

PointRect drawn_rect(const commit::FlatNode& n, const window_state::PaintedInput& painted, std::size_t i) {
  if (i >= painted.visual.size()) return {n.rect.x0, n.rect.y0, n.rect.x1, n.rect.y1};
  const el::Rect& v = painted.visual[i];
  return {v.x, v.y, v.x + v.width, v.y + v.height};
}

// What the walk found for a node and so for its subtree.
enum class Reach : std::uint8_t {
  open,   // nothing painted yet: its children are looked at
  drawn,  // inside the box of a node that paints
  gone,   // hidden or fully transparent
};

// How far a corner of radius `r` cuts into the pixel row whose centre lies
// `d` pixels short of the corner circle's centre line; 0 beyond the corner.
int corner_inset(double r, double d) {
  if (r <= 0 || d <= 0) return 0;
  return static_cast<int>(std::lround(r - std::sqrt(std::max(0.0, r * r - d * d))));
}

// Appends a row, or grows the last rectangle when the row continues it.
void add_row(std::vector<ShapeRect>& out, std::size_t first, int x0, int x1, int y) {
  if (x1 <= x0) return;
  const auto x = static_cast<std::int16_t>(std::clamp(x0, -32768, 32767));
  const auto width = static_cast<std::uint16_t>(std::clamp(x1 - x0, 0, 65535));
  if (out.size() > first) {
    ShapeRect& last = out.back();
    if (last.x == x && last.width == width && last.y + last.height == y) {
      ++last.height;
      return;
    }
  }
  out.push_back({.x = x, .y = static_cast<std::int16_t>(std::clamp(y, -32768, 32767)), .width = width, .height = 1});
}

// A coordinate in server pixels, within the protocol's range (which also
// bounds the rows a box can have); none when it is not a number.
std::optional<int> server_pixel(double v) {
  if (!std::isfinite(v)) return std::nullopt;
  return static_cast<int>(std::clamp(v, -32768.0, 32767.0));
}

void add_box(std::vector<ShapeRect>& out, const RoundedBox& box, double s) {
  const std::optional<int> left_edge = server_pixel(std::floor(box.rect.x0 * s));
  const std::optional<int> top_edge = server_pixel(std::floor(box.rect.y0 * s));
  const std::optional<int> right_edge = server_pixel(std::ceil(box.rect.x1 * s));
  const std::optional<int> bottom_edge = server_pixel(std::ceil(box.rect.y1 * s));
  if (!left_edge || !top_edge || !right_edge || !bottom_edge) return;
  const int x0 = *left_edge, y0 = *top_edge, x1 = *right_edge, y1 = *bottom_edge;
  const double limit = std::min(x1 - x0, y1 - y0) / 2.0;
  std::array<double, 4> r{};
  for (std::size_t k = 0; k < 4; ++k) r[k] = std::clamp(std::abs(box.radii[k]) * s, 0.0, std::max(limit, 0.0));
  const std::size_t first = out.size();
  for (int y = y0; y < y1; ++y) {
    const double top = y0 - (y + 0.5), bottom = (y + 0.5) - y1;
    const int left = std::max(corner_inset(r[0], top + r[0]), corner_inset(r[3], bottom + r[3]));
    const int right = std::max(corner_inset(r[1], top + r[1]), corner_inset(r[2], bottom + r[2]));
    add_row(out, first, x0 + left, x1 - right, y);
  }
}

}  // namespace

std::vector<RoundedBox> drawn_boxes(std::span<const commit::FlatNode> nodes, const window_state::PaintedInput& painted,
                                    bool with_hits) {
  std::vector<RoundedBox> out;
  std::vector<Reach> reach(nodes.size(), Reach::open);
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const commit::FlatNode& n = nodes[i];
    const Reach above = n.parent && *n.parent < i ? reach[*n.parent] : Reach::open;
    if (above != Reach::open) {
      reach[i] = above;
    } else if (n.hidden || n.taken || drawn_opacity(painted, i) < kInvisible) {
      reach[i] = Reach::gone;
    } else if (paints(n)) {
      reach[i] = Reach::drawn;
      out.push_back({.rect = drawn_rect(n, painted, i), .radii = commit::paint_of(n).radii});
    }
  }
  if (!with_hits) return out;
  for (const window_state::HitRegion& h : painted.hit_regions) {
    const auto at = painted.index.find(h.id);
    if (at != painted.index.end() && at->second < reach.size() && reach[at->second] != Reach::open) continue;
    out.push_back({.rect = {h.rect.x0, h.rect.y0, h.rect.x1, h.rect.y1}});
  }
  return out;
}

std::vector<ShapeRect> rounded_rows(std::span<const RoundedBox> boxes, float scale) {
  std::vector<ShapeRect> out;
  for (const RoundedBox& b : boxes) add_box(out, b, scale);
  return out;
}

}  // namespace kelp::windows::overlay
