#pragma once
// The per-frame steps of the row followers of following stacks. The frame's time is
// cut into fixed 1/240 s steps (what is left over waits for the next frame; beyond
// 240 steps in one frame the time is dropped). A removed row starts to fold once its
// deadline has passed (under reduced motion it vanishes at once) and leaves the row
// list once folded; extents remembered during a width change are let go at the hold
// start, at the resolution of single steps; every row's shown extent chases its target.

#include <cstdint>

#include "kelp/commit/apply/motion/follow_stacks.h"

namespace kelp::commit {

struct FollowClock {
  double now = 0;  // the runtime clock, seconds
  float dt = 0;    // the frame's scaled time step, seconds
  bool reduced_motion = false;
};

// The fixed steps in `remainder + dt`, at most 240; `remainder` keeps the time of
// the whole steps not taken out, beyond the cap too. A negative or NaN time gives none.
std::uint32_t follow_steps(float& remainder, float dt);

// Steps the rows of every stack; true while some stack still moves.
bool advance_followers(apply::motion::FollowStacks& stacks, apply::motion::RowFollowers& followers,
                       float& remainder, const FollowClock& clock);

}  // namespace kelp::commit
