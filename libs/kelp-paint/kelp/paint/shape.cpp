/*
 * Turns path items into draw instances and prepares large rounded instances for banding.
 * push_shape walks the items in order, works out each colour first so that a nearly transparent
 * item costs no geometry, and hands the rest to push_fill or push_stroke. Both place the path
 * points before they compute boxes, so rectangles and corner points share the target's
 * coordinates. Instances are only appended; what `out` already holds stays in front.
 */
#include "kelp/paint/shape.h"

#include <algorithm>
#include <optional>
#include <variant>

#include "kelp/el/color.h"
#include "kelp/paint/bands.h"

namespace kelp::paint::shape {
namespace {

using draw::Instance;
using draw::Vec4;

constexpr float skipped_alpha = 0.0005f;

std::optional<Vec4> item_colour(const el::Color& c, bool encode_srgb, float opacity) {
  const auto pm = el::premultiplied_for_target(c, encode_srgb, opacity);
  // Tested after opacity: alpha 0.001 at opacity 0.4 leaves 0.0004 and is skipped. The negated
  // form skips a NaN alpha too.
  if (!(pm[3] > skipped_alpha)) return std::nullopt;
  return Vec4{pm[0], pm[1], pm[2], pm[3]};
}

el::Point place(const el::Point& p, const Placement& at) {
  return {p.x * at.scale_x + at.origin_x, p.y * at.scale_y + at.origin_y};
}

Instance base_instance(const Vec4& colour, const ClipSource& clip) {
  Instance in;
  in.fill = colour;
  in.clip = clip.clip;
  in.fade = clip.fade();
  return in;
}

void push_fill(std::vector<Instance>& out, const el::Fill& fill, const Vec4& colour, const Placement& at,
               const ClipSource& clip) {
  // Fewer than three points enclose no area.
  if (fill.points.size() < 3) return;
  for (const auto& t : el::shape::triangulate(fill.points)) {
    const el::Point a = place(fill.points[t.a], at);
    const el::Point b = place(fill.points[t.b], at);
    const el::Point c = place(fill.points[t.c], at);
    // The box is taken from the placed corners, so a negative scale still gives a positive width
    // and height.
    const float x0 = std::min({a.x, b.x, c.x});
    const float y0 = std::min({a.y, b.y, c.y});
    const float x1 = std::max({a.x, b.x, c.x});
    const float y1 = std::max({a.y, b.y, c.y});
    Instance in = base_instance(colour, clip);
    in.rect = {x0, y0, x1 - x0, y1 - y0};
    in.radii = {a.x, a.y, b.x, b.y};
    // The edge bits mark the sides on the path's outline; a side shared by two triangles, such as
    // a quad's diagonal, stays unmarked.
    in.params = {static_cast<float>(t.edges), 6, 0, 1};
    in.uv = {c.x, c.y, 0, 0};
    out.push_back(in);
  }
}

void push_stroke(std::vector<Instance>& out, const el::Stroke& stroke, const Vec4& colour, const Placement& at,
                 const ClipSource& clip, float stroke_scale) {
  const std::size_t n = stroke.points.size();
  // A closed stroke adds the segment from the last point back to the first. Without the zero check
  // the unsigned n - 1 would wrap to a huge count.
  const std::size_t segments = stroke.closed ? n : (n == 0 ? 0 : n - 1);
  const float half = stroke.width * stroke_scale * 0.5f;
  // Room around the centre line: a half width of 3 gives 4, and hairlines still get 1.5. Without
  // it a horizontal segment's box would have no height.
  const float pad = std::max(half, 0.5f) + 1.0f;
  for (std::size_t i = 0; i < segments; ++i) {
    const el::Point a = place(stroke.points[i], at);
    const el::Point b = place(stroke.points[(i + 1) % n], at);
    const float x0 = std::min(a.x, b.x) - pad;
    const float y0 = std::min(a.y, b.y) - pad;
    const float x1 = std::max(a.x, b.x) + pad;
    const float y1 = std::max(a.y, b.y) + pad;
    Instance in = base_instance(colour, clip);
    in.rect = {x0, y0, x1 - x0, y1 - y0};
    in.radii = {a.x, a.y, b.x, b.y};
    in.params = {half, 5, stroke.round ? 1.0f : 0.0f, 1};
    out.push_back(in);
  }
}

}  // namespace

void push_shape(std::vector<Instance>& out, std::span<const el::ShapeItem> items, const Placement& at,
                bool encode_srgb, const ClipSource& clip, float stroke_scale, float opacity) {
  for (const auto& item : items) {
    if (const auto* fill = std::get_if<el::Fill>(&item)) {
      if (const auto colour = item_colour(fill->color, encode_srgb, opacity)) push_fill(out, *fill, *colour, at, clip);
    } else if (const auto* stroke = std::get_if<el::Stroke>(&item)) {
      if (const auto colour = item_colour(stroke->color, encode_srgb, opacity)) {
        push_stroke(out, *stroke, *colour, at, clip, stroke_scale);
      }
    }
  }
}

float corner_reach(float r) { return r >= 0.0f ? r : -1.5286648f * r; }

void push_rounded(std::vector<Instance>& out, const Instance& in) {
  const float m = std::max({corner_reach(in.radii.x), corner_reach(in.radii.y), corner_reach(in.radii.z),
                            corner_reach(in.radii.w), 0.0f});
  // Corner reach 8, border 2 and softness 0.5 give an inset of 8 + 2 + 0.5 + 1 = 11.5.
  const float e = (m + in.params.x) + std::max(in.params.z, 0.5f) + 1.0f;
  // Measured from the instance's own top left corner, so rect.x and rect.y do not enter: a width
  // of 300 leaves 11.5 to 288.5.
  const Vec4 window{e, e, in.rect.z - e, in.rect.w - e};
  bands::push_banded(out, in, window, 2.0f * in.params.z + 1.0f);
}

}  // namespace kelp::paint::shape
