#pragma once
// The pointer entries of a window runtime. They only queue input events; the
// frame's input step runs the handlers. Window points.

#include <optional>
#include <string>

#include "kelp/el/cursor.h"
#include "kelp/runtime/events/input_event.h"
#include "kelp/runtime/tx_requests.h"

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::pointer {

// What any button press starts with: a motion in flight holds hover where it
// is, the focus ring hides, and a shown help tooltip is dismissed.
void press_begins(window_state::WindowState& rt);
// The primary button went down; hosts report the motion to the point first.
void button(window_state::WindowState& rt, float x, float y);
// The primary button went up.
void button_release(window_state::WindowState& rt, float x, float y);
// The pointer is at (x, y); `real_move` tells whether the host saw a movement.
void motion(window_state::WindowState& rt, bool real_move, float x, float y);
// A move from the window host: held back as the pending move while a press is
// tracked with move deferral on (a later move replaces it), else handled at once.
void defer_move(window_state::WindowState& rt, float x, float y);
// Handles the move `defer_move` held back, once; nothing when none waits. The
// frame's input step calls it before taking the queued events, and hosts call it
// before a button or the wheel so that they act at the latest point.
void take_pending_move(window_state::WindowState& rt);
// The pointer left the window or its position became unknown.
void leave(window_state::WindowState& rt);
// An overlay's pointer movement: enters it through `defer_move` and answers whether
// a frame must be drawn (a look or a help region changes, events were queued, the
// press left or re-entered its element, or the move waits for the frame).
bool moved_needs_frame(window_state::WindowState& rt, float x, float y);
// Ends every pointer interaction.
void cancel(window_state::WindowState& rt);
// Finishes the press in progress as if the button went up: a drag ends, the
// primary and secondary presses are forgotten.
void release(window_state::WindowState& rt);
// Ends the current drag at once (Escape); true when there was one.
bool end_drag(window_state::WindowState& rt);
// The cursor for the stored pointer position; none: the default.
std::optional<el::Cursor> cursor_at(const window_state::WindowState& rt);
// Scrolls the topmost vertical scroll container under the point by a wheel
// delta, or sets it gliding at a velocity (points per second).
void wheel_at(window_state::WindowState& rt, float x, float y, float delta);
void fling_at(window_state::WindowState& rt, float x, float y, float velocity);
// `on_drag` asked to hear the drag again after `delay` while it lasts.
void schedule_drag_repeat(window_state::WindowState& rt, const std::string& key, runtime::WakeAfter delay);
// The drag repeat that came due by the runtime clock, when its drag still lasts.
std::optional<runtime::InputEvent> due_drag_repeat(window_state::WindowState& rt);

}  // namespace kelp::pointer
