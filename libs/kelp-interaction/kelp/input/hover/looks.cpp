#include "kelp/input/hover/looks.h"

#include <algorithm>
#include <cmath>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/key_path.h"
#include "kelp/el/hover_style.h"
#include "kelp/el/motion_prop.h"
#include "kelp/el/visual.h"
#include "kelp/input/hover/hover.h"
#include "kelp/input/view.h"
#include "kelp/window_state/key_state.h"
#include "kelp/window_state/window_state.h"
#include "kelp_motion/value.h"

namespace kelp::input::hover {
namespace {

using kelp_motion::MotionSpec;
using kelp_motion::Transition;

const el::HoverStyle* style_of(const commit::FlatNode& n) {
  return n.visual && n.visual->hover_style ? n.visual->hover_style.get() : nullptr;
}

bool live(const HitView& v, std::uint32_t i) { return v.retained && v.retained(v.nodes[i].id); }

bool pointer_over(const window_state::WindowState& rt, const HitView& v, std::uint32_t i) {
  return rt.input.pointer.inside && hit::node_contains(v, i, rt.input.pointer.pos);
}

std::optional<std::string> press_key(const window_state::WindowState& rt) {
  const window_state::PointerState& ptr = rt.input.pointer;
  if (ptr.press) return ptr.press->key;
  return ptr.secondary_press;
}

Transition hover_transition(const el::HoverStyle& s, bool on) {
  if (s.transition) return Transition::of((*s.transition)[on ? 0 : 1]);
  if (on) return Transition::of(MotionSpec::jump());
  return Transition::of(MotionSpec::tween(0.1f, kelp_motion::Easing::cubic_bezier(0.0f, 0.0f, 0.58f, 1.0f)));
}

// Moves a one-lane value toward `goal`, creating it at `rest` first.
void move_value(kelp_motion::Store& store, commit::NodeId id, kelp_motion::PropId prop, kelp_motion::ValueKind kind,
                float rest, float goal, Transition transition) {
  std::optional<std::uint32_t> t = store.find(id, prop);
  if (!t) t = store.track(id, prop, kind, std::span(&rest, 1), 1);
  store.animate(*t, std::span(&goal, 1), transition);
}

Transition spring(float duration, float bounce) { return Transition::of(MotionSpec::spring(duration, bounce)); }

// A value that is not its goal; NaN never is.
bool differs(float value, float goal) { return std::isnan(value) || value != goal; }

bool press_pass(window_state::WindowState& rt, const HitView& v, std::uint32_t i, const el::HoverStyle& s,
                const std::optional<std::string>& key) {
  const commit::FlatNode& n = rt.nodes[i];
  const window_state::PointerState& ptr = rt.input.pointer;
  const bool held = ptr.secondary_press ? pointer_over(rt, v, i) : ptr.press_inside;
  const bool pressed = hit::eligible(v, i) && key == n.key_path && held;
  kelp_motion::Store& store = rt.motion->store;
  bool moved = false;
  const float goal = pressed && s.has_press() ? 1.0f : 0.0f;
  const kelp_motion::PropId press = el::prop_id(el::MotionProp::press);
  if (store.find(n.id, press) || goal == 1.0f) {
    move_value(store, n.id, press, kelp_motion::ValueKind::Fraction, 0.0f, goal,
               spring(goal == 1.0f ? 0.1f : 0.25f, 0.0f));
  }
  // Only a press value that has not reached its goal asks for the next frame:
  // a settled press motion kept after the release is at rest.
  moved |= differs(store.value1(n.id, press).value_or(0.0f), goal);
  if (s.press_scale) {
    const bool released = !pressed || rt.reduced_motion;
    const float scale_goal = released ? 1.0f : *s.press_scale;
    const kelp_motion::PropId scale = el::prop_id(el::MotionProp::press_scale);
    if (store.find(n.id, scale) || scale_goal != 1.0f) {
      move_value(store, n.id, scale, kelp_motion::ValueKind::Ratio, 1.0f, scale_goal,
                 released ? spring(0.25f, 0.15f) : spring(0.1f, 0.0f));
    }
    moved |= differs(store.value1(n.id, scale).value_or(1.0f), scale_goal);
  }
  return moved;
}

}  // namespace

std::optional<std::uint32_t> groups_under_pointer(const window_state::WindowState& rt) {
  if (!rt.input.pointer.inside) return std::nullopt;
  const HitView v = hit_view(rt);
  std::optional<std::uint32_t> best;
  for (std::uint32_t i = 0; i < rt.nodes.size(); ++i) {
    const el::HoverStyle* s = style_of(rt.nodes[i]);
    if (s == nullptr || !s->boundary || !live(v, i) || !hit::eligible(v, i) || !pointer_over(rt, v, i)) continue;
    if (!best || rt.nodes[i].key_path.size() >= rt.nodes[*best].key_path.size()) best = i;
  }
  return best;
}

std::vector<std::string> group_set(const window_state::WindowState& rt) {
  std::vector<std::string> out;
  if (!rt.input.pointer.inside) return out;
  const HitView v = hit_view(rt);
  for (std::uint32_t i = 0; i < rt.nodes.size(); ++i) {
    const el::HoverStyle* s = style_of(rt.nodes[i]);
    if (s == nullptr || !s->group || !live(v, i) || !hit::eligible(v, i) || !pointer_over(rt, v, i)) continue;
    out.push_back(*s->group);
  }
  return out;
}

std::optional<StyleState> style_state(const window_state::WindowState& rt, std::uint32_t node,
                                      const std::optional<std::string>& key, std::optional<std::uint32_t> boundary,
                                      const std::vector<std::string>& groups) {
  const commit::FlatNode& n = rt.nodes[node];
  const el::HoverStyle* s = style_of(n);
  if (s == nullptr || !s->has_hover()) return std::nullopt;
  const HitView v = hit_view(rt);
  if (!live(v, node)) return std::nullopt;
  const std::optional<std::string>& focused = rt.focused_key;
  bool over = pointer_over(rt, v, node);
  if (!over && s->group) over = std::find(groups.begin(), groups.end(), *s->group) != groups.end();
  if (!over && s->focus_within && rt.key_state.focus.focus_visible && focused)
    over = commit::key_path::is_self_or_below(*focused, n.key_path);
  const window_state::PointerState& ptr = rt.input.pointer;
  const bool held = key == n.key_path && (ptr.secondary_press && !ptr.press ? over : ptr.press_inside);
  bool on = over || held;
  bool ineligible = false;
  if (!hit::eligible(v, node)) {
    ineligible = on;
    on = false;
  }
  if (on && boundary && *boundary != node &&
      commit::key_path::is_self_or_below(rt.nodes[*boundary].key_path, n.key_path))
    on = false;
  if (on && key && !commit::key_path::is_self_or_below(*key, n.key_path)) on = false;
  // Changed: the new goal differs from the hover value where it is now (0
  // without a value) or that value is NaN, or from the goal it is moving to
  // (a goal set this frame is not sampled yet).
  const kelp_motion::Store& store = rt.motion->store;
  const kelp_motion::PropId hover = el::prop_id(el::MotionProp::hover);
  const float goal = on ? 1.0f : 0.0f;
  const bool changed = differs(store.value1(n.id, hover).value_or(0.0f), goal) ||
                       differs(store.goal1(n.id, hover).value_or(0.0f), goal);
  return StyleState{.transition = hover_transition(*s, on),
                    .node = node,
                    .id = n.id,
                    .on = on,
                    .changed = changed,
                    .ineligible_off = ineligible};
}

std::vector<std::uint32_t> changing_looks(const window_state::WindowState& rt) {
  std::vector<std::uint32_t> styled;
  for (std::uint32_t i = 0; i < rt.nodes.size(); ++i) {
    const el::HoverStyle* s = style_of(rt.nodes[i]);
    if (s != nullptr && s->has_hover()) styled.push_back(i);
  }
  std::vector<std::uint32_t> out;
  if (styled.empty()) return out;
  const std::optional<std::uint32_t> boundary = groups_under_pointer(rt);
  const std::vector<std::string> groups = group_set(rt);
  const std::optional<std::string> key = press_key(rt);
  for (const std::uint32_t i : styled) {
    const std::optional<StyleState> s = style_state(rt, i, key, boundary, groups);
    if (s && s->changed && !s->ineligible_off) out.push_back(i);
  }
  return out;
}

bool update(window_state::WindowState& rt, std::optional<bool> frozen) {
  const std::optional<std::uint32_t> boundary = groups_under_pointer(rt);
  const std::vector<std::string> groups = group_set(rt);
  const std::optional<std::string> key = press_key(rt);
  const HitView v = hit_view(rt);
  kelp_motion::Store& store = rt.motion->store;
  std::vector<StyleState> kept;
  bool moved = false;
  for (std::uint32_t i = 0; i < rt.nodes.size(); ++i) {
    const el::HoverStyle* s = style_of(rt.nodes[i]);
    if (s == nullptr || !(s->has_hover() || s->has_press() || s->press_scale) || !live(v, i)) continue;
    if (std::optional<StyleState> st = style_state(rt, i, key, boundary, groups)) {
      if (st->changed) {
        kept.push_back(*st);
      } else if (s->transition) {
        move_value(store, st->id, el::prop_id(el::MotionProp::hover), kelp_motion::ValueKind::Fraction, 0.0f,
                   st->on ? 1.0f : 0.0f, st->transition);
      }
    }
    moved |= press_pass(rt, v, i, *s, key);
  }
  if (!frozen) {
    const window_state::PointerState& ptr = rt.input.pointer;
    std::optional<std::uint32_t> hit;
    if (ptr.inside && !ptr.press && !rt.input.hover.motion_override) hit = hit::press_target_at(v, ptr.pos);
    std::vector<std::uint32_t> changing;
    for (const StyleState& st : kept)
      if (!st.ineligible_off) changing.push_back(st.node);
    frozen = moving_under_pointer(rt, hit, listeners(rt), changing);
  }
  // A look nobody saw at the last paint (hidden, or all but transparent)
  // takes its goal at once instead of animating there unseen.
  const std::vector<std::uint8_t> unseen =
      kept.empty() || !rt.services.commit ? std::vector<std::uint8_t>{} : rt.services.commit->unseen_nodes(rt.nodes);
  for (const StyleState& st : kept) {
    if (*frozen && !st.ineligible_off) continue;
    const kelp_motion::PropId hover = el::prop_id(el::MotionProp::hover);
    if (!store.find(st.id, hover) && !st.on) continue;
    const float goal = st.on ? 1.0f : 0.0f;
    if (st.node < unseen.size() && unseen[st.node] != 0) {
      store.jump1(st.id, hover, kelp_motion::ValueKind::Fraction, goal);
    } else {
      move_value(store, st.id, hover, kelp_motion::ValueKind::Fraction, 0.0f, goal, st.transition);
    }
    moved = true;
  }
  rt.input.hover.moving = *frozen;
  return moved;
}

}  // namespace kelp::input::hover
