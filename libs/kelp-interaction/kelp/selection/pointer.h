#pragma once
// Text selection by the primary button: a press on selectable text starts a
// selection (by character, word or line after one, two or three presses) or
// extends it with Shift; moving the pressed pointer extends it, snapping to
// the unit the press chose.

#include <cstdint>
#include <optional>

#include "kelp/input/hit.h"

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::selection {

// The press at `p` on `target` (none: on nothing), before the press reaches
// the element handlers.
void press(window_state::WindowState& rt, const input::HitView& v, std::optional<std::uint32_t> target, input::Point p,
           double now);
// One pointer move while a press on text extends the selection.
void drag(window_state::WindowState& rt, const input::HitView& v, input::Point p);
// Whether the selection covers something: the release of a press that made
// one is no press.
bool made(const window_state::WindowState& rt);

}  // namespace kelp::selection
