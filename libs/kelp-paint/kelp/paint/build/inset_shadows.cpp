/*
 * Builds the draw instances that lie over a box's fill: inset shadows, then the held-back ring,
 * then the dashed border. push_inset_layers sets that order and computes one inner box for all the
 * shadows, while the dashed border arrives ready-made from dashed_border. Shadow and dash lengths
 * are scaled here, but the box's rectangle and the border width are used as they come.
 */
#include "kelp/paint/build/inset_shadows.h"

#include <cmath>

#include "kelp/paint/build/colours.h"

namespace kelp::paint::build {

namespace {

// The larger of two widths, passing over one that is not a number.
float wider(float a, float b) {
  // Two NaN widths give 0, so the corner keeps its radius.
  if (std::isnan(a)) return std::isnan(b) ? 0.0f : b;
  if (std::isnan(b)) return a;
  return std::fmax(a, b);
}

// Works on the magnitude and restores the sign: -8 less 1 gives -7, and 3 less 4 stops at 0.
float shrink(float r, float m) { return std::copysign(std::fmax(std::fabs(r) - m, 0.0f), r); }

}  // namespace

InnerBox inner_box(const Vec4& rect, const std::array<float, 4>& signed_radii, const std::array<float, 4>& sides) {
  const float l = sides[0], t = sides[1], r = sides[2], b = sides[3];
  InnerBox inner;
  // Sides wider than the box leave a size of 0, never a negative one: width 10 with sides 6 and 6
  // gives 0.
  inner.rect = {rect.x + l, rect.y + t, std::fmax(rect.z - l - r, 0.0f), std::fmax(rect.w - t - b, 0.0f)};
  // Corners run clockwise from the top left, each paired with the two sides that meet there.
  inner.radii = {shrink(signed_radii[0], wider(l, t)), shrink(signed_radii[1], wider(t, r)),
                 shrink(signed_radii[2], wider(r, b)), shrink(signed_radii[3], wider(b, l))};
  return inner;
}

Instance inset_shadow(const InnerBox& inner, const el::BoxShadow& shadow, const el::Color& colour,
                      const BoxRecord& box) {
  const float g = box.geometry_scale;
  // Sigma is half the blur in device pixels, at least 0.5 for any positive blur: 4 at scale 2
  // gives 4, while 0.4 gives 0.5. No blur gives exactly 0.
  const float sigma = shadow.blur > 0 ? std::fmax(shadow.blur * box.device_scale * 0.5f, 0.5f) : 0.0f;
  Instance in{};
  in.rect = inner.rect;
  in.radii = {inner.radii[0], inner.radii[1], inner.radii[2], inner.radii[3]};
  in.fill = instance_colour(colour, box.srgb_blend, box.paint_opacity);
  in.params = {shadow.spread * g, static_cast<float>(draw::InstanceKind::InsetShadow), sigma, 1};
  in.uv = {shadow.x * g, shadow.y * g, 0, 0};
  in.clip = box.clip;
  in.fade = box_fade(box);
  return in;
}

std::optional<Instance> dashed_border(const Border& border, const std::array<float, 4>& dash, const BoxRecord& box) {
  if (border.width <= 0 || !border.visible) return std::nullopt;
  const float g = box.geometry_scale;
  Instance in{};
  in.rect = box.rect;
  in.radii = {box.signed_radii[0], box.signed_radii[1], box.signed_radii[2], box.signed_radii[3]};
  in.fill = border.colour;
  // With a bottom colour this lane carries the border's uv instead of repeating the fill colour.
  in.border = border.bottom_colour ? border.uv : border.colour;
  in.params = {border.width, static_cast<float>(draw::InstanceKind::DashedBorder), 0, 1};
  in.uv = {dash[0] * g, dash[1] * g, dash[2] * g, 0};
  in.clip = box.clip;
  in.fade = box_fade(box);
  return in;
}

void push_inset_layers(std::vector<Instance>& out, const BoxRecord& box,
                       const std::vector<std::pair<el::BoxShadow, el::Color>>& shadows, const InsetLayers& layers) {
  if (!shadows.empty()) {
    const InnerBox inner = inner_box(box.rect, box.signed_radii, layers.sides);
    // Shadows keep the order of the list, so the caller decides which one lies on top.
    for (const auto& [shadow, colour] : shadows) out.push_back(inset_shadow(inner, shadow, colour, box));
  }
  if (layers.defer_border) push_deferred_ring(out, box, layers.border);
  if (layers.dashed) out.push_back(*layers.dashed);
}

}  // namespace kelp::paint::build
