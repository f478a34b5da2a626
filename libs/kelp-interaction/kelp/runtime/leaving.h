#pragma once
// Whether a retained node is on its way out: it or one of its ancestors is
// leaving while its exit motion runs.

#include <cstdint>

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::runtime {

bool in_leaving_subtree(const window_state::WindowState& rt, std::uint32_t node);

}  // namespace kelp::runtime
