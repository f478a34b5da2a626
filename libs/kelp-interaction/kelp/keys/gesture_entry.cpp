// Extra buttons, wheel deltas and touchpad gestures entering a window runtime.

#include "kelp/keys/gesture_entry.h"

#include <algorithm>

#include "kelp/commit/flat_node.h"
#include "kelp/el/visual.h"
#include "kelp/input/dispatch/lookup.h"
#include "kelp/pointer/pointer.h"
#include "kelp/pointer/queue.h"
#include "kelp/pointer/wheel_x.h"
#include "kelp/input/scroll_regions.h"
#include "kelp/input/view.h"
#include "kelp/keys/secondary_button.h"
#include "kelp/window_state/window_state.h"

namespace kelp::gesture {
namespace {

using input::HitView;
using input::Point;
using runtime::EventKind;

// Unphased deltas further apart than this start a new session; phased ones
// (touchpad) may pause up to the longer gap.
constexpr double kUnphasedGap = 0.1;
constexpr double kPhasedGap = 1.0;

bool is_scroll_container(const commit::FlatNode& n) {
  const el::VisualRecord* visual = n.visual_record();
  return visual != nullptr && visual->scrolls();
}

std::optional<std::uint32_t> target_at(const HitView& v, Point p) { return input::hit::start_node_at(v, p); }

const el::GestureHandlers* gestures_of(const commit::FlatNode& n) { return input::handlers_of(n).gestures.get(); }

// Answers for one kind only: an element that listens for rotation is no target for magnification.
bool has_handler(const el::GestureHandlers& g, input::GestureKind kind) {
  switch (kind) {
    case input::GestureKind::magnify: return static_cast<bool>(g.on_magnify);
    case input::GestureKind::rotate: return static_cast<bool>(g.on_rotate);
    case input::GestureKind::smart_magnify: return static_cast<bool>(g.on_smart_magnify);
  }
  return false;
}

// Collects the listeners from the innermost node outwards. The walk stops at the first node that
// is not eligible, so listeners further out are left out too. Key paths are stored because node
// indices hold only for the present node list, while the event waits in the queue.
std::vector<std::string> gesture_chain(const window_state::WindowState& rt, Point p, input::GestureKind kind) {
  const HitView v = input::hit_view(rt);
  std::vector<std::string> chain;
  const std::optional<std::uint32_t> target = target_at(v, p);
  for (std::optional<std::uint32_t> a = target; a && input::hit::eligible(v, *a); a = v.nodes[*a].parent) {
    const el::GestureHandlers* g = gestures_of(v.nodes[*a]);
    if (g != nullptr && has_handler(*g, kind)) chain.push_back(v.nodes[*a].key_path);
  }
  return chain;
}

void queue_gesture(window_state::WindowState& rt, std::vector<std::string> chain, input::GestureKind kind, float value, Point p,
                   Phase phase) {
  // Callers pass whatever chain they found; with no listener nothing is queued.
  if (chain.empty()) return;
  runtime::InputEvent e(EventKind::gesture);
  e.point = p;
  e.payload = std::make_unique<input::GestureChainPayload>(std::move(chain), kind, value, static_cast<std::uint8_t>(phase));
  rt.events.push(std::move(e));
}

struct Queued {
  bool any = false;      // a wheel event of some session waits
  bool current = false;  // one of the current session waits
};

Queued queued_wheels(const window_state::WindowState& rt) {
  Queued q;
  for (const runtime::QueuedEvent& r : rt.events.records()) {
    if (r.event.kind != EventKind::wheel) continue;
    q.any = true;
    // For wheel events `word` holds the session id that queue_wheel put there, which is how an
    // event is matched to its session.
    q.current |= r.event.word == rt.wheel.id;
  }
  return q;
}

// A non-zero delta continues the session or opens the next one.
void track_session(window_state::WindowState& rt, const WheelInput& in) {
  runtime::WheelGesture& s = rt.wheel;
  const double now = input::clock_now(rt);
  // After a new session opens while older wheel events still wait, `target` goes on describing the
  // older session and the two ids differ. The target may be used for the current session only when
  // they match.
  const bool latched_here = s.tracked_id == s.id;
  // An unphased wheel locked to one axis starts over when a delta has nothing on that axis. Locked
  // to vertical, dx 3 with dy 0 opens a new session, while dx 3 with dy 1 continues the old one.
  // Phased sessions are exempt.
  const bool off_axis = !s.phased && latched_here &&
                        ((s.target.axis == runtime::WheelAxis::vertical && in.dy == 0) ||
                         (s.target.axis == runtime::WheelAxis::horizontal && in.dx == 0));
  // A pause of 0.3 ends an unphased session but not a phased one.
  const double gap = s.phased ? kPhasedGap : kUnphasedGap;
  const bool continues = !s.ended && s.last_event_at && now - *s.last_event_at <= gap && !off_axis;
  if (!continues) {
    ++s.id;
    s.phased = false;
    s.continuing = false;
    s.ended = false;
    // The target is reset only when no wheel event waits in the queue. Clearing it earlier would
    // take the latched element away from queued events of the previous session.
    if (!queued_wheels(rt).any) {
      s.tracked_id = s.id;
      s.target = runtime::WheelTarget{};
    }
  }
  // Updated on each delta, so the gap is measured from the last movement and not from the start of
  // the session; a long steady scroll stays one session.
  s.last_event_at = now;
}

// The chain the queued event carries; none: scroll directly instead.
std::optional<std::vector<std::string>> wheel_chain(const window_state::WindowState& rt, Point p) {
  // Tells two kinds of "nobody" apart: an empty chain still queues an event, while nullopt makes
  // the caller scroll at once.
  const runtime::WheelGesture& s = rt.wheel;
  const bool pending = queued_wheels(rt).current;
  const bool latched_here = s.tracked_id == s.id;
  if (latched_here && s.target.key) return std::vector<std::string>{};  // the dispatch delivers to the latched element
  // The direct path is open only while no event of this session is waiting. Otherwise this delta
  // would overtake the queued ones, so it is queued behind them, even with an empty chain.
  if (latched_here && s.target.axis && !pending) return std::nullopt;
  std::vector<std::string> chain = wheel_targets(rt, p.x, p.y);
  if (chain.empty() && !pending) return std::nullopt;
  return chain;
}

}  // namespace

// Gives the button's bit in a handler's `extra_buttons` mask. A mask of 5 accepts middle (1) and
// forward (4) but not back, since 5 & 2 is 0. Primary and secondary have no bit, so they can never
// match; pointer_pressed routes them elsewhere first.
std::uint8_t accepted_bit(ButtonKind kind) {
  switch (kind) {
    case ButtonKind::middle: return 1;
    case ButtonKind::back: return 2;
    case ButtonKind::forward: return 4;
    case ButtonKind::other: return 8;
    case ButtonKind::primary:
    case ButtonKind::secondary: break;
  }
  return 0;
}

// Ordered from the innermost element outwards. A scroll container's own wheel handler is added
// before the walk stops at it, so it still hears the wheel while its ancestors do not.
std::vector<std::string> wheel_targets(const window_state::WindowState& rt, float x, float y) {
  const HitView v = input::hit_view(rt);
  std::vector<std::string> chain;
  for (std::optional<std::uint32_t> a = target_at(v, {x, y}); a && input::hit::eligible(v, *a); a = v.nodes[*a].parent) {
    const commit::FlatNode& n = v.nodes[*a];
    if (const el::GestureHandlers* g = gestures_of(n); g != nullptr && g->on_wheel) chain.push_back(n.key_path);
    // A scroll container keeps the wheel from the elements around it.
    if (is_scroll_container(n)) break;
  }
  return chain;
}

void pointer_pressed(window_state::WindowState& rt, runtime::PressButton button, float x, float y) {
  if (button.kind == ButtonKind::primary) return pointer::button(rt, x, y);
  if (button.kind == ButtonKind::secondary) return secondary::on_secondary_press(rt, x, y);
  window_state::PointerState& ptr = rt.input.pointer;
  if (ptr.press) return;  // one press is held at a time
  const Point p{x, y};
  // The position is stored before the search for a taker, so it is up to date even when no element
  // accepts the button.
  ptr.pos = p;
  ptr.inside = true;
  const HitView v = input::hit_view(rt);
  const std::optional<std::uint32_t> region = input::hit::region_at(v, p);
  if (!region) return;
  const std::uint8_t bit = accepted_bit(button.kind);
  std::optional<std::uint32_t> taker;
  for (std::optional<std::uint32_t> a = region; a; a = v.nodes[*a].parent) {
    // An ineligible ancestor drops the whole press, unlike in the chain walks above, which keep
    // what they have collected up to that point.
    if (!input::hit::eligible(v, *a)) return;
    const el::Handlers& h = input::handlers_of(v.nodes[*a]);
    const el::GestureHandlers* g = h.gestures.get();
    // The innermost element wins, and it must both accept this button and have a press or drag
    // handler; accepting the button alone is not enough.
    if (g != nullptr && (g->extra_buttons & bit) != 0 && (h.on_press || h.on_drag)) {
      taker = a;
      break;
    }
  }
  if (!taker) return;
  const commit::FlatNode& n = v.nodes[*taker];
  const std::optional<std::array<std::int32_t, 2>> screen = pointer::device_point(rt, p);
  // Local to the element that takes the press, which may be an ancestor of the region that was
  // hit.
  const Point local = input::hit::to_local(v, *taker, p);
  const window_state::PressRecord record{.key = n.key_path,
                                  .device_known = screen.has_value(),
                                  .device_pos = screen.value_or(std::array<std::int32_t, 2>{}),
                                  .local = local,
                                  .size = {n.width(), n.height()},
                                  .click_count = 1,
                                  .window = p,
                                  .cancelled = false,
                                  .button = button};
  // Everything left from an earlier press is reset along with the new record. Clearing the pending
  // double press and `last_press`, with a click count fixed at 1, keeps extra buttons out of click
  // sequences.
  ptr.press = record;
  ptr.press_inside = true;
  ptr.double_press_pending = false;
  ptr.moved_beyond_slop = false;
  ptr.scrolled_during_press = false;
  ptr.last_press.reset();
  ptr.tracker.reset();
  ptr.press_point = p;
  ptr.press_time = input::clock_now(rt);
  // The drag starts with the press itself, before any movement.
  if (input::handlers_of(n).on_drag) rt.events.push(pointer::drag_event(rt, el::DragPhase::start, p, false));
}

void pointer_released(window_state::WindowState& rt, runtime::PressButton button, float x, float y) {
  window_state::PointerState& ptr = rt.input.pointer;
  if (button.kind == ButtonKind::secondary) return secondary::on_secondary_release(rt, x, y);
  const std::optional<runtime::PressButton> held =
      ptr.press ? std::optional(ptr.press->button) : std::nullopt;
  if (button.kind == ButtonKind::primary) {
    // Letting go of the primary button while another one is held only moves the pointer; the held
    // press stays in place until its own button is released.
    if (held && held->kind != ButtonKind::primary) {
      ptr.pos = {x, y};
      ptr.inside = true;
      return;
    }
    return pointer::button_release(rt, x, y);
  }
  // A release without a matching press is ignored. Buttons of kind `other` must also agree in
  // code, since several of them share that kind.
  if (!held || held->kind != button.kind) return;
  if (button.kind == ButtonKind::other && held->code != button.code) return;
  pointer::button_release(rt, x, y);
}

void queue_wheel(window_state::WindowState& rt, const WheelInput& in) {
  if (in.phase == Phase::began) {
    // A touchpad's began phase opens (or resumes) the session its deltas continue.
    rt.wheel_begin();
    // The time is refreshed here so that a delta arriving in this same call is measured from now.
    // After a long pause the old time would exceed the gap, and track_session would open yet
    // another session.
    rt.wheel.last_event_at = input::clock_now(rt);
  }
  const bool zero = in.dx == 0 && in.dy == 0;
  // A zero delta matters only when it marks a begin or an end. Those still go on to be delivered,
  // but they skip track_session and so stay in the current session.
  if (zero && in.phase == Phase::changed) return;
  if (!zero) {
    rt.services.scroll->clear_requests(rt);
    track_session(rt, in);
  }
  const Point p{in.x, in.y};
  std::optional<std::vector<std::string>> chain = wheel_chain(rt, p);
  if (!chain) {
    // Nobody takes wheel events: the content under the pointer scrolls at once.
    pointer::on_wheel_x(rt, rt.wheel.id, in.x, in.y, in.dx, in.dy);
  } else {
    auto payload = std::make_unique<WheelPayload>();
    payload->chain = std::move(*chain);
    payload->dx = in.dx;
    payload->dy = in.dy;
    payload->x = in.x;
    payload->y = in.y;
    payload->phase = in.phase;
    payload->modifiers = in.modifiers;
    payload->resumed = rt.wheel.continuing;
    payload->precise = in.precise;
    payload->session = rt.wheel.id;
    runtime::InputEvent e(EventKind::wheel);
    e.point = p;
    // The session id is stored in the event's word as well as in the payload, because
    // queued_wheels looks only at the word.
    e.word = rt.wheel.id;
    e.payload = std::move(payload);
    rt.events.push(std::move(e));
  }
  // Comes last so that the closing event is still queued or scrolled as part of the session it
  // ends.
  if (in.phase == Phase::ended) rt.wheel_end();
}

// The result tells the caller whether an element listens here; a zero delta counts as not taken.
// The sign is flipped and the size scaled down: a delta of 50 queues -0.25, and -100 queues 0.5.
bool magnify_at(window_state::WindowState& rt, float x, float y, float delta) {
  if (delta == 0) return false;
  std::vector<std::string> chain = gesture_chain(rt, {x, y}, input::GestureKind::magnify);
  if (chain.empty()) return false;
  queue_gesture(rt, std::move(chain), input::GestureKind::magnify, delta / -200.0f, {x, y}, Phase::changed);
  return true;
}

// Listeners are looked up at (x, y), while the queued event carries the point stored in `in`.
void queue_magnify(window_state::WindowState& rt, const GestureInput& in, float x, float y) {
  queue_gesture(rt, gesture_chain(rt, {x, y}, input::GestureKind::magnify), input::GestureKind::magnify, in.value,
                {in.x, in.y}, in.phase);
}

void queue_rotate(window_state::WindowState& rt, float value, float x, float y, Phase phase) {
  queue_gesture(rt, gesture_chain(rt, {x, y}, input::GestureKind::rotate), input::GestureKind::rotate, value, {x, y},
                phase);
}

// This gesture is queued as a single event with no amount and no phases of its own, so it carries
// 0 and `changed`.
void queue_smart_magnify(window_state::WindowState& rt, float x, float y) {
  queue_gesture(rt, gesture_chain(rt, {x, y}, input::GestureKind::smart_magnify), input::GestureKind::smart_magnify, 0,
                {x, y}, Phase::changed);
}

}  // namespace kelp::gesture
