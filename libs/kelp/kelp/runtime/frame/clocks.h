#pragma once
// The time steps of a sub-frame: the frame clock, the motion catch-up after an
// idle stretch, the motion advance and the hitch before input, the paint
// pass's own step at the paint hand-off, and the paint's scrolling.

namespace kelp::runtime {

class Runtime;

// Virtual time: clock += span. Real time: seconds since the start instant.
void advance_clock(Runtime& rt, double span);
// Brings the motion time forward so animations reach the motion wake's
// target at its time, when the previous frame wanted no further frame.
void motion_catch_up(Runtime& rt, double span);
// Advances the motion time by advance × time scale, and steps scroll followers
// and physics by that scaled advance; an advance of 0 steps nothing.
void motion_advance(Runtime& rt, double advance);
// Sets the paint lead and lets the motion clock absorb a hitch.
void absorb_hitch(Runtime& rt, double paint_advance);
// The paint pass's time step: the motion time takes the paint's scaled step,
// the node clocks advance by what the motion time moved since the previous
// pass, and the motion store's clock follows.
void paint_step(Runtime& rt, double dt);
// The paint pass's scrolling: scroll followers and physics step by the paint's
// scaled step. The paint runs it once the motion scene has settled its frame.
void paint_scrolling(Runtime& rt);

}  // namespace kelp::runtime
