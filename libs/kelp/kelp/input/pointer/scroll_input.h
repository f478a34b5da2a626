#pragma once
// What every scroll by pointer input does besides moving its container.

#include <cstdint>

namespace kelp::runtime {
class Runtime;
}  // namespace kelp::runtime

namespace kelp::input::pointer {

// Hover follows the pointer again (and notes input during motion); a help tip goes.
void scroll_preamble(runtime::Runtime& rt);
// A press on an element inside the scrolled container that does not drag is
// no press any more.
void scrolled_under_press(runtime::Runtime& rt, std::uint32_t container);

}  // namespace kelp::input::pointer
