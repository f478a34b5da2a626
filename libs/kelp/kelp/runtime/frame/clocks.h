#pragma once
// The time steps at the start of a sub-frame: the frame clock, the motion
// catch-up after an idle stretch, the motion advance and the hitch.

namespace kelp::runtime {

class Runtime;

// Virtual time: clock += span. Real time: seconds since the start instant.
void advance_clock(Runtime& rt, double span);
// Brings the animation time forward so animations reach the motion wake's
// target at its time, when the previous frame wanted no further frame.
void motion_catch_up(Runtime& rt, double span);
// Advances animation time, loop clocks and scroll physics by advance × time scale.
void motion_advance(Runtime& rt, double advance);
// Sets the paint lead and lets the motion clock absorb a hitch.
void absorb_hitch(Runtime& rt, double paint_advance);
// Advances every active loop clock after the first by d × its rate.
void advance_loop_clocks(Runtime& rt, double d);

}  // namespace kelp::runtime
