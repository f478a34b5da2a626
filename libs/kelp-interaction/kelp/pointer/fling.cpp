#include "kelp/pointer/fling.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string>

#include "kelp/commit/flat_node.h"
#include "kelp/input/dispatch/lookup.h"
#include "kelp/pointer/pointer.h"
#include "kelp/pointer/scroll_input.h"
#include "kelp/input/scroll_x/container.h"
#include "kelp/window_state/window_state.h"

namespace kelp::pointer {
namespace {

// "fling-x " and the velocity in the shortest form that reads back exactly.
void trace_velocity(window_state::WindowState& rt, float vx) {
  char number[32];
  const std::to_chars_result r = std::to_chars(number, number + sizeof number, vx);
  input::trace(rt, "fling-x " + std::string(number, r.ptr));
}

}  // namespace

void fling_x(window_state::WindowState& rt, float x, float y, float vx, float vy) {
  if (std::fabs(vy) >= std::fabs(vx)) {
    pointer::fling_at(rt, x, y, vy);
    return;
  }
  const std::optional<std::uint32_t> node = input::scroll_x::container_at(rt, {x, y});
  if (!node) {
    pointer::fling_at(rt, x, y, vy);
    return;
  }
  pointer::scroll_preamble(rt);
  if (!rt.key_state.scroll_state) return;
  commit::scroll_requests::ContainerScroll* s = rt.key_state.scroll_state(rt.nodes[*node].id);
  if (s == nullptr) return;
  // The offset stays: the scroll step moves the container from the next frame
  // on. Pending scroll requests stay too.
  s->x.velocity = -vx;
  s->x.target.reset();
  trace_velocity(rt, vx);
  if (vx != 0.0f) pointer::scrolled_under_press(rt, *node);
}

}  // namespace kelp::pointer
