/*
 * Builds the records of turned layers and the affine and box arithmetic behind them. A turn
 * becomes a rotation about its pivot, is composed with the enclosing layer's map and is stored, so
 * each record maps straight to the window. Clips take the same path: mapped by the enclosing
 * layer, then intersected with its clip. Layer indices count from 1, with 0 for no layer.
 */
#include "kelp/runtime/reads/turn.h"

#include <algorithm>
#include <cmath>

namespace kelp::runtime::turn {
namespace {

// A NaN outer stays NaN: comparisons with it are false, and std::max and std::min then return
// their first argument.
float larger(float outer, float inner) { return std::isnan(inner) ? outer : std::max(outer, inner); }
float smaller(float outer, float inner) { return std::isnan(inner) ? outer : std::min(outer, inner); }

}  // namespace

// The bound is strict and ignores the sign; NaN and infinite angles count as not turned.
bool is_turned(float angle) { return std::isfinite(angle) && std::fabs(angle) > kMinAngle; }

// The translation is chosen so that the pivot maps to itself. A quarter turn about (10, 0) has s =
// 1, c = 0, tx = 10 and ty = -10, which takes (20, 0) to (10, 10).
Affine rotation_about(float angle, float px, float py) {
  const float s = std::sin(angle);
  const float c = std::cos(angle);
  return {.a = c, .b = -s, .c = s, .d = c, .tx = px - px * c + py * s, .ty = py - px * s - py * c};
}

// Order matters: o applies first, so its translation passes through p's linear part before p's own
// is added.
Affine compose(const Affine& p, const Affine& o) {
  return {.a = p.a * o.a + p.b * o.c,
          .b = p.a * o.b + p.b * o.d,
          .c = p.c * o.a + p.d * o.c,
          .d = p.c * o.b + p.d * o.d,
          .tx = p.a * o.tx + p.b * o.ty + p.tx,
          .ty = p.c * o.tx + p.d * o.ty + p.ty};
}

render::Vec4 map_bounds(const Affine& m, const render::Vec4& r) {
  const float xs[4] = {r.x, r.z, r.x, r.z};
  const float ys[4] = {r.y, r.y, r.w, r.w};
  // Starting inside out lets the first corner set every edge. A quarter turn about the origin
  // takes the box 0, 0, 4, 2 to -2, 0, 0, 4.
  render::Vec4 out{INFINITY, INFINITY, -INFINITY, -INFINITY};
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

// Boxes that do not overlap give an inverted result, not a normalised one: x ranges 0 to 10 and 20
// to 30 yield x0 = 20, x1 = 10.
render::Vec4 intersect(const render::Vec4& outer, const render::Vec4& inner) {
  return {larger(outer.x, inner.x), larger(outer.y, inner.y), smaller(outer.z, inner.z), smaller(outer.w, inner.w)};
}

TurnedRect turned_rect(std::vector<TurnedLayer>& layers, std::uint32_t current, bool turned, const TurnParams& params,
                       float angle) {
  // An unturned element keeps the current index. An index beyond the list makes at() throw.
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
    // This reference points into the vector, so it must not be used after the push_back below,
    // which may reallocate.
    const TurnedLayer& parent = layers.at(current - 1);
    // The parent's transform already includes its own ancestors, so one composition is enough at
    // any depth.
    own.transform = compose(parent.transform, own.transform);
    // An unbounded own clip stays unbounded, so the parent's clip is what remains.
    const render::Vec4 mapped =
        params.clip == render::CLIP_UNBOUNDED ? render::CLIP_UNBOUNDED : map_bounds(parent.transform, params.clip);
    // The clip was mapped by the parent's transform alone; the element's own turn does not move
    // it.
    own.clip = intersect(parent.clip, mapped);
  }
  layers.push_back(own);
  // The size after appending is the new layer's index counted from 1: the third record gets 3 and
  // sits at layers[2].
  return {.layer = own, .index = static_cast<std::uint32_t>(layers.size())};
}

}  // namespace kelp::runtime::turn
