// Copying changed live values into the nodes once per frame: live texts are
// replaced and laid out as labels, bindings go to the motion store.

#include <algorithm>
#include <span>

#include "kelp/commit/node_paint.h"
#include "kelp/el/motion_prop.h"
#include "kelp/el/text_spec.h"
#include "kelp/el/visual.h"
#include "kelp/runtime/live/node_sources.h"
#include "kelp/runtime/runtime.h"
#include "kelp_motion/color.h"

namespace kelp::runtime {

namespace {

using kelp_motion::MotionSpec;
using kelp_motion::PropId;
using kelp_motion::Transition;
using kelp_motion::ValueKind;
using live::Lanes;
using live::LiveSample;
using live::SampleMode;

// How each binding kind reaches the motion store.
struct Target {
  PropId prop;
  ValueKind kind;
  // Only this many leading lanes of a sample reach the store; the rest of the array is ignored.
  std::size_t lanes;
  float floor;  // lower clamp of every lane
  float ceil;   // upper clamp of every lane
};

// As a bound, infinity leaves a finite lane as it is, so a target with -kNone and kNone is in
// effect not clamped.
constexpr float kNone = std::numeric_limits<float>::infinity();

// None for the frame, which goes to the scene node's placement instead.
std::optional<Target> target_of(el::BoundProperty kind) {
  using el::BoundProperty;
  switch (kind) {
    case BoundProperty::opacity: return Target{kelp_motion::prop::Opacity, ValueKind::Fraction, 1, 0.0f, 1.0f};
    case BoundProperty::offset: return Target{kelp_motion::prop::Offset, ValueKind::Point, 2, -kNone, kNone};
    case BoundProperty::scale: return Target{kelp_motion::prop::Scale, ValueKind::Ratio, 1, 0.0f, kNone};
    case BoundProperty::fill: return Target{el::prop_id(el::MotionProp::fill), ValueKind::Color, 4, -kNone, kNone};
    case BoundProperty::blur: return Target{kelp_motion::prop::Blur, ValueKind::Blur, 1, 0.0f, kNone};
    case BoundProperty::trim: return Target{el::prop_id(el::MotionProp::trim), ValueKind::Trim, 2, -kNone, kNone};
    case BoundProperty::frame: break;
  }
  return std::nullopt;
}

// Clamps every lane, including those past the target's count, which are not handed on. For opacity
// 1.4 becomes 1 and -0.2 becomes 0; for scale only the floor of 0 acts.
Lanes clamp(Lanes v, const Target& t) {
  for (float& x : v) x = std::clamp(x, t.floor, t.ceil);
  return v;
}

// A cell holds a colour as linear-light red, green, blue and alpha; the motion
// store moves colours as premultiplied OKLab, as the commit writes them.
Lanes in_store_space(const Lanes& v, const Target& t) {
  if (t.kind != ValueKind::Color) return v;
  const std::array<float, 4> lab = kelp_motion::color::lanes_linear(kelp_motion::Color{v[0], v[1], v[2], v[3]});
  return {lab[0], lab[1], lab[2], lab[3]};
}

// The clamp comes first because the bounds are in the cell's own units, not in those of the store.
Lanes goal_of(const Lanes& v, const Target& t) { return in_store_space(clamp(v, t), t); }

// The start value counts only when the node has no track for the property yet. Both callers pass
// the goal itself, so a first sample appears in place instead of moving in from some default.
std::uint32_t track_of(kelp_motion::Store& store, commit::NodeId id, const Target& t, std::span<const float> start) {
  if (const auto found = store.find(id, t.prop)) return *found;
  return store.track(id, t.prop, t.kind, start, t.lanes);
}

void set_goal(kelp_motion::Store& store, commit::NodeId id, const Target& t, const Lanes& v) {
  const std::span<const float> lanes(v.data(), t.lanes);
  store.jump(track_of(store, id, t, lanes), lanes);
}

void move_to(kelp_motion::Store& store, commit::NodeId id, const Target& t, const Lanes& v, MotionSpec spec,
             float delay = 0.0f) {
  const std::span<const float> lanes(v.data(), t.lanes);
  Transition transition = Transition::of(spec);
  transition.delay = delay;
  store.animate(track_of(store, id, t, lanes), lanes, transition);
}

// Turns one sample into a jump or into one or two motions. Set ignores the springs, MoveTo heads
// for the first value, and every other mode is taken as two legs, through the first value to the
// second. Any path that finds no spring jumps to its final value.
void apply_property(Runtime& rt, commit::NodeId id, const el::Binding& b, const Target& t, const LiveSample& s) {
  kelp_motion::Store& store = rt.motion->store;
  if (s.mode == SampleMode::Set) return set_goal(store, id, t, goal_of(s.first, t));
  if (s.mode == SampleMode::MoveTo) {
    const Lanes v = goal_of(s.first, t);
    std::optional<SpringSpec> spring = b.spring;
    // The second spring serves a falling value, and only for single-lane properties, where falling
    // has a meaning. From 0.8 a goal of 0.2 takes the second spring and a goal of 0.9 the first.
    // With no current value in the store the first is kept.
    if (t.lanes == 1 && b.second_spring) {
      const std::optional<float> current = store.value1(id, t.prop);
      if (current && *current > v[0]) spring = b.second_spring;
    }
    if (!spring) return set_goal(store, id, t, v);
    return move_to(store, id, t, v, MotionSpec::spring(spring->duration, spring->bounce));
  }
  // Without a spring there is no first leg to show, so the track goes straight to the end value.
  if (!b.spring) return set_goal(store, id, t, goal_of(s.second, t));
  // Both legs go to the same track: the first starts now, the second after the sample's time. With
  // a spring of 0.3 seconds and a time of 0.5 the whole motion is due to end at 0.8.
  move_to(store, id, t, goal_of(s.first, t), MotionSpec::spring(b.spring->duration, b.spring->bounce));
  const SpringSpec chosen = b.second_spring.value_or(*b.spring);
  // The floor keeps the second leg's delay above zero, so that a sample with a time of 0 still has
  // its second leg start after the first.
  move_to(store, id, t, goal_of(s.second, t), MotionSpec::spring_or_jump(chosen.duration, chosen.bounce),
          static_cast<float>(std::max(s.time, 0.0001)));
}

// The frame bypasses the property store and places the scene node. The last two lanes are floored
// at zero, so 10, 20, -5, 8 places 10, 20, 0, 8. Only MoveTo with a spring travels there; the
// other cases land at once.
void apply_frame(Runtime& rt, commit::NodeId id, const el::Binding& b, const LiveSample& s) {
  const Lanes& v = s.mode == SampleMode::FromTo ? s.second : s.first;
  const kelp_motion::Rect rect{v[0], v[1], std::max(v[2], 0.0f), std::max(v[3], 0.0f)};
  if (s.mode == SampleMode::MoveTo && b.spring) {
    const Transition move = Transition::of(MotionSpec::spring_or_jump(b.spring->duration, b.spring->bounce));
    kelp_motion::TravelSpec spec;
    spec.x = move;
    spec.y = move;
    spec.edges = std::make_pair(move, move);
    rt.motion->place_with(id, rect, spec, {});
    return;
  }
  rt.motion->place(id, rect);
}

// The frame has to be taken out first, since it has no target and would be dropped by the check
// below.
void apply_sample(Runtime& rt, commit::FlatNode& node, const el::Binding& b, const LiveSample& s) {
  if (b.kind == el::BoundProperty::frame) return apply_frame(rt, node.id, b, s);
  const std::optional<Target> t = target_of(b.kind);
  if (!t) return;
  // The paint gets the colour the sample ends on, in the cell's own linear lanes, while the store
  // below gets the converted one. Both must be written, and a two-point sample counts by its
  // second value.
  if (b.kind == el::BoundProperty::fill) {
    const Lanes& c = s.mode == SampleMode::FromTo ? s.second : s.first;
    paint_mut(node).background = el::Color{c[0], c[1], c[2], c[3]};
  }
  apply_property(rt, node.id, b, *t, s);
}

void refresh_text(Runtime& rt, commit::FlatNode& node) {
  const live::Live<std::string>* source = live::live_text(node);
  if (source == nullptr) return;
  // The mark of what was last seen is kept in the runtime under the node's id, not in the node
  // itself.
  std::uint64_t& seen = rt.live_text_seen[node.id];
  std::optional<std::string> value = source->poll(seen);
  if (!value) return;
  const el::TextBody& shown = *node.text;
  // Where the body keeps its text as written, that is what the cell's value is compared with, not
  // the text shown.
  const std::string& current = shown.as_written ? shown.as_written->text : shown.text;
  // Leaving here keeps the body and its layout untouched when a cell was written with the text
  // already there.
  if (*value == current) return;
  // The references shown and current may point into the old body from here on, so nothing below
  // reads them.
  el::TextBody& body = node.text.make_mut();
  body.replace_text(std::move(*value));
  el::text_spec::prepare(body);
  rt.services.commit->layout_label(rt, node);
}

// The early return comes before the mutable access, so nodes without bindings are not opened for
// writing.
void refresh_bindings(Runtime& rt, commit::FlatNode& node) {
  if (!node.visual || node.visual->paint_tracks.empty()) return;
  for (el::Binding& b : commit::visual_mut(node).paint_tracks) {
    if (!b.source) continue;
    const std::optional<LiveSample> s = live::sample(*b.source, b.state, rt.clock);
    if (!s) continue;
    // Gathered over all bindings of all nodes: one that still moves is enough to have the next
    // frame sample again.
    rt.live_dirty |= s->still_moving;
    apply_sample(rt, node, b, *s);
  }
}

}  // namespace

// Returns whether another pass is needed because some binding still moves. Force skips only the
// dirty check; an inactive runtime or one without subscriptions does nothing either way.
bool Runtime::apply_live_values(bool force) {
  if (!active || subscriptions.empty() || !(force || live_dirty)) return false;
  // Cleared before the walk, because the bindings raise it again during it; clearing it afterwards
  // would stop motions that are still running.
  live_dirty = false;
  // The kept list holds indices into the node list, so nothing called in this loop may add, drop
  // or reorder nodes.
  for (const std::uint32_t i : live_readers.of(nodes, commit_generation, &node_succession)) {
    commit::FlatNode& node = nodes[i];
    refresh_text(*this, node);
    refresh_bindings(*this, node);
  }
  return live_dirty;
}

}  // namespace kelp::runtime
