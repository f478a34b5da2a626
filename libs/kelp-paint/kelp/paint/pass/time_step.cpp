/*
 * Advances motion time and what hangs on it. Steps taken before the pass gather in the pending
 * step; advance_time adds its own, takes the sum and yields the clock delta that advance_clocks
 * then spreads over the subtree clocks.
 */
#include "kelp/paint/pass/time_step.h"

#include <algorithm>
#include <utility>

namespace kelp::paint::pass {

double add_step(MotionTime& t, double dt) {
  // A time scale at or below 0 stops motion; it never runs time backwards.
  const double scaled = t.time_scale > 0 ? static_cast<double>(t.time_scale) * dt : 0.0;
  t.time += scaled;
  t.pending_step += static_cast<float>(scaled);
  return scaled;
}

FrameStep advance_time(MotionTime& t, double dt) {
  t.last_step = add_step(t, dt);
  // Taken after add_step, so the frame's step includes this pass's own, and reset so that no step
  // is counted twice.
  const float step = std::exchange(t.pending_step, 0.0f);
  t.since_paint = step;
  const double delta = t.time - t.seen;
  t.seen = t.time;
  return {.step = step, .clock_delta = delta};
}

void advance_clocks(std::span<SubtreeClock> clocks, double clock_delta) {
  for (std::size_t i = 1; i < clocks.size(); ++i) {
    SubtreeClock& c = clocks[i];
    if (c.users > 0 && c.rate != 0) c.time += static_cast<double>(c.rate) * clock_delta;
  }
}

bool settle_reveal(RevealMark& mark, double clock_time, bool clock_moves) {
  // A mark without words passes this test too and does not count as young.
  const bool all_old = std::ranges::all_of(mark.words, [&](const auto& word) {
    return static_cast<double>(mark.duration) <= clock_time - word.second;
  });
  if (all_old) {
    mark.words.clear();
    return false;
  }
  return clock_moves;
}

}  // namespace kelp::paint::pass
