/*
 * Carries the gap in the follower's value and updates it once a frame: edge moves since the stored
 * baseline and this frame's growth change it first, then the follower may close it.
 */
#include "kelp/input/scroll_y/settle_gap.h"

#include <algorithm>
#include <cmath>

namespace kelp::input::scroll_y {
namespace {

using commit::scroll_requests::SettleGap;
using runtime::scroll::kFollowStep;
using runtime::scroll::ScrollFollower;

constexpr float kMoved = 1e-5f;

bool rests(const ScrollFollower& f) {
  return std::fabs(f.value - f.target) <= kGapRest && std::fabs(f.velocity) <= 0.5f && f.level <= 0.01f;
}

// A follower that only carries the gap: its value, and nothing of an earlier motion.
void reset_follower(ScrollFollower& f) { f = ScrollFollower{}; }

void integrate(SettleGap& gap, const GapFrame& f) {
  // Only whole steps run, about four for a 1/60 s frame; the remainder stays in gap.time for the
  // next one.
  while (gap.time >= kFollowStep) {
    runtime::scroll::follow_step(gap.follower, f.settings, false, f.duration, f.bounce);
    gap.time -= kFollowStep;
  }
  if (rests(gap.follower)) {
    reset_follower(gap.follower);
    gap.active = false;
  }
}

}  // namespace

void reset_gap(SettleGap& gap) {
  reset_follower(gap.follower);
  gap.changed_at = 0;
  gap.baseline = false;
  gap.last_top = gap.last_bottom = 0;
  gap.time = 0;
  gap.active = false;
  gap.moved = false;
}

bool update_gap(SettleGap& gap, const GapFrame& f) {
  if (!f.pinned && !(gap.value() > 0.0f) && !gap.moved) {
    // Without a baseline the next pinned frame only records the edges, instead of measuring a move
    // from old ones.
    gap.baseline = false;
    return false;
  }
  if (!f.applies) {
    reset_gap(gap);
    return false;
  }
  const float before = gap.value();
  // Every growing frame restarts the wait and halts a follower that was already closing the gap.
  if (f.growing) {
    gap.changed_at = f.clock;
    gap.active = false;
    gap.follower.velocity = 0;
  }
  float next = before;
  if (f.pinned) {
    next -= f.growth;
    if (gap.baseline && f.end_visible) {
      float b1 = f.bottom, b0 = gap.last_bottom;
      if (f.short_content_end) {
        b1 = std::min(b1, *f.short_content_end);
        b0 = std::min(b0, *f.short_content_end);
      }
      // With growth 8, the bottom going from 500 to 520 and the top 5 down, a gap of 0 becomes -8
      // + 20 - 5 = 7. A top that moves up counts as 0.
      next += (b1 - b0) - std::max(f.top - gap.last_top, 0.0f);
    }
    next = std::max(next, 0.0f);
  }
  gap.baseline = true;
  gap.last_top = f.top;
  gap.last_bottom = f.bottom;
  gap.follower.value = next;
  if (!(next > kGapRest)) {
    reset_follower(gap.follower);
    gap.active = false;
  } else if (gap.active) {
    gap.time += f.elapsed;
    integrate(gap, f);
  } else if (!f.growing && f.clock >= gap.changed_at + kGapWait) {
    gap.active = true;
    gap.follower.elapsed = 0;
    gap.follower.velocity = 0;
    gap.time = f.elapsed;
    integrate(gap, f);
  }
  // The frame that closes the gap still returns true, and `moved` lets one more update past the
  // early return.
  gap.moved = std::fabs(gap.value() - before) > kMoved;
  return gap.moved || gap.value() > 0.0f;
}

}  // namespace kelp::input::scroll_y
