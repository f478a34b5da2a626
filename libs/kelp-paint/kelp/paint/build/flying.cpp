/*
 * Rebuilds a node's paint state when it flies and sets the state that children of a fitted
 * travelling node inherit. fly picks a clip, clears what the enclosing scopes left, then places
 * the node between a recorded start and its resting translation. hand_fit_to_children leaves
 * travel_delta and flight_clip in the state; a flying descendant subtracts the first and takes the
 * second as its clip.
 */
#include "kelp/paint/build/flying.h"

namespace kelp::paint::build {

namespace {

// Must run before fresh_state, which resets the flight_clip and turn_layer read here. A record or
// the unclipped mark wins over a handed-down clip, and that wins over the parent's turned clip.
ClipSet flight_clip(const PaintState& st, const FlightInputs& in) {
  if (in.record || in.unclipped) return {.rect = draw::CLIP_UNBOUNDED, .fades = {}, .origin = st.child_clip.origin};
  if (st.flight_clip) return *st.flight_clip;
  if (st.turn_layer != 0 && in.parent_turn_clip) {
    return {.rect = *in.parent_turn_clip, .fades = st.child_clip.fades, .origin = st.child_clip.origin};
  }
  return st.child_clip;
}

void fresh_state(PaintState& st, const ClipSet& c) {
  st.child_clip = c;
  st.clip = c;
  st.pending_rounded_clip.reset();
  st.flight_clip.reset();
  st.snap_reference = {};
  st.snap_layer = 0;
  st.opacity = 1;
  st.goal_opacity = 1;
  st.layer_opacity = 1;
  st.zoom = st.base_zoom;
  st.zoom_origins = {st.base_origin_pre[0], st.base_origin_pre[1], st.base_origin_post[0], st.base_origin_post[1]};
  st.blur = 0;
  // Zeroing the delta after taking it back keeps a later call from subtracting it twice.
  st.translation[0] -= st.travel_delta[0];
  st.translation[1] -= st.travel_delta[1];
  st.travel_delta = {};
  st.turn_layer = 0;
  st.in_cached_layer = false;
  st.culled = false;
  st.scale_mode = ScaleMotion::still;
}

}  // namespace

void fly(PaintState& st, const FlightInputs& in) {
  fresh_state(st, flight_clip(st, in));
  if (!in.record) return;
  FlightRecord& r = *in.record;
  // The resting translation, taken before the start offset is mixed in, so the velocity measures
  // how the destination moves.
  const std::array<float, 2> d = st.translation;
  // The strict time test keeps dt above zero. A sample from another generation leaves the velocity
  // alone but is still stored below for the next frame.
  if (r.sampled && r.sample_generation == in.generation && in.time > r.sample_time) {
    const float dt = static_cast<float>(in.time - r.sample_time);
    r.velocity = {(d[0] - r.last_offset[0]) / dt, (d[1] - r.last_offset[1]) / dt};
  }
  r.sampled = true;
  r.last_offset = d;
  r.sample_time = in.time;
  r.sample_generation = in.generation;
  // The share of the way still to go; without a travel the node sits at its resting place.
  const std::array<float, 2> rest = in.travel ? std::array<float, 2>{1 - (*in.travel)[0], 1 - (*in.travel)[1]}
                                              : std::array<float, 2>{0, 0};
  st.translation[0] += (r.start_offset[0] - d[0]) * rest[0];
  st.translation[1] += (r.start_offset[1] - d[1]) * rest[1];
}

void hand_fit_to_children(PaintState& st, const FittedHandOff& in) {
  st.clip.rect = intersect(st.clip.rect, in.snapped);
  st.child_clip.rect = intersect(st.child_clip.rect, in.snapped);
  const float ts = in.fit.scale;
  const auto [x0, y0] = in.painted_corner;
  // The fit offset is divided by the scale because geometry_of multiplies the translation by the
  // zoom, which brings it back to full size.
  const std::array<float, 2> moved{x0 - in.scene_position[0] + in.fit.offset[0] / ts,
                                   y0 - in.scene_position[1] + in.fit.offset[1] / ts - in.scroll_y};
  // Needs the old translation, so it comes before the assignment below.
  st.travel_delta = {moved[0] - st.translation[0], moved[1] - st.translation[1]};
  st.translation = moved;
  st.zoom = ts;
  st.zoom_origins = {x0, y0, x0, y0};
  st.flight_clip = in.parent_child_clip;
  st.snap_layer = 0;
  st.snap_reference = {};
  st.scale_mode = ScaleMotion::changing;
}

}  // namespace kelp::paint::build
