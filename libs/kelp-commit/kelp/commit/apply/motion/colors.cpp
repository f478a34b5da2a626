// Paint colour motions: each colour moves in OKLab from the colour the
// element had in the previous commit. A colour that never changed has no
// track; the element paints its own colour. An icon's turn moves here too,
// between its text colour and its state colours.
#include <algorithm>

#include "kelp/commit/apply/motion/paint_tracks.h"
#include "kelp/commit/apply/motion/props.h"
#include "kelp/commit/apply/transitions/transitions.h"
#include "kelp/commit/node_paint.h"
#include "kelp/el/motion_prop.h"
#include "kelp/el/visual.h"

namespace kelp::commit::apply::motion {
namespace {

using el::MotionProp;
using kelp_motion::Color;
using kelp_motion::Invalidation;
using kelp_motion::PropId;

void colour(PassContext& cx, NodeId id, PropId p, std::optional<Color> prev, Color next, bool quiet,
            kelp_motion::SpringSpec spring) {
  transition_color(cx.scene, id, p, prev, next, quiet, spring.duration, spring.bounce);
}

std::array<float, 4> geometry(const el::BoxShadow& s) { return {s.x, s.y, s.blur, s.spread}; }

const std::vector<el::BoxShadow>& shadows_of(const FlatNode& n) {
  static const std::vector<el::BoxShadow> none;
  return paint_of(n).decoration ? paint_of(n).decoration->shadows : none;
}

void shadow(PassContext& cx, NodeId id, std::size_t i, const el::BoxShadow& s, const el::BoxShadow* prev,
            const NodeSprings& springs, bool quiet) {
  kelp_motion::Scene& scene = cx.scene;
  const auto colour_prop = prop_id(MotionProp::shadow_colour, i);
  const auto geometry_prop = prop_id(MotionProp::shadow, i);
  // An unchanged colour whose track exists is handed over again.
  if (prev && prev->color == s.color && scene.track_of(id, colour_prop)) {
    if (quiet) scene.retarget_color(id, colour_prop, Invalidation::Colors, s.color);
    else scene.animate4(id, colour_prop, Invalidation::Colors, s.color, springs.paint.duration, springs.paint.bounce);
  } else {
    colour(cx, id, colour_prop, prev ? std::optional(prev->color) : std::nullopt, s.color, quiet, springs.paint);
  }
  const std::array<float, 4> g = geometry(s);
  if (prev && !quiet) {
    if (geometry(*prev) == g) return;
    if (!scene.track_of(id, geometry_prop))
      scene.retarget_shadow(id, geometry_prop, Invalidation::Geometry, geometry(*prev));
  }
  if (!scene.track_of(id, geometry_prop)) return;
  if (quiet) return scene.retarget_shadow(id, geometry_prop, Invalidation::Geometry, g);
  scene.spring_shadow(id, geometry_prop, Invalidation::Geometry, g, springs.motion.duration, springs.motion.bounce);
}

void shadows(PassContext& cx, const FlatNode& n, const FlatNode* old, const NodeSprings& springs, bool quiet) {
  const auto& now = shadows_of(n);
  const std::size_t count = std::min(now.size(), el::shadow_slots);
  for (std::size_t i = 0; i < count; ++i) {
    const el::BoxShadow* prev = old && shadows_of(*old).size() > i ? &shadows_of(*old)[i] : nullptr;
    shadow(cx, n.id, i, now[i], prev, springs, quiet);
  }
  // Shadows the element no longer has free their tracks.
  const std::size_t before = old ? std::min(shadows_of(*old).size(), el::shadow_slots) : 0;
  for (std::size_t i = count; i < before; ++i) {
    cx.scene.release(n.id, prop_id(MotionProp::shadow_colour, i));
    cx.scene.release(n.id, prop_id(MotionProp::shadow, i));
  }
}

void gradient(PassContext& cx, const FlatNode& n, const FlatNode* old, const NodeSprings& springs, bool quiet) {
  if (!paint_of(n).decoration || !paint_of(n).decoration->gradient) return;
  const auto& stops = *paint_of(n).decoration->gradient;
  const auto* before = old && paint_of(*old).decoration && paint_of(*old).decoration->gradient
                           ? &*paint_of(*old).decoration->gradient
                           : nullptr;
  constexpr MotionProp ends[] = {MotionProp::gradient_start, MotionProp::gradient_end};
  for (std::size_t k = 0; k < 2; ++k)
    colour(cx, n.id, prop_id(ends[k]), before ? std::optional((*before)[k]) : std::nullopt, stops[k], quiet,
           springs.paint);
}

const el::Decoration* decoration_of(const FlatNode* n) { return n ? paint_of(*n).decoration.get() : nullptr; }

// The border, and the bottom side's own colour. A bottom colour that appears
// starts from the border colour as it shows now, so it moves away from the
// rest of the border instead of popping in; once it has a track it follows
// the declared bottom colour, else the border colour.
void border(PassContext& cx, const FlatNode& n, const FlatNode* old, const NodeSprings& springs, bool quiet) {
  if (!(paint_of(n).border_width > 0)) return;
  kelp_motion::Scene& scene = cx.scene;
  const el::Decoration* d = decoration_of(&n);
  const std::optional<Color> bottom = d ? d->bottom_border_color : std::nullopt;
  const std::optional<Color> prev = old ? std::optional(paint_of(*old).border_color) : std::nullopt;
  bool tracked = scene.track_of(n.id, prop_id(MotionProp::bottom_border_colour));
  if (!tracked && bottom) {
    const std::optional<Color> shown = scene.track_of(n.id, prop_id(MotionProp::border_colour))
                                           ? scene.color(n.id, prop_id(MotionProp::border_colour))
                                           : prev;
    if (shown) scene.retarget_color(n.id, prop_id(MotionProp::bottom_border_colour), Invalidation::Colors, *shown);
    tracked = shown.has_value();
  }
  colour(cx, n.id, prop_id(MotionProp::border_colour), prev, paint_of(n).border_color, quiet, springs.paint);
  if (!tracked && !bottom) return;
  const Color target = bottom.value_or(paint_of(n).border_color);
  if (quiet) return scene.retarget_color(n.id, prop_id(MotionProp::bottom_border_colour), Invalidation::Colors, target);
  scene.animate4(n.id, prop_id(MotionProp::bottom_border_colour), Invalidation::Colors, target, springs.paint.duration,
                 springs.paint.bounce);
}

// An icon turns with the node's motion spring. A node already in the scene
// turns from 0 the first time; one new to it shows its turn at once.
void icon_turn(PassContext& cx, const FlatNode& n, const NodeSprings& springs, bool quiet, bool entered) {
  const el::Decoration* d = decoration_of(&n);
  if (!d || !d->icon) return;
  const bool tracked = cx.scene.track_of(n.id, prop_id(MotionProp::icon_turn));
  if (d->icon_turn == 0.0f && !tracked) return;
  if (!entered && !tracked) cx.scene.retarget1(n.id, prop_id(MotionProp::icon_turn), Invalidation::Rotation, 0.0f);
  if (quiet || entered)
    return cx.scene.retarget1(n.id, prop_id(MotionProp::icon_turn), Invalidation::Rotation, d->icon_turn);
  cx.scene.spring1(n.id, prop_id(MotionProp::icon_turn), Invalidation::Rotation, d->icon_turn, springs.motion.duration,
                   springs.motion.bounce);
}

// A state colour (hover, press) moves once it shows or once it has a track.
void state_colour(PassContext& cx, const FlatNode& n, const FlatNode* old, std::size_t k, PropId p,
                  const NodeSprings& springs, bool quiet) {
  const Color now = paint_of(n).further_colors[k];
  if (!(now.a > 0) && !cx.scene.track_of(n.id, p)) return;
  colour(cx, n.id, p, old ? std::optional(paint_of(*old).further_colors[k]) : std::nullopt, now, quiet, springs.paint);
}

// The stops of a fill gradient, each on its own track; a stop the old
// gradient did not have has no colour to move from.
void gradient_stops(PassContext& cx, const FlatNode& n, const FlatNode* old, const NodeSprings& springs, bool quiet) {
  const el::Decoration* d = decoration_of(&n);
  if (!d || !d->fill_gradient) return;
  const el::Decoration* before = decoration_of(old);
  const std::vector<el::GradientStop>* prev =
      before && before->fill_gradient ? &before->fill_gradient->stops : nullptr;
  const std::vector<el::GradientStop>& stops = d->fill_gradient->stops;
  for (std::size_t k = 0; k < std::min(stops.size(), el::radial_slots); ++k) {
    const std::optional<Color> from = prev && prev->size() > k ? std::optional((*prev)[k].color) : std::nullopt;
    colour(cx, n.id, prop_id(MotionProp::radial_colour, k), from, stops[k].color, quiet, springs.paint);
  }
}

void outline(PassContext& cx, const FlatNode& n, const FlatNode* old, const NodeSprings& springs, bool quiet) {
  const el::Decoration* d = decoration_of(&n);
  if (!d || !d->outline) return;
  const el::Decoration* before = decoration_of(old);
  const std::optional<Color> from =
      before && before->outline ? std::optional(before->outline->color) : std::nullopt;
  colour(cx, n.id, prop_id(MotionProp::outline_colour), from, d->outline->color, quiet, springs.paint);
}

}  // namespace

std::optional<kelp_motion::Color> text_color_of(const FlatNode& n) {
  if (n.text) return n.text->color;
  // An icon is drawn in its tint, the colour its element's text would have.
  if (const el::Decoration* d = decoration_of(&n); d && d->icon) return d->icon_tint;
  return std::nullopt;
}

void colour_motions(PassContext& cx, std::uint32_t i, const FlatNode* old, const NodeSprings& springs,
                    const Quiet& quiet, bool entered) {
  const FlatNode& n = cx.plan.new_nodes[i];
  // What is left of a taken node is no colour to move from.
  if (old && old->taken) old = &n;
  const bool q = quiet.paint;
  const bool fill_tracked = declares_track(n, el::BoundProperty::fill);
  if (!fill_tracked)
    colour(cx, n.id, prop_id(MotionProp::fill), old ? std::optional(paint_of(*old).background) : std::nullopt,
           paint_of(n).background, q, springs.paint);
  border(cx, n, old, springs, q);
  if (const auto text = text_color_of(n))
    colour(cx, n.id, prop_id(MotionProp::text_colour), old ? text_color_of(*old) : std::nullopt, *text, q,
           springs.quick_paint);
  icon_turn(cx, n, springs, q, entered);
  state_colour(cx, n, old, 0, prop_id(MotionProp::hover_colour), springs, q);
  state_colour(cx, n, old, 1, prop_id(MotionProp::press_colour), springs, q);
  shadows(cx, n, old, springs, q);
  gradient(cx, n, old, springs, q);
  gradient_stops(cx, n, old, springs, q);
  outline(cx, n, old, springs, q);
}

}  // namespace kelp::commit::apply::motion
