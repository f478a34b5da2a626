/*
 * Chooses how a node's rectangle is brought to device pixels and which snapping record its
 * children receive. snap_node first settles the node's layer, then takes one of three ways out:
 * the rectangle unchanged when out of view, a plain snap through the memo, or a snap by the
 * pixel-snap state, which uses the layer's index and the tails.
 */
#include "kelp/paint/build/node_snap.h"

#include <cmath>

#include "base/whole_float.h"
#include "kelp/paint/build/geometry.h"

namespace kelp::paint::build {

namespace {

pixel_snap::Edges as_snap_edges(const Vec4& v) { return {v.x, v.y, v.z, v.w}; }

Vec4 as_device_rect(const pixel_snap::Edges& e) { return {e[0], e[1], e[2], e[3]}; }

pixel_snap::Point device_shift(const NodeSnapInputs& in) {
  return {in.shift[0] * in.device_scale, in.shift[1] * in.device_scale};
}

const pixel_snap::SnapFrame& parent_of(const NodeSnapInputs& in) {
  // Shared by all calls without a parent record; it is const and stays in its default state.
  static const pixel_snap::SnapFrame none;
  return in.parent != nullptr ? *in.parent : none;
}

}  // namespace

Vec4 layout_on_grid(const Vec4& r, float ds) {
  // Points times 64 * ds count 1/64ths of a device pixel. At ds = 1, 10.3 gives 659.2, rounds to
  // 659 and comes back as 10.296875.
  const float g = 64 * ds;
  const auto on = [&](float v) { return base::round_half_away(v * g) / g * ds; };
  return {on(r.x), on(r.y), on(r.z), on(r.w)};
}

SnapLayer snap_layer_of(pixel_snap::PixelSnap& state, const NodeSnapInputs& in) {
  const bool opens = in.snappable && (in.own_scale || (!in.identity && in.anchored));
  if (!opens) return {.index = in.inherited_layer, .strength = 0};
  const pixel_snap::Edges reference = as_snap_edges(layout_on_grid(in.layout_rect, in.device_scale));
  const std::uint32_t index =
      pixel_snap::snap_layer(state, in.node, as_snap_edges(in.device_rect), reference, device_shift(in), in.immediate);
  // Record indices start at 1 because 0 means no layer, hence the - 1.
  return {.index = index, .strength = state.records[index - 1].quality};
}

pixel_snap::SnapDisplacement tails_of(const NodeSnapInputs& in) {
  if (!in.changed_rect || in.anchored) return {};
  const kelp_motion::Rect& c = *in.changed_rect;
  const auto& [x, y, w, h] = in.scene_rect;
  const float ds = in.device_scale;
  // A growing node's bottom takes its top's offset, leaving the height out. With y 10 and height
  // 14 against a rest of 9 and 10 at ds = 2, the bottom offset is 10, but 2 when it grows.
  const float bottom = in.grows ? (y - c.y) * ds : (y + h - c.y - c.height) * ds;
  return {.present = true,
          .offsets = {(x - c.x) * ds, (y - c.y) * ds, (x + w - c.x - c.width) * ds, bottom},
          .container = {c.x, c.y, c.x + c.width, c.y + c.height},
          .scale = 1};
}

NodeSnap snap_node(pixel_snap::PixelSnap& state, PlainSnapMemo& memo, const NodeSnapInputs& in) {
  // Comes before the view check, so a node out of view still has the layer it opens tracked.
  const SnapLayer layer = snap_layer_of(state, in);
  const bool layer_kept = layer.index == in.inherited_layer;  // no layer of its own was tracked
  if (!in.in_view) return {.rect = in.device_rect, .layer = layer, .stateless = layer_kept};
  if (in.identity && !in.changed_rect) {
    const pixel_snap::Point shift = device_shift(in);
    const PlainSnap p =
        plain_snap_at(memo, in.position, state, in.node, in.device_rect, {shift.x, shift.y}, parent_of(in));
    return {.rect = p.rect,
            .snap_word = true,
            .reference = p.reference,
            .layer = layer,
            .stateless = layer_kept && !pixel_snap::follows_parent_history(parent_of(in)),
            .forgot = true};
  }
  // An unscaled node that its motion has moved refers to its own device rectangle; a scaled one
  // refers to its layout, which shows how far scaling has taken it.
  const Vec4 reference = in.identity ? in.device_rect : layout_on_grid(in.layout_rect, in.device_scale);
  const pixel_snap::InstanceSnap s =
      pixel_snap::snap_instance(state, in.node, tails_of(in), as_snap_edges(in.device_rect), as_snap_edges(reference),
                                device_shift(in), in.total_scale, layer.index, parent_of(in));
  return {.rect = as_device_rect(s.rect),
          .snap_word = s.frame.has_value(),
          .reference = s.frame.value_or(pixel_snap::SnapFrame{}),
          .snap_flag = true,
          .layer = layer};
}

}  // namespace kelp::paint::build
