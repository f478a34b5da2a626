#pragma once
// Requests of assistive technology against a window's tree. A request never
// acts at once: an accepted one becomes one runtime event, which the next
// input step applies with the handlers, focus and scrolling of pointer and
// keyboard input.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "kelp/a11y/node.h"
#include "kelp/dispatch/a11y/actions.h"

namespace kelp::a11y::actions {

enum class Kind : std::uint8_t {
  click, focus, blur, collapse, expand, custom_action, decrement, increment, hide_tooltip, show_tooltip,
  replace_selected_text, scroll_down, scroll_left, scroll_right, scroll_up, scroll_into_view, scroll_to_point,
  set_scroll_offset, set_sequential_focus_navigation_starting_point, set_text_selection, set_value,
  show_context_menu,
};

// The action's name in log lines: Click, ScrollIntoView.
std::string_view logged_name(Kind kind);

struct ScrollPoint {
  double x = 0, y = 0;
};

using Data = std::variant<std::monostate, std::string, double, dispatch::a11y::ScrollUnit, ScrollPoint, node::TextSelection>;

struct Request {
  Kind action = Kind::click;
  std::uint64_t target = 0;
  Data data;
};

// The whole steps that bring `range` nearest to `value` within its bounds;
// none when the range has no step above zero.
std::optional<std::int32_t> request_steps(const el::ValueRange& range, double value);

// Queues the request's event on the runtime; false when it is refused.
bool perform(runtime::Runtime& rt, const Request& request);

}  // namespace kelp::a11y::actions
