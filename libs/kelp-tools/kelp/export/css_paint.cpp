/*
 * Turns an element's paint properties into CSS declarations, appended after its layout
 * declarations. The paint function calls one helper per group and passes a shared vector of shadow
 * texts from add_border to add_shadows, so that a border drawn as shadows and the element's own
 * shadows end in one box-shadow value. It also reads the list back, since declarations already
 * there change how the border and the clipping are written.
 */
#include "kelp/export/css_paint.h"

#include <algorithm>
#include <string>
#include <vector>

#include "kelp/el/clips.h"

namespace kelp::export_::css {

namespace {

// Lets paint bind a reference when the properties carry no decoration; it has to outlive the
// call's helpers, hence namespace scope.
const el::Decoration kNoDecoration{};

std::string join(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) {
    if (!out.empty()) out += ",";
    out += p;
  }
  return out;
}

std::string gradient_stops(const el::Gradient& g) {
  std::vector<std::string> stops;
  for (const el::GradientStop& s : g.stops) stops.push_back(hex_color(s.color) + " " + number(s.position * 100.0f) + "%");
  return join(stops);
}

// The linear angle is in radians and 57.29578 is degrees per radian, so 1.5708 gives 90deg. Radial
// radii are lengths, written relative to the box: 50 in a width of 200 is 25%. The centre is
// already a fraction of the box and is only multiplied by 100.
std::string gradient_layer(const el::Gradient& g, float width, float height) {
  if (g.kind == el::GradientKind::Linear)
    return "linear-gradient(" + number(g.angle * 57.29578f) + "deg," + gradient_stops(g) + ")";
  return "radial-gradient(" + percent_of(g.radii[0], width) + " " + percent_of(g.radii[1], height) + " at " +
         number(g.center[0] * 100.0f) + "% " + number(g.center[1] * 100.0f) + "%," + gradient_stops(g) + ")";
}

// CSS paints the first layer on top, so the fill gradient covers the two-colour gradient, which
// covers the plain colour. The colour has to stay last, as CSS accepts one only in the final
// layer.
void add_background(const el::PaintProps& p, const el::Decoration& d, Declarations& list, float width, float height) {
  std::vector<std::string> layers;
  if (d.fill_gradient) layers.push_back(gradient_layer(*d.fill_gradient, width, height));
  if (d.gradient) layers.push_back("linear-gradient(" + hex_color((*d.gradient)[0]) + "," + hex_color((*d.gradient)[1]) + ")");
  if (p.background.a > 0.0f) layers.push_back(hex_color(p.background));
  if (!layers.empty()) list.push_back({"background", join(layers)});
}

void add_mask(const el::Decoration& d, Declarations& list) {
  if (!d.edge_fade) return;
  const auto across = fade_mask("right", d.edge_fade->left, d.edge_fade->right);
  const auto down = fade_mask("bottom", d.edge_fade->top, d.edge_fade->bottom);
  // An edge fade may be present with four zero sides; then no mask is written.
  if (!across && !down) return;
  const std::string value = across && down ? *across + "," + *down : across ? *across : *down;
  list.push_back({"-webkit-mask-image", value});
  list.push_back({"mask-image", value});
  // Two mask layers are added together by default, which would show again what one of them fades.
  // Intersecting them keeps both fades; the prefixed property has its own keyword for this.
  if (across && down) {
    list.push_back({"-webkit-mask-composite", "source-in"});
    list.push_back({"mask-composite", "intersect"});
  }
}

void add_radius(const el::Radii& r, Declarations& list) {
  if (std::none_of(r.begin(), r.end(), [](float v) { return v > 0.0f; })) return;
  if (r[0] == r[1] && r[1] == r[2] && r[2] == r[3]) {
    list.push_back({"border-radius", px(r[0])});
    return;
  }
  // CSS reads the four values as top left, top right, bottom right, bottom left, so `r` must be in
  // that order.
  list.push_back({"border-radius", px(r[0]) + " " + px(r[1]) + " " + px(r[2]) + " " + px(r[3])});
}

// A border the layout already gives room to is a CSS border; any other is
// drawn inside the box as inset shadows, which go into `shadows`.
void add_border(const el::PaintProps& p, const el::Decoration& d, Declarations& list, std::vector<std::string>& shadows) {
  // The negated comparisons also turn away NaN, which a plain `<= 0` test would let through.
  if (!(p.border_width > 0.0f) || !(p.border_color.a > 0.0f)) return;
  const std::string colour = hex_color(p.border_color);
  const bool layout_border =
      std::any_of(list.begin(), list.end(), [](const Declaration& x) { return x.name == "border-width"; });
  if (layout_border) {
    list.push_back({"border-style", "solid"});
    list.push_back({"border-color", colour});
    return;
  }
  if (!d.per_side) {
    shadows.push_back("inset 0 0 0 " + px(p.border_width) + " " + colour);
    return;
  }
  // An inset shadow appears on the side it is moved away from, so right and bottom take negative
  // offsets: a right width of 2 gives "inset -2px 0 0 0".
  const auto [top, right, bottom, left] = d.side_widths;
  if (top > 0.0f) shadows.push_back("inset 0 " + px(top) + " 0 0 " + colour);
  if (right > 0.0f) shadows.push_back("inset " + px(-right) + " 0 0 0 " + colour);
  if (bottom > 0.0f) shadows.push_back("inset 0 " + px(-bottom) + " 0 0 " + colour);
  if (left > 0.0f) shadows.push_back("inset " + px(left) + " 0 0 0 " + colour);
}

// Takes the border's shadows first and appends the decoration's, and CSS draws the first shadow on
// top, so the border stays visible over them.
void add_shadows(const el::Decoration& d, std::vector<std::string> shadows, Declarations& list) {
  for (const el::BoxShadow& s : d.shadows)
    shadows.push_back(std::string(s.inset ? "inset " : "") + px(s.x) + " " + px(s.y) + " " + px(s.blur) + " " +
                      px(s.spread) + " " + hex_color(s.color));
  if (!shadows.empty()) list.push_back({"box-shadow", join(shadows)});
}

}  // namespace

void paint(const el::PaintProps& p, Declarations& list, float width, float height) {
  const el::Decoration& d = p.decoration ? *p.decoration : kNoDecoration;
  add_background(p, d, list, width, height);
  add_mask(d, list);
  add_radius(p.radii, list);
  std::vector<std::string> shadows;
  add_border(p, d, list, shadows);
  add_shadows(d, std::move(shadows), list);
  // The two multiply: opacity 0.8 with factor 0.5 writes 0.4. From 0.999 up nothing is written and
  // the element stays opaque.
  const float opacity = p.opacity * p.factors[0];
  if (opacity < 0.999f) list.push_back({"opacity", number(opacity)});
  const bool overflow_declared =
      std::any_of(list.begin(), list.end(), [](const Declaration& x) { return x.name.starts_with("overflow"); });
  if ((el::clips_children(d) || d.edge_fade) && !overflow_declared) list.push_back({"overflow", "hidden"});
  if (d.backdrop_blur > 0.0f) list.push_back({"backdrop-filter", "blur(" + px(d.backdrop_blur) + ")"});
  if (p.blur > 0.0f) list.push_back({"filter", "blur(" + px(p.blur) + ")"});
}

}  // namespace kelp::export_::css
