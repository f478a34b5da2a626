#pragma once
// The first steps of the paint pass: the scaled time step, the subtree clocks, and the
// reveal marks that keep a frame coming while they are young.

#include <cstdint>
#include <vector>

#include "kelp/commit/apply/motion/word_reveal.h"

namespace kelp::paint::pass {

struct MotionTime {
  float time_scale = 1;   // at or below 0 nothing animates
  double time = 0;        // sum of all scaled steps, seconds
  double last_step = 0;   // the last scaled step
  double seen = 0;        // the motion time the previous pass saw
  float pending_step = 0; // folded into the frame's f32 step
};

struct FrameStep {
  float step = 0;          // the frame's f32 step
  double clock_delta = 0;  // motion time advanced since the previous pass
};

FrameStep advance_time(MotionTime& time, double dt);

struct SubtreeClock {
  double time = 0;
  float rate = 1;
  bool running = true;
};

// Entry 0 stands for the motion time itself and never moves here; a rate of 0 pauses.
void advance_clocks(std::vector<SubtreeClock>& clocks, double clock_delta);

// A text's reveal marks are its words' start times, which the commit schedules and
// content painting fades in from.
using RevealMark = commit::apply::motion::WordSchedule;

// Clears the words of a mark whose every word started at least its duration ago (on the
// node's clock); returns whether the mark still counts as "reveal": young, on the motion
// time or a clock that runs.
bool settle_reveal(RevealMark& mark, double clock_time, bool clock_moves);

}  // namespace kelp::paint::pass
