/*
 * Turns the events of one finger into container scrolling or pointer input. Touch-down stops the
 * container under the finger and presses there, travel past the slop picks a mode once, later
 * moves drag in that mode, and the lift hands over a speed and ends the press. The touch record
 * and the fling record in the window state carry the gesture between events, so moves and lifts
 * count only after a touch-down with the same id. The fling record names the held container, its
 * axis and the offset that drags are measured from.
 */
#include "kelp/input/touch/touch.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/scroll_requests.h"
#include "kelp/input/dispatch/lookup.h"
#include "kelp/input/scroll_regions.h"
#include "kelp/input/scroll_x/container.h"
#include "kelp/input/view.h"
#include "kelp/pointer/pointer.h"
#include "kelp/pointer/scroll_input.h"
#include "kelp/runtime/services.h"
#include "kelp/window_state/window_state.h"

namespace kelp::input::touch {
namespace {

using commit::scroll_requests::AxisScroll;
using commit::scroll_requests::ContainerScroll;
using window_state::FlingState;
using window_state::TouchAxis;
using window_state::TouchMode;
using window_state::TouchState;

// The band's reach: a pull never goes this far past an end.
constexpr double kBandReach = 300.0;
// Share of the finger's travel that the container follows just past an end; it shrinks as the pull
// grows.
constexpr double kBandGive = 0.55;

// Null when no lookup is installed, so callers check the result before use.
ContainerScroll* state_of(window_state::WindowState& rt, commit::NodeId id) {
  return rt.key_state.scroll_state ? rt.key_state.scroll_state(id) : nullptr;
}

// The touch keeps a node id, not an index, because the node list can change between events; the
// index is looked up again when needed.
std::optional<std::uint32_t> index_of(const window_state::WindowState& rt, commit::NodeId id) {
  for (std::uint32_t i = 0; i < rt.nodes.size(); ++i) {
    if (rt.nodes[i].id == id) return i;
  }
  return std::nullopt;
}

std::optional<std::uint32_t> vertical_at(const window_state::WindowState& rt, float x, float y) {
  return hit::vertical_scroller_at(hit_view(rt), {x, y});
}

AxisScroll& axis_of(ContainerScroll& s, bool horizontal) { return horizontal ? s.x : s.y; }

void began(window_state::WindowState& rt, std::uint64_t id, float x, float y, double time) {
  TouchState& t = rt.input.touch.touch;
  FlingState& fling = rt.input.touch.fling;
  // A second finger is ignored until the first one lifts.
  if (t.active) return;
  bool caught_sideways = false;
  if (const std::optional<std::uint32_t> h = scroll_x::container_at(rt, {x, y})) {
    const commit::NodeId hid = rt.nodes[*h].id;
    if (ContainerScroll* s = state_of(rt, hid)) {
      s->x.velocity.reset();
      // Only a container already flung sideways is taken over here. Any other sideways container
      // just loses its speed and waits for the direction to be decided.
      if (fling.axis == TouchAxis::Horizontal && fling.node == hid) {
        fling.hold = true;
        fling.start = s->x.offset;
        caught_sideways = true;
      }
    }
  }
  bool on_container = false;
  commit::NodeId container = 0;
  if (const std::optional<std::uint32_t> v = vertical_at(rt, x, y)) {
    const commit::NodeId vid = rt.nodes[*v].id;
    if (ContainerScroll* s = state_of(rt, vid)) {
      s->y.velocity.reset();
      s->y.target.reset();
      s->animating = false;
      on_container = true;
      container = vid;
      // A caught sideways fling keeps the record, though the vertical container is still
      // remembered in the touch in case the finger turns out to move vertically.
      if (!caught_sideways) fling = {.node = vid, .start = s->y.offset, .hold = true, .axis = TouchAxis::Vertical};
    }
  }
  // The pointer moves to the finger before the button goes down there.
  pointer::motion(rt, true, x, y);
  pointer::button(rt, x, y);
  // Fields not named here return to their defaults, so no mode, travel or speed of the previous
  // touch carries over.
  t = TouchState{.active = true,
                 .on_container = on_container,
                 .container = container,
                 .touch_id = id,
                 .start_x = x,
                 .start_y = y,
                 .last_time = time};
}

// The pressed element takes drags of its own.
bool press_drags(const window_state::WindowState& rt) {
  const window_state::PointerState& ptr = rt.input.pointer;
  if (!ptr.press) return false;
  const std::optional<std::uint32_t> pressed = live_index(rt, ptr.press->key);
  return pressed && static_cast<bool>(handlers_of(rt.nodes[*pressed]).on_drag);
}

// Sideways when the finger went mostly sideways over a container that scrolls so,
// else the vertical container caught at touch-down, else the pressed element's drag.
void decide_scroll(window_state::WindowState& rt, float dx, float dy) {
  TouchState& t = rt.input.touch.touch;
  FlingState& fling = rt.input.touch.fling;
  // The lookup uses the touch-down point, not where the finger is now. Equal travel both ways is
  // not sideways: 10 by 10 goes on to the vertical choice.
  if (const std::optional<std::uint32_t> h = scroll_x::container_at(rt, {t.start_x, t.start_y});
      h && std::fabs(dx) > std::fabs(dy)) {
    const commit::NodeId hid = rt.nodes[*h].id;
    if (ContainerScroll* s = state_of(rt, hid)) {
      fling = {.node = hid, .start = s->x.offset, .hold = true, .axis = TouchAxis::Horizontal};
      t.on_container = true;
      t.container = hid;
      t.horizontal = true;
      t.mode = TouchMode::ScrollDrag;
      return;
    }
  }
  // The finger did not go sideways, so a sideways fling caught at touch-down is let go.
  if (fling.axis == TouchAxis::Horizontal) fling.hold = false;
  if (t.on_container) {
    const ContainerScroll* s = state_of(rt, t.container);
    fling = {.node = t.container, .start = s ? s->y.offset : 0.0, .hold = true, .axis = TouchAxis::Vertical};
    t.mode = TouchMode::ScrollDrag;
  } else {
    t.mode = TouchMode::ElementDrag;
  }
}

void decide(window_state::WindowState& rt, float dx, float dy) {
  TouchState& t = rt.input.touch.touch;
  if (press_drags(rt)) {
    t.mode = TouchMode::ElementDrag;
    // Without a container the lift passes on no speed, although the press began over one.
    t.on_container = false;
    t.horizontal = false;
    return;
  }
  decide_scroll(rt, dx, dy);
  // The user scrolls: what programs asked to keep in place or in view gives way.
  if (t.mode == TouchMode::ScrollDrag) rt.services.scroll->clear_requests(rt);
}

void drag(window_state::WindowState& rt, float travel) {
  const TouchState& t = rt.input.touch.touch;
  const FlingState& fling = rt.input.touch.fling;
  // The fling record must still belong to this touch's container, since its start offset is
  // meaningless for another one.
  if (fling.axis == TouchAxis::None || fling.node != t.container) return;
  ContainerScroll* s = state_of(rt, t.container);
  if (!s) return;
  AxisScroll& axis = axis_of(*s, t.horizontal);
  // Content follows the finger, so the offset falls as travel grows: start 100 and travel 30 give
  // 70.
  axis.offset = rubber_band(fling.start - static_cast<double>(travel), axis.max);
  // A container left pinned would be put back at its end by the next vertical step.
  if (!t.horizontal) s->pinned = false;
  // Makes the vertical step count the container as moving and interrupts a collapse settle.
  s->moved_by_request = true;
  if (const std::optional<std::uint32_t> c = index_of(rt, t.container)) pointer::scrolled_under_press(rt, *c);
}

void moved(window_state::WindowState& rt, std::uint64_t id, float x, float y, double time) {
  TouchState& t = rt.input.touch.touch;
  if (!t.active || id != t.touch_id) return;
  const float dx = x - t.start_x, dy = y - t.start_y;
  if (t.mode == TouchMode::Undecided && std::hypot(dx, dy) > kSlop) decide(rt, dx, dy);
  // Read after the decision, which may have just switched the axis.
  const float travel = t.horizontal ? dx : dy;
  // Two events with the same time would divide by zero; the earlier speed is kept then. 12 points
  // in 0.016 s give 750 points per second.
  if (time - t.last_time > 0.0) {
    t.velocity = (travel - t.last_travel) / static_cast<float>(time - t.last_time);
  }
  t.last_travel = travel;
  t.last_time = time;
  if (t.mode == TouchMode::ElementDrag) {
    pointer::motion(rt, true, x, y);
  } else if (t.mode == TouchMode::ScrollDrag && t.on_container) {
    drag(rt, travel);
  }
}

void lifted(window_state::WindowState& rt, std::uint64_t id, bool cancelled, float x, float y, double time) {
  TouchState& now = rt.input.touch.touch;
  if (!now.active || id != now.touch_id) return;
  // The copy keeps the gesture's values for the steps below, while clearing the live record lets a
  // new touch begin.
  const TouchState t = now;
  now.active = false;
  FlingState& fling = rt.input.touch.fling;
  if (fling.axis != TouchAxis::None) {
    fling.hold = false;
    if (t.on_container && fling.node == t.container) {
      if (ContainerScroll* s = state_of(rt, t.container)) {
        float v = 0.0f;
        // A finger that rested for 0.1 s or more before lifting, a cancelled touch or a mere tap
        // hands over zero speed.
        if (!cancelled && t.mode == TouchMode::ScrollDrag && time - t.last_time < kStale) v = t.velocity;
        // The sign turns because the offset runs against the finger: 9000 downwards is limited to
        // 8000 and stored as -8000.
        axis_of(*s, fling.axis == TouchAxis::Horizontal).velocity = -std::clamp(v, -kMaxFling, kMaxFling);
      }
    }
  }
  // A cancelled touch ends here, so the button release below is never reached.
  if (cancelled) {
    pointer::release(rt);
    return;
  }
  if (t.mode == TouchMode::ElementDrag) pointer::defer_move(rt, x, y);
  // A press that became a scroll is let go where it began, so that it lands on nothing new.
  const bool scrolled = t.mode == TouchMode::ScrollDrag;
  pointer::button_release(rt, scrolled ? t.start_x : x, scrolled ? t.start_y : y);
  pointer::leave(rt);
}

}  // namespace

// The range end must not be negative, or the clamp's bounds would cross. With an end at 500, a
// wanted 600 is 100 over: 55 / (1 + 55 / 300) is about 46.5, so the container stands at 546.5.
// Inside the range the excess is 0 and the wanted offset comes back unchanged.
double rubber_band(double wanted, double max) {
  const double c = std::clamp(wanted, 0.0, max);
  const double over = wanted - c;
  return c + kBandGive * over / (1.0 + kBandGive * std::fabs(over) / kBandReach);
}

void handle(window_state::WindowState& rt, std::uint64_t id, Phase phase, float x, float y, double time) {
  switch (phase) {
    case Phase::Began: return began(rt, id, x, y, time);
    case Phase::Moved: return moved(rt, id, x, y, time);
    case Phase::Ended: return lifted(rt, id, false, x, y, time);
    case Phase::Cancelled: return lifted(rt, id, true, x, y, time);
  }
}

}  // namespace kelp::input::touch
