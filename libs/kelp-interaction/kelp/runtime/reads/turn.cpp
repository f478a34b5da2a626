#include "kelp/runtime/reads/turn.h"

#include <algorithm>
#include <cmath>

namespace kelp::runtime::turn {
namespace {

float larger(float outer, float inner) { return std::isnan(inner) ? outer : std::max(outer, inner); }
float smaller(float outer, float inner) { return std::isnan(inner) ? outer : std::min(outer, inner); }

}  // namespace

bool is_turned(float angle) { return std::isfinite(angle) && std::fabs(angle) > kMinAngle; }

Affine rotation_about(float angle, float px, float py) {
  const float s = std::sin(angle);
  const float c = std::cos(angle);
  return {.a = c, .b = -s, .c = s, .d = c, .tx = px - px * c + py * s, .ty = py - px * s - py * c};
}

Affine compose(const Affine& p, const Affine& o) {
  return {.a = p.a * o.a + p.b * o.c,
          .b = p.a * o.b + p.b * o.d,
          .c = p.c * o.a + p.d * o.c,
          .d = p.c * o.b + p.d * o.d,
          .tx = p.a * o.tx + p.b * o.ty + p.tx,
          .ty = p.c * o.tx + p.d * o.ty + p.ty};
}

draw::Vec4 map_bounds(const Affine& m, const draw::Vec4& r) {
  const float xs[4] = {r.x, r.z, r.x, r.z};
  const float ys[4] = {r.y, r.y, r.w, r.w};
  draw::Vec4 out{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (int i = 0; i < 4; ++i) {
    const float x = m.a * xs[i] + m.b * ys[i] + m.tx;
    const float y = m.c * xs[i] + m.d * ys[i] + m.ty;
    // A NaN corner makes the box NaN, which the intersection then ignores.
    out = {std::isnan(x) || std::isnan(out.x) ? NAN : std::min(out.x, x),
           std::isnan(y) || std::isnan(out.y) ? NAN : std::min(out.y, y),
           std::isnan(x) || std::isnan(out.z) ? NAN : std::max(out.z, x),
           std::isnan(y) || std::isnan(out.w) ? NAN : std::max(out.w, y)};
  }
  return out;
}

draw::Vec4 intersect(const draw::Vec4& outer, const draw::Vec4& inner) {
  return {larger(outer.x, inner.x), larger(outer.y, inner.y), smaller(outer.z, inner.z), smaller(outer.w, inner.w)};
}

TurnedRect turned_rect(std::vector<TurnedLayer>& layers, std::uint32_t current, bool turned, const TurnParams& params,
                       float angle) {
  if (!turned) {
    if (current == 0) return {.layer = std::nullopt, .index = current};
    return {.layer = layers.at(current - 1), .index = current};
  }
  TurnedLayer own{.rect = params.rect,
                  .clip = params.clip,
                  .transform = rotation_about(angle, params.pivot_x, params.pivot_y),
                  .pivot_x = params.pivot_x,
                  .pivot_y = params.pivot_y,
                  .angle = angle};
  if (current > 0) {
    const TurnedLayer& parent = layers.at(current - 1);
    own.transform = compose(parent.transform, own.transform);
    // An unbounded own clip stays unbounded, so the parent's clip is what remains.
    const draw::Vec4 mapped =
        params.clip == draw::CLIP_UNBOUNDED ? draw::CLIP_UNBOUNDED : map_bounds(parent.transform, params.clip);
    own.clip = intersect(parent.clip, mapped);
  }
  layers.push_back(own);
  return {.layer = own, .index = static_cast<std::uint32_t>(layers.size())};
}

namespace {

bool inside(const draw::Vec4& inner, const draw::Vec4& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.z <= outer.z && inner.w <= outer.w;
}

void reset(ClipState& c) {
  c.clip = draw::CLIP_UNBOUNDED;
  c.fade_rect = draw::CLIP_UNBOUNDED;
  c.fade_widths = {};
  c.corner.reset();
}

void append_composite(std::vector<draw::Instance>& instances, std::vector<LayerOwner>& owners, std::uint32_t node,
                      std::uint32_t scope, const draw::Vec4& rect, const draw::Vec4& border, const ClipState& c,
                      const std::array<float, 4>& radii) {
  draw::UVec4 fade = draw::pack_clip_fade(c.fade_widths, c.fade_rect, c.clip);
  fade.w = draw::pack_clip_radii(c.clip, radii);
  instances.push_back({.rect = rect,
                       .radii = {},
                       .fill = {0, 0, 0, 1},
                       .border = border,
                       .params = {0, static_cast<float>(draw::InstanceKind::Layer), 0, 0},
                       .uv = {},
                       .clip = c.clip,
                       .fade = fade});
  owners.push_back({.node = node, .instance = static_cast<std::uint32_t>(instances.size() - 1), .scope = scope});
}

}  // namespace

void paint_turned(std::vector<draw::Instance>& instances, std::vector<LayerOwner>& owners, std::uint32_t node,
                  std::uint32_t scope, const draw::Vec4& rect, const Turn& turn, ClipState& clip) {
  std::array<float, 4> radii{};
  if (clip.corner) {
    radii = clip.corner->radii;
    if (inside(clip.corner->rect, clip.clip)) {
      clip.clip = intersect(clip.clip, clip.corner->rect);
    } else {
      // The corner clip reaches outside the clip in force: an upright composite keeps
      // that clip, and the turned one inside it carries the corner clip alone.
      append_composite(instances, owners, node, scope, rect, {}, clip, {});
      const draw::Vec4 corner_rect = clip.corner->rect;
      reset(clip);
      clip.clip = corner_rect;
    }
  }
  append_composite(instances, owners, node, scope, rect, {0, turn.angle, turn.pivot_x, turn.pivot_y}, clip, radii);
  reset(clip);
}

}  // namespace kelp::runtime::turn
