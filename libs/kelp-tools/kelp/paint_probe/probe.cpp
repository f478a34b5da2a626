/*
 * Samples how each node known to the motion scene is painted at this moment. For every such node,
 * probe calls sample, which takes animated values from the scene with the node's declared paint as
 * the fallback, lays the hover and press colours over the fill, and fades most colours by the
 * opacity of the whole parent chain. The results are keyed by key path and by whether the node is
 * exiting. The runtime is only read, and a runtime without a scene gives an empty result.
 */
#include "kelp/paint_probe/probe.h"

#include <algorithm>
#include <cmath>

#include "base/fatal.h"
#include "kelp/commit/node_paint.h"
#include "kelp/el/motion_prop.h"
#include "kelp/input/exit_mask.h"
#include "kelp/paint/build/box.h"
#include "kelp/paint/build/colours.h"
#include "kelp/runtime/runtime.h"

namespace kelp::paint_probe {

namespace {

// Alpha at or below this counts as transparent, which also keeps over from dividing by a value
// near zero.
constexpr float transparent_limit = 1e-6f;

using el::MotionProp;
using kelp_motion::Scene;

el::Color tracked(const Scene& scene, commit::NodeId id, kelp_motion::PropId prop, const el::Color& stored) {
  return paint::build::animated_colour(scene, id, prop, stored);
}

el::Color with_alpha(el::Color c, float a) {
  c.a = a;
  return c;
}

// `top` over `under`, straight alpha.
el::Color over(const el::Color& top, const el::Color& under) {
  const float t = top.a, a1 = under.a;
  // White at alpha 0.5 over opaque black gives alpha 1 * 0.5 + 0.5 = 1 and channels of 0.5. The
  // negated test below also turns a NaN alpha into the empty colour.
  const float alpha = a1 * (1 - t) + t;
  if (!(alpha > transparent_limit)) return {};
  const auto mix = [&](float c1, float c2) { return (c1 * a1 * (1 - t) + c2 * t) / alpha; };
  return {mix(under.r, top.r), mix(under.g, top.g), mix(under.b, top.b), alpha};
}

struct StateLayer {
  std::optional<el::Color> overlay;  // none: transparent
  float amount = 0;                  // 0 when not sampled
};

// One state layer (hover or press): sampled when the static colour shows or its colour
// track exists; the colour at alpha × amount when both are positive.
StateLayer state_layer(const Scene& scene, commit::NodeId id, const el::Color& stored, MotionProp colour_prop,
                       MotionProp amount_prop) {
  if (!(stored.a > 0) && !paint::build::has_live_track(scene, id, prop_id(colour_prop))) return {};
  // A missing amount counts as 0, and a value outside 0 to 1 is clamped so that it cannot push the
  // alpha beyond the colour's own.
  const float amount = std::clamp(scene.scalar(id, prop_id(amount_prop)).value_or(0.0f), 0.0f, 1.0f);
  const el::Color c = tracked(scene, id, prop_id(colour_prop), stored);
  // The amount is still reported when nothing shows, so a caller can tell a running layer from one
  // that was not sampled.
  if (!(amount > 0) || !(c.a > 0)) return {.amount = amount};
  const float a = c.a * amount;
  if (!(a > transparent_limit)) return {.amount = amount};
  return {.overlay = with_alpha(c, a), .amount = amount};
}

// The opacity of the node and of every ancestor multiplied: each as the scene resolved
// it (the element's opacity as it animates), the element's own where the scene has none.
float effective_opacity(const runtime::Runtime& rt, std::uint32_t index) {
  float o = 1;
  for (std::optional<std::uint32_t> i = index; i; i = rt.nodes[*i].parent) {
    // Checked before the node is read; the loop's step to the next parent then uses an index that
    // has passed this check.
    if (*i >= rt.nodes.size()) base::fatal("parent index outside the flat node list");
    const commit::FlatNode& n = rt.nodes[*i];
    const auto r = rt.motion->resolved(n.id);
    // A node at 0.5 under a parent at 0.8 comes out at 0.4.
    o *= r ? r->opacity : paint_of(n).opacity;
  }
  return o;
}

el::Color faded(el::Color c, float opacity) {
  c.a *= opacity;
  return c;
}

std::uint16_t flag_word(const el::Decoration& d) {
  std::uint16_t f = 0;
  if (d.clip) f |= flag::clip;
  if (d.cache_root) f |= flag::cache_root;
  if (d.group_fade) f |= flag::group_fade;
  if (d.landing_hold) f |= flag::landing_hold;
  if (d.help) f |= flag::help;
  if (d.border_in_layout) f |= flag::border_in_layout;
  if (d.per_side) f |= flag::per_side;
  if (d.tint_set) f |= flag::tint_set;
  return f;
}

// Joins the flags of the node and all its ancestors, so a clip on a parent also shows in the
// samples of its descendants.
std::uint16_t inherited_flags(const runtime::Runtime& rt, std::uint32_t index) {
  std::uint16_t f = 0;
  for (std::optional<std::uint32_t> i = index; i; i = rt.nodes[*i].parent) {
    if (const el::Decoration* d = paint_of(rt.nodes[*i]).decoration.get()) f |= flag_word(*d);
  }
  return f;
}

void sample_shadow(const Scene& scene, const commit::FlatNode& n, const el::Decoration& d, float opacity,
                   PaintSample& s) {
  // Only the first shadow that is not inset is sampled; without one the shadow fields keep their
  // defaults.
  const auto first = std::ranges::find_if(d.shadows, [](const el::BoxShadow& b) { return !b.inset; });
  if (first == d.shadows.end()) return;
  el::BoxShadow b = *first;
  // A live track replaces the whole geometry at once. That resets the colour in `b`, which is why
  // the colour below is read from `first`.
  if (paint::build::has_live_track(scene, n.id, prop_id(MotionProp::shadow))) {
    if (const auto v = scene.store.value4(n.id, prop_id(MotionProp::shadow)))
      b = {.x = (*v)[0], .y = (*v)[1], .blur = std::max((*v)[2], 0.0f), .spread = (*v)[3]};
  }
  s.shadow = faded(tracked(scene, n.id, prop_id(MotionProp::shadow_colour), first->color), opacity);
  // The farthest reach beyond the box on any side: offsets 2 and -4 with blur 10 and spread 1 give
  // 4 + 10 + 1 = 15.
  s.shadow_extent = std::max(std::fabs(b.x), std::fabs(b.y)) + b.blur + std::fabs(b.spread);
}

void sample_gradient(const Scene& scene, const commit::FlatNode& n, const el::Decoration& d, float opacity,
                     PaintSample& s) {
  // The two-colour gradient takes precedence. Otherwise only a radial fill with at least one stop
  // is sampled, by its first and last colours.
  if (d.gradient) {
    s.gradient_start = faded(tracked(scene, n.id, prop_id(MotionProp::gradient_start), (*d.gradient)[0]), opacity);
    s.gradient_end = faded(tracked(scene, n.id, prop_id(MotionProp::gradient_end), (*d.gradient)[1]), opacity);
    return;
  }
  if (!d.fill_gradient || d.fill_gradient->kind != el::GradientKind::Radial || d.fill_gradient->stops.empty()) return;
  const auto& stops = d.fill_gradient->stops;
  s.gradient_start = faded(tracked(scene, n.id, prop_id(MotionProp::radial_colour), stops.front().color), opacity);
  // Only the first radial_slots stops have a colour track, so a last stop beyond them is read as
  // declared. With a single stop, start and end use the same track.
  const el::Color last =
      stops.size() <= el::radial_slots
          ? tracked(scene, n.id, prop_id(MotionProp::radial_colour, stops.size() - 1), stops.back().color)
          : stops.back().color;
  s.gradient_end = faded(last, opacity);
}

// Corners and blur as the scene resolves them for the paint, the rest as declared.
void sample_shape(const Scene& scene, const commit::FlatNode& n, PaintSample& s) {
  const std::optional<kelp_motion::ResolvedNode> r = scene.resolved(n.id);
  const std::array<float, 4> corners =
      paint::build::shown_radii(r ? r->radii : std::array<float, 4>{}, paint_of(n).radii);
  s.radius = std::ranges::max(corners);
  s.blur = r ? r->blur : paint_of(n).blur;
  s.instant = n.instant;
  const el::Decoration* d = paint_of(n).decoration.get();
  if (!d) return;
  s.backdrop_blur = d->backdrop_blur;
  if (d->effect) s.effect = d->effect->params;
}

PaintSample sample(const runtime::Runtime& rt, std::uint32_t index) {
  const Scene& scene = *rt.motion;
  const commit::FlatNode& n = rt.nodes[index];
  // Has to run before inherited_flags, which walks the same parent chain and relies on the index
  // check made here.
  const float opacity = effective_opacity(rt, index);
  PaintSample s{.index = index, .flags = inherited_flags(rt, index), .node_byte = n.inert ? std::uint8_t{1} : std::uint8_t{0}};
  // Fill under the state overlay: hover, then press over it.
  const StateLayer hover =
      state_layer(scene, n.id, paint_of(n).further_colors[0], MotionProp::hover_colour, MotionProp::hover);
  const StateLayer press =
      state_layer(scene, n.id, paint_of(n).further_colors[1], MotionProp::press_colour, MotionProp::press);
  s.hover = hover.amount;
  s.press = press.amount;
  std::optional<el::Color> overlay = hover.overlay;
  if (press.overlay) {
    // Without a hover colour the press colour is laid over a transparent one, which leaves it
    // unchanged.
    const el::Color o = over(*press.overlay, overlay.value_or(el::Color{}));
    overlay = o.a > transparent_limit ? std::optional(o) : std::nullopt;
  }
  el::Color fill = tracked(scene, n.id, prop_id(MotionProp::fill), paint_of(n).background);
  if (overlay) fill = over(*overlay, fill);
  if (!(fill.a > transparent_limit)) fill = {};
  // Fading comes after the overlay is mixed in, so the opacity applies once to the finished
  // colour.
  s.fill = faded(fill, opacity);
  sample_shape(scene, n, s);
  s.border_width = paint_of(n).border_width;
  if (paint_of(n).border_width > 0)
    s.border = faded(tracked(scene, n.id, prop_id(MotionProp::border_colour), paint_of(n).border_color), opacity);
  if (n.text) s.text = faded(tracked(scene, n.id, prop_id(MotionProp::text_colour), n.text->color), opacity);
  // This is the node's own opacity in the scene, not the product over its ancestors used for
  // fading.
  if (const auto r = scene.resolved(n.id)) s.scene_value = r->opacity;
  s.node_value = scene.presence_state(n.id).second;
  if (const el::Decoration* d = paint_of(n).decoration.get()) {
    sample_shadow(scene, n, *d, opacity, s);
    sample_gradient(scene, n, *d, opacity, s);
    if (d->outline && d->outline->width > 0)
      s.outline = tracked(scene, n.id, prop_id(MotionProp::outline_colour), d->outline->color);
    // Counts every declared shadow, inset ones included, unlike the single shadow sampled above.
    s.decoration_value = static_cast<std::uint32_t>(d->shadows.size());
    if (d->material) {
      s.region_present = 1;
      // The rectangle is turned from two corners into origin, width and height.
      s.region = {n.rect.x0, n.rect.y0, n.rect.x1 - n.rect.x0, n.rect.y1 - n.rect.y0};
    }
  }
  return s;
}

}  // namespace

Samples probe(const runtime::Runtime& rt) {
  Samples out;
  if (!rt.motion) return out;
  for (std::uint32_t i = 0; i < rt.nodes.size(); ++i) {
    if (!rt.motion->slot_of(rt.nodes[i].id)) continue;  // never animated
    // With the exiting state in the key, a leaving node and its successor on the same path keep
    // separate samples.
    out[{.key_path = rt.nodes[i].key_path, .exiting = input::exit_mask::is_exiting(rt, i)}] = sample(rt, i);
  }
  return out;
}

}  // namespace kelp::paint_probe
