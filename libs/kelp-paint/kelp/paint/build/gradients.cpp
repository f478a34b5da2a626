/*
 * Turns the gradients of a node's box into draw instances appended to the caller's list. Both push
 * functions start from one template with the box's rectangle, radii, clip and fades, then add
 * colours and parameters. Spans whose two ends are both invisible append nothing. The inner spans
 * of a radial gradient are cut down to the window that radial_window finds. The caller must ask
 * gradient_merges_fill with the same values before it paints the fill, because a merged gradient
 * already contains it.
 */
#include "kelp/paint/build/gradients.h"

#include <algorithm>
#include <cmath>

#include "kelp/paint/build/clip_math.h"
#include "kelp/paint/build/colours.h"

namespace kelp::paint::build {

namespace {

constexpr float visible_alpha = 0.0005f;
// Added to a stop position where a span meets its neighbour, so 0.5 is sent as 2.5. For positions
// from 0 to 1, outer ends stay in 0 to 1 and shared ones fall in 2 to 3.
constexpr float open_boundary = 2.0f;

Instance gradient_template(const GradientBox& box) {
  Instance in{};
  in.rect = box.rect;
  const auto& r = box.signed_radii;
  in.radii = {r[0], r[1], r[2], r[3]};
  in.clip = box.clip;
  in.fade = draw::pack_clip_fade(box.fades, box.clip, box.clip);
  return in;
}

// The largest corner radius (NaN passed over), limited to half of each side.
float corner_allowance(const GradientBox& box) {
  // Radii of 20 in a box 30 wide and 100 high give 15. If all four are NaN the result is 0.
  float r = 0;
  bool any = false;
  for (const float q : box.signed_radii) {
    if (std::isnan(q)) continue;
    r = any ? std::fmax(r, q) : q;
    any = true;
  }
  return std::fmin(std::fmin(r, box.rect.z * 0.5f), box.rect.w * 0.5f);
}

}  // namespace

// Painted one after the other at opacity 0.5, an opaque fill and an opaque gradient would cover
// 0.75 of what lies behind; merged into one instance they cover 0.5.
bool gradient_merges_fill(bool has_vertical, float paint_opacity, float fill_alpha) {
  return has_vertical && paint_opacity < 1 && fill_alpha >= 1;
}

void push_vertical_gradient(std::vector<Instance>& out, const GradientBox& box, const el::Color& top,
                            const el::Color& bottom, bool has_vertical) {
  const bool merged = gradient_merges_fill(has_vertical, box.paint_opacity, box.fill_alpha);
  const auto convert = [&](const el::Color& c) {
    if (!merged) return instance_colour(c, box.srgb_blend, box.paint_opacity);
    const Vec4 own = instance_colour(c, box.srgb_blend, 1.0f);
    // The gradient colour is laid over the fill at full strength, and the opacity is applied once
    // to the sum. This needs box.fill at factor 1, or the opacity would count twice.
    const float k = 1.0f - c.a;
    return scaled(Vec4{own.x + k * box.fill.x, own.y + k * box.fill.y, own.z + k * box.fill.z,
                       own.w + k * box.fill.w},
                  box.paint_opacity);
  };
  const Vec4 t = convert(top);
  const Vec4 b = convert(bottom);
  // Written as a negated comparison so that a NaN alpha counts as invisible too.
  if (!(t.w > visible_alpha) && !(b.w > visible_alpha)) return;
  Instance in = gradient_template(box);
  in.fill = t;
  in.params = {0, static_cast<float>(draw::InstanceKind::Gradient), 0, 1};
  // For this kind uv holds the bottom colour, not coordinates.
  in.uv = b;
  out.push_back(in);
}

std::optional<Vec4> radial_window(float cx, float cy, float rx, float ry, float t1, float w, float h, float r) {
  // The ring's outer edge with a margin of 1 px, rounded outwards and limited to the box: centre
  // 100, radius 50 and t1 0.5 give 74 to 126.
  float x0 = std::fmax(std::floor(cx - t1 * rx - 1), 0.0f);
  float y0 = std::fmax(std::floor(cy - t1 * ry - 1), 0.0f);
  float x1 = std::fmin(std::ceil(cx + t1 * rx + 1), w);
  float y1 = std::fmin(std::ceil(cy + t1 * ry + 1), h);
  if (r > 0) {
    // A window reaching into a rounded corner's square is pulled out to the box's corner. The
    // order matters, since the y tests see the x edges already moved.
    if (x0 < r && (y0 < r || y1 > h - r)) x0 = 0;
    if (x1 > w - r && (y0 < r || y1 > h - r)) x1 = w;
    if (y0 < r && (x0 < r || x1 > w - r)) y0 = 0;
    if (y1 > h - r && (x0 < r || x1 > w - r)) y1 = h;
    // A window holding a box corner grows to at least 2r each way, so that the corner's radius
    // fits in half its side. The exact comparisons work because the edges were set to these very
    // values.
    if (x0 == 0 && (y0 == 0 || y1 == h)) x1 = std::fmax(x1, std::fmin(w, 2 * r));
    if (x1 == w && (y0 == 0 || y1 == h)) x0 = std::fmin(x0, std::fmax(w - 2 * r, 0.0f));
    if (y0 == 0 && (x0 == 0 || x1 == w)) y1 = std::fmax(y1, std::fmin(h, 2 * r));
    if (y1 == h && (x0 == 0 || x1 == w)) y0 = std::fmin(y0, std::fmax(h - 2 * r, 0.0f));
  }
  if (x0 >= x1 || y0 >= y1) return std::nullopt;
  return Vec4{x0, y0, x1, y1};
}

void push_stop_gradient(std::vector<Instance>& out, const GradientBox& box, const el::Gradient& gradient,
                        const std::vector<el::Color>& colours) {
  const std::size_t n = gradient.stops.size();
  if (n < 2) return;
  const float w = box.rect.z, h = box.rect.w;
  const float allowance = corner_allowance(box);
  const bool radial = gradient.kind == el::GradientKind::Radial;
  const float cx = gradient.center[0] * w, cy = gradient.center[1] * h;
  const float rx = std::fmax(gradient.radii[0] * box.geometry_scale, 0.001f);
  const float ry = std::fmax(gradient.radii[1] * box.geometry_scale, 0.001f);
  // `colours` needs an entry for every stop; at() throws if it is shorter.
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const Vec4 c0 = instance_colour(colours.at(i), box.srgb_blend, box.paint_opacity);
    const Vec4 c1 = instance_colour(colours.at(i + 1), box.srgb_blend, box.paint_opacity);
    if (!(c0.w > visible_alpha) && !(c1.w > visible_alpha)) continue;
    Instance in = gradient_template(box);
    in.fill = c0;
    in.border = c1;
    const bool last = i + 2 == n;
    if (!radial) {
      const float s = std::sin(gradient.angle), c = std::cos(gradient.angle);
      // Dividing the direction by the gradient's length makes the position advance by 1 from end
      // to end. The floor avoids dividing by 0 in an empty box.
      const float len = std::fmax(std::fabs(s) * w + std::fabs(c) * h, 0.001f);
      in.uv = {s / len, -c / len, 0, 0};
    } else if (last) {
      // The last span keeps the whole box, since a window would cut off what lies beyond the last
      // stop.
      in.uv = {cx, cy, rx, ry};
    } else {
      const auto win = radial_window(cx, cy, rx, ry, gradient.stops[i + 1].position, w, h, allowance);
      if (!win) continue;
      in.rect = {box.rect.x + win->x, box.rect.y + win->y, win->z - win->x, win->w - win->y};
      const auto& r = box.signed_radii;
      // Only corners shared with the box keep their radius; the window's inner corners are square
      // cuts.
      in.radii = {win->x == 0 && win->y == 0 ? r[0] : 0.0f, win->z == w && win->y == 0 ? r[1] : 0.0f,
                  win->z == w && win->w == h ? r[2] : 0.0f, win->x == 0 && win->w == h ? r[3] : 0.0f};
      in.uv = {cx - win->x, cy - win->y, rx, ry};
    }
    const float t0 = gradient.stops[i].position + (i > 0 ? open_boundary : 0.0f);
    const float t1 = gradient.stops[i + 1].position + (last ? 0.0f : open_boundary);
    in.params = {t0, static_cast<float>(draw::InstanceKind::GradientStop), 0, t1};
    out.push_back(in);
  }
}

}  // namespace kelp::paint::build
