#pragma once
// The first steps of the paint pass: the scaled time step, the subtree clocks, and the
// reveal marks that keep a frame coming while they are young.

#include <span>

#include "kelp/commit/apply/motion/word_reveal.h"
#include "kelp_motion/store/store.h"

namespace kelp::paint::pass {

// The window's one motion time: every frame step, scaled, adds to it.
struct MotionTime {
  float time_scale = 1;   // at or below 0 nothing animates
  double time = 0;        // sum of all scaled steps, seconds
  double last_step = 0;   // the last scaled step
  double seen = 0;        // the motion time the previous pass saw
  float pending_step = 0; // folded into the frame's f32 step
  // The time since the last paint: each pass sets it to the frame's step (what waited
  // plus its own), and the scroll step takes it, so the settle gap integrates a frame's
  // time once whichever of the frame's scroll steps sees it.
  float since_paint = 0;
};

struct FrameStep {
  float step = 0;          // the frame's f32 step
  double clock_delta = 0;  // motion time advanced since the previous pass
};

// A step the frame takes before the pass: the motion time grows by it, scaled, and the
// scaled step waits in the pending step for the pass. Returns the scaled step.
double add_step(MotionTime& time, double dt);

// The pass's own step: the motion time grows by it, scaled, and the frame's step is what
// waited plus it (also left as the time since the last paint); the clock delta covers
// every growth since the previous pass.
FrameStep advance_time(MotionTime& time, double dt);

// The window's clock table is the motion store's: entry 0 stands for the motion time
// itself, and a clock runs while some node is bound to it.
using SubtreeClock = kelp_motion::Clock;

// Entry 0 never moves here; a clock no node uses holds, and a rate of 0 pauses.
void advance_clocks(std::span<SubtreeClock> clocks, double clock_delta);

// A text's reveal marks are its words' start times, which the commit schedules and
// content painting fades in from.
using RevealMark = commit::apply::motion::WordSchedule;

// Clears the words of a mark whose every word started at least its duration ago (on the
// node's clock); returns whether the mark still counts as "reveal": young, on the motion
// time or a clock that runs.
bool settle_reveal(RevealMark& mark, double clock_time, bool clock_moves);

}  // namespace kelp::paint::pass
