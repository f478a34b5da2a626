#pragma once
// Where an element named by its key or key path was drawn in the last frame:
// what a script aims at and what "--crop KEY" cuts out.

#include <optional>
#include <string_view>

#include "kelp/el/handler_args.h"
#include "kelp/el/shape.h"

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state
namespace kelp::input {
struct HitView;
}  // namespace kelp::input

namespace kelp::tooling {

// The drawn rectangle in window points of the first live element whose key
// path is `key`, else of the first whose own key is `key`; none when no
// element has it.
std::optional<el::Rect> element_box(const window_state::WindowState& rt, std::string_view key);

// Where node `i` of the view was drawn, in window points: after scrolling and
// sticky placement when the paint placed it, else its laid-out rectangle.
el::Rect drawn_box(const input::HitView& v, std::uint32_t i);

// The middle of a rectangle: where a script's pointer aims at an element.
el::Point centre_of(const el::Rect& r);

}  // namespace kelp::tooling
