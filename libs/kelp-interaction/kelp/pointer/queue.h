#pragma once
// The events the pointer steps queue, built from the press record.

#include <optional>
#include <string>

#include "kelp/el/handler_args.h"
#include "kelp/input/hit.h"
#include "kelp/window_state/pointer_state.h"

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::pointer {

// A point in screen device pixels: scaled, rounded half away from zero,
// saturated to the i32 range (NaN gives 0), moved by the window's origin.
std::optional<std::array<std::int32_t, 2>> device_point(const window_state::WindowState& rt, el::Point p);

void queue_key_event(window_state::WindowState& rt, runtime::EventKind kind, std::string key);
void queue_drag_end(window_state::WindowState& rt, std::string key);  // outcome: cancelled
// A drag event of the press record at window point `p`.
runtime::InputEvent drag_event(const window_state::WindowState& rt, el::DragPhase phase, el::Point p, bool cancelled);
void queue_drag(window_state::WindowState& rt, el::DragPhase phase, el::Point p, bool cancelled);
// An edit-pointer event with the point relative to the text's content origin.
void queue_field_pointer(window_state::WindowState& rt, const commit::FlatNode& n, el::Point p);
// Takes a pending drag-out and tells its element the drag ended, cancelled.
void flush_drag_out(window_state::WindowState& rt);

}  // namespace kelp::pointer
