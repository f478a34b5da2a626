#pragma once
// What a window host, an overlay host and the drag-out host ask of a runtime
// between frames: advance its clock, turn wake requests into wake times, run
// the application's frame callback when the host wakes without drawing, and
// say whether a frame may be skipped. The hosts own the timers; the runtime
// only answers.

#include <cstdint>

namespace kelp::runtime {

class Runtime;
class Tx;

// Whether a transaction asks the window for what it does not have: a window
// setting other than the one last asked for, or a focus release while an
// element holds the focus.
bool asks_window_change(const Runtime& rt, const Tx& tx);

// The frame callback run outside a frame; true when a frame is wanted.
bool tick(Runtime& rt);

// The host woke for a timer or a wake event with no input to deliver: true
// when the runtime wants a frame. While the callback is held and no wake time
// is due, the callback does not run.
bool poll_wake(Runtime& rt);

enum class IdleAnswer : std::uint8_t { Idle = 0, WantsFrame = 1, Busy = 2 };

// Busy when work is pending; otherwise the frame callback runs, and a frame
// is wanted when it wants one or queued a wake of zero duration.
IdleAnswer poll_idle(Runtime& rt);

// Whether nothing is to be done now, without running the frame callback (the
// overlay and drag-out form).
bool is_idle(const Runtime& rt);

// With `hold`, holds the frame callback back at the present frame time;
// without, turns the pending wake requests into wake times from it.
void hold_callback(Runtime& rt, bool hold);
// Ends a hold, turning the pending wake requests into wake times from the
// time it was held at.
void release_callback_hold(Runtime& rt);

}  // namespace kelp::runtime
