/*
 * Sends a wheel event with two deltas down a horizontal or a vertical path and remembers the
 * choice in rt.wheel.target. The horizontal path changes the container's scroll state itself,
 * while the vertical one hands over to wheel_at, which looks for its container afresh on each
 * event. Either way, real movement ends in scrolled_under_press.
 */
#include "kelp/pointer/wheel_x.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "base/fatal.h"
#include "kelp/commit/flat_node.h"
#include "kelp/pointer/pointer.h"
#include "kelp/pointer/scroll_input.h"
#include "kelp/input/scroll_x/container.h"
#include "kelp/input/dispatch/lookup.h"
#include "kelp/input/hit.h"
#include "kelp/input/view.h"
#include "kelp/window_state/window_state.h"

namespace kelp::pointer {
namespace {

void trace_delta(window_state::WindowState& rt, float dx) {
  char line[64];
  std::snprintf(line, sizeof line, "wheel-x %.1f", static_cast<double>(dx));
  input::trace(rt, line);
}

void scroll_horizontally(window_state::WindowState& rt, float x, float y, float dx) {
  if (dx == 0) return;
  pointer::scroll_preamble(rt);
  std::optional<std::uint32_t> node;
  // The held container is kept by id and resolved again for each event, because node indices
  // belong to one tree. If it is gone, the container under the pointer serves instead, and the
  // held id stays as it is.
  if (rt.wheel.target.horizontal_target) node = input::scroll_x::live_container(rt, *rt.wheel.target.horizontal_target);
  if (!node) node = input::scroll_x::container_at(rt, {x, y});
  if (!node || !rt.key_state.scroll_state) return;
  commit::scroll_requests::ContainerScroll* s = rt.key_state.scroll_state(rt.nodes[*node].id);
  if (s == nullptr) return;
  // wheel_at treats a negative maximum as 0; here a negative or NaN maximum is fatal.
  if (std::isnan(s->x.max) || s->x.max < 0) base::fatal("min > max, or either was NaN.");
  const double before = s->x.offset;
  s->x.offset = std::min(s->x.max, std::max(0.0, before - static_cast<double>(dx)));
  s->x.velocity.reset();
  s->x.target.reset();
  s->moved_by_request = true;
  trace_delta(rt, dx);
  if (s->x.offset != before) pointer::scrolled_under_press(rt, *node);
}

void scroll_vertically(window_state::WindowState& rt, float x, float y, float dy) {
  if (dy != 0) pointer::wheel_at(rt, x, y, dy);
}

}  // namespace

void on_wheel_x(window_state::WindowState& rt, std::uint64_t session, float x, float y, float dx, float dy) {
  // An event without movement stops before the session is adopted, so it can neither begin a
  // gesture nor settle an axis.
  if (dx == 0 && dy == 0) return;
  runtime::wheel_adopt(rt.wheel, session);
  runtime::WheelTarget& t = rt.wheel.target;
  if (t.axis) {
    const bool horizontal = *t.axis == runtime::WheelAxis::horizontal;
    // Take a held horizontal axis with dx 0 and dy 3: a phased gesture stays horizontal and
    // scrolls nothing, while an unphased one falls through and becomes vertical.
    const float along = horizontal ? dx : dy;
    // Line deltas with no movement along the held axis decide again.
    if (rt.wheel.phased || along != 0) {
      if (horizontal) {
        scroll_horizontally(rt, x, y, dx);
      } else {
        scroll_vertically(rt, x, y, dy);
      }
      return;
    }
  }
  // Magnitudes are compared, so dx -6 with dy 4 looks for a horizontal container, while dx 5 with
  // dy -5 is a tie and goes vertical without a lookup.
  const std::optional<std::uint32_t> under = std::abs(dx) > std::abs(dy) ? input::scroll_x::container_at(rt, {x, y}) : std::nullopt;
  if (under) {
    t.axis = runtime::WheelAxis::horizontal;
    t.horizontal_target = rt.nodes[*under].id;
    scroll_horizontally(rt, x, y, dx);
    return;
  }
  t.axis = runtime::WheelAxis::vertical;
  t.horizontal_target.reset();
  scroll_vertically(rt, x, y, dy);
}

}  // namespace kelp::pointer
