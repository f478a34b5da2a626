#pragma once
// What every scroll by pointer input does besides moving its container.

#include <cstdint>

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::pointer {

// Hover follows the pointer again (and notes input during motion); a help tip goes.
void scroll_preamble(window_state::WindowState& rt);
// A press on an element inside the scrolled container that does not drag is
// no press any more.
void scrolled_under_press(window_state::WindowState& rt, std::uint32_t container);

}  // namespace kelp::pointer
