// The primary press: what it reaches, focus, the press and double-press
// memories, the title-bar band, and the start of drags and field presses.

#include <algorithm>
#include <cmath>

#include "kelp/commit/flat_node.h"
#include "kelp/el/control.h"
#include "kelp/input/dispatch/lookup.h"
#include "kelp/input/hover/hover.h"
#include "kelp/input/node_facts.h"
#include "kelp/pointer/held_press.h"
#include "kelp/pointer/pointer.h"
#include "kelp/pointer/queue.h"
#include "kelp/input/view.h"
#include "kelp/window/runtime_staging.h"
#include "kelp/window_state/window_state.h"
#include "kelp/selection/pointer.h"

namespace kelp::pointer {
namespace {

using runtime::EventKind;

bool repeats(const std::optional<window_state::PressMemory>& m, std::string_view key, double now, el::Point p, double interval) {
  return m && m->repeated_by(key, now, p, interval);
}

bool has_drag(const el::Handlers& h) { return h.on_drag || h.drag_out; }
bool pressable(const el::Handlers& h) {
  return h.on_press || h.on_double_press || has_drag(h) || h.on_held_press.has_value();
}

// The second press of a pair on the bare title bar toggles the window's
// maximised state; the first may start moving the window.
void titlebar_rule(window_state::PointerState& ptr, double now, el::Point p, bool move_on_first) {
  // The tracker answers false for the press that completes a pair.
  if (!ptr.titlebar.press(now, p.x, p.y, ptr.double_press_interval)) {
    ptr.titlebar_request = window_state::TitlebarRequest::toggle_maximize;
  } else if (move_on_first) {
    ptr.titlebar_request = window_state::TitlebarRequest::start_move;
  }
}

void blur_if_focused(window_state::WindowState& rt) {
  if (rt.focused_key) rt.events.push(runtime::InputEvent(EventKind::blur));
}

// The node that stands for the open modal: the active one when its index is valid, else the first
// node flagged in the mask. A mask of 0, 0, 1, 1 gives node 2. The mask may be longer than the
// node list, hence the last range check.
std::optional<std::uint32_t> modal_root(const window_state::WindowState& rt, const input::HitView& v) {
  if (!v.modal) return std::nullopt;
  if (const auto active = rt.key_state.focus.active_modal; active && *active < v.nodes.size()) return active;
  const auto first = std::find_if(v.modal->begin(), v.modal->end(), [](std::uint8_t f) { return f != 0; });
  if (first == v.modal->end()) return std::nullopt;
  const auto root = static_cast<std::uint32_t>(first - v.modal->begin());
  return root < v.nodes.size() ? std::optional(root) : std::nullopt;
}

// A press outside an open modal: the modal's dismiss handler hears it when it asks to.
void outside_modal(window_state::WindowState& rt, const input::HitView& v) {
  const std::optional<std::uint32_t> root = modal_root(rt, v);
  if (!root) return;
  const auto& dismiss = input::handlers_of(v.nodes[*root]).on_dismiss;
  if (dismiss && dismiss->fn && dismiss->dismiss_flag == el::DismissFlag::OutsidePress)
    queue_key_event(rt, EventKind::dismiss, v.nodes[*root].key_path);
}

// The walk from a node to the root, stopping at a hidden node and at one outside the modal.
template <class F>
void walk_up(const input::HitView& v, std::uint32_t from, F&& visit) {
  for (std::optional<std::uint32_t> a = from; a; a = v.nodes[*a].parent) {
    const commit::FlatNode& n = v.nodes[*a];
    // A node past the end of the modal mask counts as outside it. The visitor also ends the walk
    // by returning false.
    if (n.hidden || (v.modal && (*a >= v.modal->size() || (*v.modal)[*a] == 0))) return;
    if (!visit(*a)) return;
  }
}

bool focusable_flag(const commit::FlatNode& n) { return n.interaction && n.interaction->focusable != 0; }
// The control record's press bytes: keep the focus on press, and do not blur on press.
bool keeps_focus(const commit::FlatNode& n) { return n.interaction && n.interaction->press_bytes[0] != 0; }
bool no_blur(const commit::FlatNode& n) { return n.interaction && n.interaction->press_bytes[1] != 0; }
bool plain_text(const commit::FlatNode& n) { return input::hit::is_selectable_text(n) && !n.edit; }

// Decides what a press does to the focus. One walk gathers flags from the target and its
// ancestors; a second looks for the nearest ancestor that can take the focus when the target
// cannot. The outcome is one focus event, one blur, or nothing.
void press_focus(window_state::WindowState& rt, const input::HitView& v, std::uint32_t target, bool link_pressed) {
  bool keep = false, blur_blocked = false, editable_above = false;
  walk_up(v, target, [&](std::uint32_t i) {
    keep |= keeps_focus(v.nodes[i]);
    blur_blocked |= no_blur(v.nodes[i]);
    // The target itself is left out: only a field above it holds back the blur further down.
    if (i != target && input::hit::editable_target(v, i)) editable_above = true;
    return true;
  });
  const commit::FlatNode& t = v.nodes[target];
  const bool target_focusable = focusable_flag(t) && !plain_text(t);
  std::optional<std::uint32_t> focus_target;
  // Plain text neither takes the focus nor passes it to an ancestor, so pressing it can only blur.
  if (!target_focusable && !plain_text(t) && t.parent) {
    walk_up(v, *t.parent, [&](std::uint32_t i) {
      const commit::FlatNode& n = v.nodes[i];
      // A text field takes the focus only while it is open for editing.
      const bool editing = n.edit && input::hit::editable_target(v, i) == std::optional(i);
      const bool candidate = focusable_flag(n) || input::node_facts::has_focus_entry(n) || editing;
      if (candidate && (!v.is_focusable || v.is_focusable(i))) {
        focus_target = i;
        return false;
      }
      return true;
    });
  }
  // Neither focuses nor blurs: the focus stays where it was.
  if (link_pressed || keep) return;
  if (target_focusable) {
    queue_key_event(rt, EventKind::focus, t.key_path);
    return;
  }
  if (focus_target) {
    queue_key_event(rt, EventKind::focus, v.nodes[*focus_target].key_path);
    return;
  }
  if (!editable_above && !blur_blocked) blur_if_focused(rt);
}

window_state::PressRecord press_record(const window_state::WindowState& rt, const input::HitView& v, std::uint32_t target, el::Point p,
                         std::int32_t count) {
  const commit::FlatNode& n = v.nodes[target];
  // `device_known` tells a missing device point apart from a real one at (0, 0), since the
  // position falls back to zeros.
  const auto device = device_point(rt, p);
  return {.key = n.key_path,
          .device_known = device.has_value(),
          .device_pos = device.value_or(std::array<std::int32_t, 2>{}),
          .local = input::hit::to_local(v, target, p),
          .size = {n.width(), n.height()},
          .click_count = count,
          .window = p,
          .cancelled = false,
          .button = {}};
}

// A press that lands in a text field. The edit step is queued under the field's key, while the
// press record, drag-out threshold and held-press timer belong to the pressed target, which may be
// another node. The click count comes from the field's own press tracker, not the one `button`
// keeps.
void edit_press(window_state::WindowState& rt, const input::HitView& v, std::uint32_t target, std::uint32_t field, el::Point p, double now) {
  window_state::PointerState& ptr = rt.input.pointer;
  const commit::FlatNode& f = v.nodes[field];
  const bool shift = rt.input.modifiers[0];
  const std::uint8_t count = ptr.presses.press(f.key_path, now, p, ptr.double_press_interval, shift);
  ptr.presses.pending.push_back(
      {.key = f.key_path, .phase = shift ? window_state::EditPhase::shift_press : window_state::EditPhase::press, .count = count});
  queue_field_pointer(rt, f, p);
  ptr.press = press_record(rt, v, target, p, count);
  ptr.press_inside = true;
  // A press in a field never becomes a drag-out, even when the target offers one.
  ptr.drag_out_armed = false;
  ptr.drag_out_threshold = input::handlers_of(v.nodes[target]).drag_out_threshold_or_default();
  arm_held_press(rt, ptr.press->key, input::handlers_of(v.nodes[target]));
}

}  // namespace

void press_begins(window_state::WindowState& rt) {
  window_state::HoverState& hover = rt.input.hover;
  if (!hover.motion_override && input::motion::any_active(rt)) hover.motion_override = true;
  hover.moving = false;
  rt.key_state.focus.focus_visible = false;
  if (rt.input.help.current) {
    // Set only when a tooltip is current; while it is set, pointer movement reports no help
    // change.
    rt.input.help.suppressed = true;
    rt.input.help.shown_key.reset();
  }
}

namespace {

// A press in an open playground tells it which column it landed in: the
// story list, the stage or the side column.
void playground_pane(window_state::WindowState& rt, float x) {
  if (!rt.playground_live || !rt.playground_live->open()) return;
  const runtime::playground::LivePlayground& pg = rt.playground_live->record;
  const float width = rt.viewport[0];
  const auto [left, right] = commit::playground::clamp_sidebar_width(pg.sidebar_width, pg.side_width, width);
  using runtime::playground::FocusArea;
  // With a width of 1000 and clamped columns of 200 and 300, x below 201 is the story list, 201 to
  // 700 the stage, and anything beyond 700 the side column.
  const FocusArea pane = x < left + 1 ? FocusArea::Elsewhere : x <= width - right ? FocusArea::Stage : FocusArea::Side;
  window::publish_focus(rt, pane);
}

}  // namespace

// Runs from the cheapest outcome to the full press: another button's press, a press outside a
// modal, one that hits nothing, one on the bare title bar, a field press, and last an ordinary
// element press. Each early return leaves the later state as it was, so the order of the steps
// decides what a press may change.
void button(window_state::WindowState& rt, float x, float y) {
  window_state::PointerState& ptr = rt.input.pointer;
  const el::Point p{x, y};
  // While another button's press is recorded, this one only updates the position.
  if (ptr.press && ptr.press->button.kind != runtime::ButtonKind::primary) {
    ptr.pos = p;
    return;
  }
  flush_drag_out(rt);
  ptr.titlebar_request = window_state::TitlebarRequest::none;
  ptr.pos = p;
  press_begins(rt);
  window_state::HoverState& hover = rt.input.hover;
  std::erase_if(rt.delayed_hovers, [](const runtime::DelayedHover& d) { return d.entered; });
  hover.press_rest = true;

  const input::HitView v = input::hit_view(rt);
  const std::optional<std::uint32_t> target = input::hit::press_target_at(v, p);
  const std::optional<std::uint32_t> field = target ? input::hit::editable_target(v, *target) : std::nullopt;
  // A press outside any field ends the field press sequence. `drag_step` reads `active` to choose
  // between edit drags and element drags, so it must be off here.
  if (!field) {
    ptr.presses.cancel_target();
    ptr.presses.active = false;
    if (ptr.presses.last) ptr.presses.last->key.clear();
  }
  // Returns before selection and focus are touched, so a press beside a modal changes neither.
  if (v.modal && !target) {
    outside_modal(rt, v);
    return;
  }
  playground_pane(rt, x);
  const double now = input::clock_now(rt);
  selection::press(rt, v, target, p, now);
  if (!target) {
    // With nothing under the pointer, a first press does not start moving the window; only the
    // second of a pair has an effect.
    if (y < ptr.titlebar_band_height) titlebar_rule(ptr, now, p, false);
    blur_if_focused(rt);
    return;
  }
  const commit::FlatNode& t = v.nodes[*target];
  const el::Handlers& h = input::handlers_of(t);
  // Must follow `selection::press`: an element with its own drag takes the gesture over from text
  // selection.
  if (has_drag(h)) rt.selection.state.dragging = false;
  ptr.pressed_link.reset();
  if (const std::optional<std::uint32_t> link = v.link_at ? v.link_at(*target, p) : std::nullopt)
    ptr.pressed_link = window_state::PressedLink{.key = t.key_path, .index = *link};
  // Taken out even when this press turns out to be on the title bar, so a remembered press is
  // compared with at most one later press.
  const std::optional<window_state::PressMemory> last = std::exchange(ptr.last_press, std::nullopt);
  if (t.pointer_target && !pressable(h) && !field) {
    titlebar_rule(ptr, now, p, true);
    blur_if_focused(rt);
    return;
  }
  ptr.press_point = p;
  // Reads the tracker before the next statement replaces it; swapped, each press would be compared
  // with itself.
  const std::uint32_t count = window_state::press_count(ptr.tracker, t.key_path, now, p, ptr.double_press_interval);
  ptr.tracker = window_state::PressMemory{.key = t.key_path, .time = now, .point = p, .count = count};
  ptr.double_press_pending = h.on_double_press && repeats(last, t.key_path, now, p, ptr.double_press_interval);
  ptr.press_time = now;
  ptr.moved_beyond_slop = false;
  ptr.scrolled_during_press = false;
  // Returns before `press_focus`, so a field press queues no focus or blur event here.
  if (field) {
    edit_press(rt, v, *target, *field, p, now);
    return;
  }
  press_focus(rt, v, *target, ptr.pressed_link.has_value());
  ptr.press = press_record(rt, v, *target, p, static_cast<std::int32_t>(count));
  ptr.press_inside = true;
  ptr.drag_out_armed = ptr.drag_out_supported && static_cast<bool>(h.drag_out);
  ptr.drag_out_threshold = h.drag_out_threshold_or_default();
  // An armed drag-out queues its start later, once the pointer passes the threshold; without one,
  // `on_drag` hears the start at the press itself.
  if (!ptr.drag_out_armed && h.on_drag) queue_drag(rt, el::DragPhase::start, p, false);
  arm_held_press(rt, t.key_path, h);
}

}  // namespace kelp::pointer
