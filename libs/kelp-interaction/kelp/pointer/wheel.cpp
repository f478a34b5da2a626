// Scrolling the topmost vertical scroll container under a point by a wheel
// delta or a fling.

#include <algorithm>
#include <cstdio>

#include "kelp/commit/flat_node.h"
#include "kelp/el/visual.h"
#include "kelp/input/dispatch/lookup.h"
#include "kelp/input/hover/hover.h"
#include "kelp/pointer/pointer.h"
#include "kelp/pointer/scroll_input.h"
#include "kelp/input/scroll_regions.h"
#include "kelp/input/view.h"
#include "kelp/window_state/window_state.h"

namespace kelp::pointer {

void scroll_preamble(window_state::WindowState& rt) {
  // Whatever the user does while content moves, hover follows the pointer.
  window_state::HoverState& hover = rt.input.hover;
  // The override is only ever switched on here, and only while some motion is active; scrolling a
  // still window leaves it as it was.
  if (!hover.motion_override && input::motion::any_active(rt)) hover.motion_override = true;
  hover.moving = false;
  if (rt.input.help.current) {
    rt.input.help.suppressed = true;
    rt.input.help.shown_key.reset();
  }
}

// Climbs the parent chain from the pressed node, starting with the node itself, until it meets the
// container. The press record stays, so the release still runs its course, but button_release
// queues a link, press or double press only with press_inside set.
void scrolled_under_press(window_state::WindowState& rt, std::uint32_t container) {
  window_state::PointerState& ptr = rt.input.pointer;
  if (!ptr.press) return;
  const std::optional<std::uint32_t> pressed = input::live_index(rt, ptr.press->key);
  // An element with a drag handler keeps its press, because scrolling under it may be part of the
  // drag.
  if (!pressed || input::handlers_of(rt.nodes[*pressed]).on_drag) return;
  for (std::optional<std::uint32_t> a = pressed; a; a = rt.nodes[*a].parent) {
    if (*a != container) continue;
    ptr.scrolled_during_press = true;
    ptr.press_inside = false;
    ptr.double_press_pending = false;
    return;
  }
}

namespace {

void user_acts(window_state::WindowState& rt) {
  rt.services.scroll->clear_requests(rt);
  scroll_preamble(rt);
}

std::optional<std::uint32_t> container_at(const window_state::WindowState& rt, el::Point p) {
  return input::hit::vertical_scroller_at(input::hit_view(rt), p);
}

// The user's action is noted before the lookup, so requests are cleared and hover and help react
// even when no container lies under the point. `node` may be written although null is returned, so
// callers test the pointer first.
commit::scroll_requests::ContainerScroll* state_at(window_state::WindowState& rt, float x, float y, std::uint32_t& node) {
  user_acts(rt);
  const std::optional<std::uint32_t> c = container_at(rt, {x, y});
  if (!c || !rt.key_state.scroll_state) return nullptr;
  node = *c;
  return rt.key_state.scroll_state(rt.nodes[*c].id);
}

}  // namespace

void wheel_at(window_state::WindowState& rt, float x, float y, float delta) {
  std::uint32_t node = 0;
  commit::scroll_requests::ContainerScroll* s = state_at(rt, x, y, node);
  if (s == nullptr) return;
  const double before = s->y.offset;
  // A positive delta moves towards the start: from offset 100 with a maximum of 300, delta 40
  // gives 60 and delta -250 stops at 300. Raising a negative maximum to 0 keeps the clamp's bounds
  // in order, which std::clamp requires.
  s->y.offset = std::clamp(before - static_cast<double>(delta), 0.0, std::max(0.0, s->y.max));
  s->y.velocity.reset();
  s->y.target.reset();
  s->moved_by_request = true;
  const el::VisualRecord* visual = rt.nodes[node].visual_record();
  // Half a unit of slack counts as the end: with a maximum of 300, offset 299.5 pins and 299 does
  // not.
  s->pinned = visual->scroll_kind == el::ScrollKind::StickToEnd && s->y.offset >= s->y.max - 0.5;
  char line[64];
  std::snprintf(line, sizeof line, "wheel %.1f", static_cast<double>(delta));
  input::trace(rt, line);
  // A wheel turned against the end of the range moves nothing, so the press survives it.
  if (s->y.offset != before) scrolled_under_press(rt, node);
}

void fling_at(window_state::WindowState& rt, float x, float y, float velocity) {
  std::uint32_t node = 0;
  commit::scroll_requests::ContainerScroll* s = state_at(rt, x, y, node);
  if (s == nullptr) return;
  // The sign is flipped as for a wheel delta, so a positive velocity runs towards smaller offsets.
  // The offset itself does not change here, which is why the press check below goes by the
  // velocity.
  s->y.velocity = -velocity;
  s->y.target.reset();
  s->pinned = false;
  char line[64];
  std::snprintf(line, sizeof line, "fling %.9g", static_cast<double>(velocity));
  input::trace(rt, line);
  if (velocity != 0.0f) scrolled_under_press(rt, node);
}

}  // namespace kelp::pointer
