#include "kelp/paint/pass/time_step.h"

#include <algorithm>

namespace kelp::paint::pass {

FrameStep advance_time(MotionTime& t, double dt) {
  const double scaled = static_cast<double>(t.time_scale) * dt;
  const float step = t.pending_step + static_cast<float>(scaled);
  t.pending_step = 0;
  t.last_step = scaled;
  t.time += scaled;
  const double delta = t.time - t.seen;
  t.seen = t.time;
  return {.step = step, .clock_delta = delta};
}

void advance_clocks(std::vector<SubtreeClock>& clocks, double clock_delta) {
  for (std::size_t i = 1; i < clocks.size(); ++i) {
    SubtreeClock& c = clocks[i];
    if (c.running && c.rate != 0) c.time += static_cast<double>(c.rate) * clock_delta;
  }
}

bool settle_reveal(RevealMark& mark, double clock_time, bool clock_moves) {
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
