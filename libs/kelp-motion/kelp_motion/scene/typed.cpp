// Typed property writes: jumps, transitions and springs. A write that would
// change nothing does nothing, so callers may issue their writes every commit.
#include <cmath>

#include "base/fatal.h"
#include "kelp_motion/color.h"
#include "kelp_motion/scene/scene.h"

namespace kelp_motion {
namespace {

// Selects how lanes are brought to a comparable shape before a new value is matched against an old
// one: as they are, rebuilt as a rectangle, or passed through the linear colour form.
enum Form { Values = 0, RectForm = 1, ColorForm = 2 };

// Rectangles are stored as left, top, right and bottom, so {10, 20, 100, 50} becomes {10, 20, 110,
// 70}.
std::array<float, 4> rect_edges(Rect r) { return {r.x, r.y, r.x + r.width, r.y + r.height}; }

// A colour's lanes after a round trip through its linear colour form.
std::array<float, 4> colour_round_trip(std::span<const float> lanes) {
  return color::lanes_linear(color::from_oklab_linear(lanes));
}

}  // namespace

// True once the property has a track, after which the node's built-in value no longer counts. The
// bound on prop must be tested first because it guards the index into props; other properties are
// looked up in the store by id.
bool Scene::is_tracked(const SceneNode& n, PropId prop) const {
  return (prop < 12 && n.props[prop].has_value()) || store.find(n.id, prop).has_value();
}

// Writes without motion, picking the store call by lane count; any count other than 1, 2 or 4 is
// fatal. The handle is recorded even if the store reports no change, and that report is the
// result.
bool Scene::write_lanes_record(std::uint32_t slot, PropId prop, ValueKind kind, std::span<const float> lanes) {
  const NodeId id = nodes_[slot].id;
  TrackHandle h;
  switch (lanes.size()) {
    case 1:
      h = store.jump1(id, prop, kind, lanes[0]);
      break;
    case 2:
      h = store.jump2(id, prop, kind, {lanes[0], lanes[1]});
      break;
    case 4:
      h = store.jump4(id, prop, kind, {lanes[0], lanes[1], lanes[2], lanes[3]});
      break;
    default:
      base::fatal("typed writes use 1, 2 or 4 lanes");
  }
  record(slot, prop, h);
  return h.changed;
}

// Tells whether a write would merely repeat the built-in value, so that no track need be made. A
// tracked property gives false, which leaves the decision to the store.
bool Scene::builtin_equal(const SceneNode& n, PropId prop, std::span<const float> lanes, int form) const {
  if (is_tracked(n, prop)) return false;
  const auto b = builtin_lanes(n, prop);
  if (!b) return false;
  // Subtracting and adding back can round, so the built-in edges go through width and height here
  // just as they do in seed.
  if (form == RectForm) {
    const Rect r{(*b)[0], (*b)[1], (*b)[2] - (*b)[0], (*b)[3] - (*b)[1]};
    return r.x == lanes[0] && r.y == lanes[1] && r.x + r.width == lanes[2] && r.y + r.height == lanes[3];
  }
  if (form == ColorForm) {
    const auto back = colour_round_trip(*b);
    for (std::size_t i = 0; i < 4; ++i) {
      // Written as a negated equality, so a NaN lane counts as different and the write goes ahead.
      if (!(back[i] == lanes[i])) return false;
    }
    return true;
  }
  for (std::size_t i = 0; i < lanes.size(); ++i) {
    if (!((*b)[i] == lanes[i])) return false;
  }
  return true;
}

// Gives an untracked property a track holding its built-in value, so that a following move has a
// starting point. With opacity 1 and a spring to 0, the track first jumps to 1 and then animates
// down. Without a built-in value nothing is written.
void Scene::seed(std::uint32_t slot, PropId prop, ValueKind kind, std::size_t n, int form) {
  const SceneNode& node = nodes_[slot];
  // Seeding over an existing track would replace its current value with the built-in one.
  if (is_tracked(node, prop)) return;
  const auto b = builtin_lanes(node, prop);
  if (!b) return;
  std::array<float, 4> lanes = *b;
  if (form == RectForm) {
    const Rect r{lanes[0], lanes[1], lanes[2] - lanes[0], lanes[3] - lanes[1]};
    lanes = rect_edges(r);
  } else if (form == ColorForm) {
    lanes = colour_round_trip(*b);
  }
  write_lanes_record(slot, prop, kind, std::span<const float>(lanes.data(), n));
}

// Animates an existing track towards goal, or jumps to goal if there is no track to start from.
// That is how a first write to a property without a built-in value lands at once.
bool Scene::move(std::uint32_t slot, PropId prop, ValueKind kind, std::span<const float> goal, const Transition& tr) {
  const NodeId id = nodes_[slot].id;
  if (auto t = store.find(id, prop)) {
    // A track keeps the lane count it was created with, so a goal of another size is fatal.
    if (store.lane_count(*t) != goal.size()) {
      base::fatal("property " + debug_prop(prop) + " of " + debug_node(id) + " was created with " +
                  std::to_string(store.lane_count(*t)) + " lanes, used with " + std::to_string(goal.size()));
    }
    Transition copy = tr;
    const bool started = store.animate(*t, goal, copy);
    // The version is read after animate, so the recorded handle describes the track as the new
    // motion left it.
    record(slot, prop, TrackHandle{*t, store.record(*t).version, started});
    return started;
  }
  return write_lanes_record(slot, prop, kind, goal);
}

// Shared path of the set calls. The result is false for an unknown node, for a value the guard
// absorbs and for one equal to the built-in value.
bool Scene::jump_write(NodeId id, PropId prop, ValueKind kind, std::span<const float> lanes, int form) {
  if (prop == prop::Frame) {
    if (const auto s = slot_of(id)) hold_frame(*s);
  }
  // With the guard on, a write close to where a running track is already heading leaves the motion
  // alone instead of cutting it short. For a goal of 0.5, writing 0.5004 is ignored, while 0.502
  // stops the motion and jumps.
  if (goal_guard) {
    if (auto t = store.find(id, prop); t && store.track_running(*t)) {
      std::array<float, 4> g{};
      const std::uint32_t first = store.first_lane(*t);
      for (std::size_t i = 0; i < lanes.size(); ++i) g[i] = store.effective_goal(first + static_cast<std::uint32_t>(i));
      std::array<float, 4> cmp = g;
      if (form == RectForm) {
        // Goal edges compared with the new edges as the rectangle's x, y, right and bottom.
        const Rect gr{g[0], g[1], g[2] - g[0], g[3] - g[1]};
        cmp = {gr.x, gr.y, gr.x + gr.width, gr.y + gr.height};
      } else if (form == ColorForm) {
        cmp = colour_round_trip(g);
      }
      bool near = true;
      // Every lane must lie within 0.001 of its goal; a NaN lane fails the test and is written.
      for (std::size_t i = 0; i < lanes.size(); ++i) near = near && std::fabs(cmp[i] - lanes[i]) <= 0.001f;
      if (near) return false;
    }
  }
  auto slot = slot_of(id);
  if (!slot) return false;
  if (builtin_equal(nodes_[*slot], prop, lanes, form)) return false;
  return write_lanes_record(*slot, prop, kind, lanes);
}

// Shared path of the animate and spring calls. The trace event is pushed for a known node even
// when the value equals the built-in one and no track results.
bool Scene::motion_write(NodeId id, PropId prop, ValueKind kind, std::span<const float> lanes, int form,
                         const Transition& tr, float trace_duration) {
  auto slot = slot_of(id);
  if (!slot) return false;
  if (prop == prop::Frame) hold_frame(*slot);
  bool changed = false;
  if (!builtin_equal(nodes_[*slot], prop, lanes, form)) {
    // Seeding has to come before move, which would otherwise find no track and jump straight to
    // the goal.
    seed(*slot, prop, kind, lanes.size(), form);
    changed = move(*slot, prop, kind, lanes, tr);
  }
  push_trace(id, prop_bits(prop), trace_duration);
  return changed;
}

namespace {

// Callers take the trace duration from the converted spec, so a spring that turns into a jump logs
// 0 and not the 0.000001 passed in.
Transition spring_transition(float duration, float bounce) {
  return Transition::of(MotionSpec::spring_or_jump(duration, bounce));
}

}  // namespace

bool Scene::set1(NodeId id, PropId prop, ValueKind kind, float v) {
  const float l[1] = {v};
  return jump_write(id, prop, kind, l, Values);
}
bool Scene::set2(NodeId id, PropId prop, ValueKind kind, std::array<float, 2> v) {
  return jump_write(id, prop, kind, v, Values);
}
bool Scene::set4(NodeId id, PropId prop, ValueKind kind, std::array<float, 4> v) {
  return jump_write(id, prop, kind, v, Values);
}
bool Scene::set_rect(NodeId id, PropId prop, ValueKind kind, Rect r) {
  return jump_write(id, prop, kind, rect_edges(r), RectForm);
}
// The colour is converted to lanes here, and ColorForm makes the built-in and goal lanes take the
// same conversion before they are compared.
bool Scene::set_color(NodeId id, PropId prop, ValueKind kind, Color c) {
  return jump_write(id, prop, kind, color::lanes_linear(c), ColorForm);
}
bool Scene::animate1(NodeId id, PropId prop, ValueKind kind, const Transition& tr, float v) {
  const float l[1] = {v};
  return motion_write(id, prop, kind, l, Values, tr, tr.spec.duration());
}
bool Scene::animate2(NodeId id, PropId prop, ValueKind kind, const Transition& tr, std::array<float, 2> v) {
  return motion_write(id, prop, kind, v, Values, tr, tr.spec.duration());
}
bool Scene::animate_color(NodeId id, PropId prop, ValueKind kind, Color c, const Transition& tr) {
  return motion_write(id, prop, kind, color::lanes_linear(c), ColorForm, tr, tr.spec.duration());
}
bool Scene::spring1(NodeId id, PropId prop, ValueKind kind, float v, float duration, float bounce) {
  const float l[1] = {v};
  const Transition tr = spring_transition(duration, bounce);
  return motion_write(id, prop, kind, l, Values, tr, tr.spec.duration());
}
bool Scene::spring2(NodeId id, PropId prop, ValueKind kind, std::array<float, 2> v, float duration, float bounce) {
  const Transition tr = spring_transition(duration, bounce);
  return motion_write(id, prop, kind, v, Values, tr, tr.spec.duration());
}
// These four lanes are stored exactly as given; spring_rect is the variant that turns a width and
// height into edges first.
bool Scene::spring4(NodeId id, PropId prop, ValueKind kind, std::array<float, 4> v, float duration, float bounce) {
  const Transition tr = spring_transition(duration, bounce);
  return motion_write(id, prop, kind, v, Values, tr, tr.spec.duration());
}
bool Scene::spring_rect(NodeId id, PropId prop, ValueKind kind, Rect r, float duration, float bounce) {
  const Transition tr = spring_transition(duration, bounce);
  return motion_write(id, prop, kind, rect_edges(r), RectForm, tr, tr.spec.duration());
}
bool Scene::spring_color(NodeId id, PropId prop, ValueKind kind, Color c, float duration, float bounce) {
  const Transition tr = spring_transition(duration, bounce);
  return motion_write(id, prop, kind, color::lanes_linear(c), ColorForm, tr, tr.spec.duration());
}

}  // namespace kelp_motion
