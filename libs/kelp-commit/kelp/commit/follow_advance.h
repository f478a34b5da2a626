#pragma once
// The per-frame steps of the row followers of following stacks. The frame's time is
// cut into fixed 1/240 s steps (what is left over waits for the next frame; beyond
// 240 steps in one frame the time is dropped). A removed row starts to fold once its
// deadline has passed (under reduced motion it vanishes at once) and leaves the row
// list once folded; extents remembered during a width change are let go at the hold
// start, at the resolution of single steps; every row's shown extent chases its target.

#include <cstdint>
#include <vector>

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

// The intervals of row `row` after its follower `f` advanced `steps` fixed
// steps: a rescaling interval shrinks in proportion to what is left of the follower's
// way (and stops rescaling once the way is nothing or points along it), the others
// spring toward 0 on the stack's spring (`duration` seconds, `bounce`); intervals that
// are nothing and at rest (or still rescaling) go. True while one of the row's remains.
bool step_intervals(std::vector<apply::motion::PendingPush>& intervals, NodeId row,
                    const runtime::scroll::ScrollFollower& f, std::uint32_t steps, float duration, float bounce);

// Steps the rows of every stack; true while some stack still moves.
bool advance_followers(apply::motion::FollowStacks& stacks, apply::motion::RowFollowers& followers,
                       float& remainder, const FollowClock& clock);

}  // namespace kelp::commit
