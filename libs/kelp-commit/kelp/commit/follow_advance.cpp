/*
 * Moves the row extents of following stacks forward by one frame. advance_followers cuts the frame
 * time into steps once and hands the same count to every stack, since they share one remainder and
 * one follower map. For each row with a follower, advance_stack starts a due fold, runs the steps,
 * letting go of a held extent on the way, and then steps the row's pushes, which read the
 * follower's new value. Folded rows are removed and the stack's flags set after the last row is
 * done.
 */
#include "kelp/commit/follow_advance.h"

#include <algorithm>
#include <cmath>

#include "kelp/el/visual.h"
#include "kelp/runtime/motion/follow_step.h"
#include "kelp_motion/spring.h"

namespace kelp::commit {
namespace {

using apply::motion::FollowStackState;
using apply::motion::RowFollowers;
using runtime::scroll::ScrollFollower;

constexpr std::uint32_t kMaxSteps = 240;
constexpr float kRest = 1.0f / 128.0f;
constexpr float kFolded = 0.01f;
constexpr float kStill = 1e-5f;

bool resting(const ScrollFollower& f) { return apply::motion::at_rest(f) && f.level <= 0.01f; }

// A removed row whose deadline has passed folds; under reduced motion it is gone at once.
void fold_when_due(const FollowStackState& stack, NodeId id, ScrollFollower& f, const FollowClock& clock) {
  // Runs each frame, even one without a whole step. Under reduced motion value and target both
  // land on 0, which is what folded() asks for, so the row can leave in the same frame.
  const auto due = stack.fold_deadlines.find(id);
  if (due == stack.fold_deadlines.end() || clock.now < due->second) return;
  if (!clock.reduced_motion) return apply::motion::retarget(f, 0.0f);
  f.value = f.target = 0.0f;
  f.velocity = 0.0f;
  f.level = 0.0f;
  f.ramp.reset();
  f.pivot.reset();
  f.fold_factor.reset();
}

// The extent held for the row during a width change, once the step's time reaches the hold start.
void release_held(FollowStackState& stack, NodeId id, ScrollFollower& f, double step_time) {
  if (stack.held_extents.empty() || step_time < stack.hold_start) return;
  const auto held = stack.held_extents.find(id);
  if (held == stack.held_extents.end()) return;
  // Copied before the erase, which invalidates the iterator. The erase also makes the release
  // happen only once.
  const float extent = held->second;
  stack.held_extents.erase(held);
  apply::motion::retarget(f, extent);
}

bool folded(const FollowStackState& stack, NodeId id, const RowFollowers& followers) {
  if (!stack.fold_deadlines.contains(id)) return false;
  // A leaving row whose follower went with its node has nothing left to fold.
  const auto f = followers.find(id);
  // Both tests are needed: a row at extent 0.005 with target 20 is opening, not folded.
  return f == followers.end() || (f->second.value <= kFolded && f->second.target <= 0.0f);
}

// Rows that finished folding leave the stack with what it kept for them.
void drop_folded(FollowStackState& stack, RowFollowers& followers) {
  // Collected first, because erasing from `rows` inside the loop over it would invalidate the
  // iteration.
  std::vector<NodeId> gone;
  for (const NodeId id : stack.rows)
    if (folded(stack, id, followers)) gone.push_back(id);
  for (const NodeId id : gone) {
    std::erase(stack.rows, id);
    followers.erase(id);
    stack.fold_deadlines.erase(id);
    stack.row_tops.erase(id);
    stack.held_extents.erase(id);
    std::erase_if(stack.pushes, [id](const apply::motion::PendingPush& p) { return p.row == id; });
  }
  // A deadline of a row that is no longer in the stack schedules nothing.
  std::erase_if(stack.fold_deadlines,
                [&](const auto& e) { return std::ranges::find(stack.rows, e.first) == stack.rows.end(); });
}

// The follower settings a stack's spec gives.
runtime::scroll::FollowerSettings settings_of(const el::FollowSpec& spec) {
  return {.level_limit = spec.tuning[4],
          .level_floor = spec.tuning[5],
          .level_fall_rate = spec.tuning[6],
          .pinned_speed_factor = spec.tuning[7],
          .base_duration = spec.tuning[8]};
}

// The spec's spring duration, raised to the row's hint when the commit gave one.
float duration_factor(const el::FollowSpec& spec, const ScrollFollower& f) {
  return f.duration_hint > 0.0f ? std::fmax(spec.duration, f.duration_hint) : spec.duration;
}

void advance_stack(FollowStackState& stack, RowFollowers& followers, std::uint32_t steps, float remainder,
                   const FollowClock& clock) {
  const runtime::scroll::FollowerSettings settings = settings_of(stack.spec);
  // `rows` keeps its length until drop_folded, so `m` holds for the whole loop. With three rows
  // position 1 is capped; a single row never is.
  const std::size_t m = stack.rows.size();
  bool growing = false, moving = false;
  for (std::size_t pos = 0; pos < m; ++pos) {
    const NodeId id = stack.rows[pos];
    const auto found = followers.find(id);
    if (found == followers.end()) continue;
    ScrollFollower& f = found->second;
    // Taken before the fold, so an extent that snaps from 25 to 0 still counts as movement in this
    // frame.
    const float before = f.value;
    fold_when_due(stack, id, f, clock);
    // The row before the last one moves with the capped speed.
    const bool capped = pos + 2 == m;
    // Each step is dated by its start. With now 2.0, no remainder and 4 steps, the times are about
    // 1.983, 1.988, 1.992 and 1.996; a hold start of 1.99 releases at the third, leaving two steps
    // to chase the new target.
    for (std::uint32_t k = steps; k >= 1; --k) {
      release_held(stack, id, f, clock.now - remainder - k * static_cast<double>(runtime::scroll::kFollowStep));
      runtime::scroll::follow_step(f, settings, capped, duration_factor(stack.spec, f), stack.spec.bounce);
    }
    // Adds up growth only; a shrinking row takes nothing back.
    stack.growth += std::fmax(f.value - before, 0.0f);
    growing = growing || f.target > f.value + kRest;
    moving = moving || !resting(f) || std::fabs(f.value - before) > kStill;
    const float spring = std::fmax(settings.base_duration, 0.05f) * stack.spec.duration;
    // The call changes the pushes, so it must not be skipped when `moving` is already true.
    if (!stack.pushes.empty() && step_intervals(stack.pushes, id, f, steps, spring, stack.spec.bounce)) moving = true;
  }
  drop_folded(stack, followers);
  // An extent still held keeps the stack moving, so the wait for the hold start counts as motion
  // even while the rows rest.
  growing = growing || !stack.held_extents.empty();
  stack.growing = growing;
  stack.moving = growing || moving;
}

}  // namespace

bool step_intervals(std::vector<apply::motion::PendingPush>& intervals, NodeId row, const ScrollFollower& f,
                    std::uint32_t steps, float duration, float bounce) {
  const float dt = static_cast<float>(steps) * runtime::scroll::kFollowStep;
  for (apply::motion::PendingPush& in : intervals) {
    if (in.row != row) continue;
    if (in.rescaling) {
      // The way left from the last shown extent. For shown 30, target 50, value 40 and amount -20,
      // `d` is 20 and half the way remains, so the amount becomes -10.
      const float d = f.target - in.shown;
      if (std::fabs(d) <= 0.015625f || d * in.amount >= 0.0f) {
        // No `continue` here: the interval goes on to the spring below in the same call.
        in.rescaling = false;
      } else {
        const float q = (f.target - f.value) / d;
        // NaN is caught first because clamp would pass it through. The clamp keeps the amount from
        // growing or changing sign when the follower backs away or overshoots.
        const float ratio = std::isnan(q) ? 0.0f : std::clamp(q, 0.0f, 1.0f);
        const float next = ratio * in.amount;
        // Kept up to date so the spring can take over at this speed; zero steps would divide by
        // zero.
        if (dt > 0.0f) in.velocity = (next - in.amount) / dt;
        in.amount = next;
        in.shown = f.value;
        continue;
      }
    }
    for (std::uint32_t k = 0; k < steps; ++k) {
      const kelp_motion::spring::State s =
          kelp_motion::spring::solve(duration, bounce, in.amount, in.velocity, 0.0f, runtime::scroll::kFollowStep);
      in.amount = s.value;
      in.velocity = s.velocity;
    }
  }
  // Covers the intervals of other rows too. A springing one near 0 but still fast is only passing
  // through, so it stays.
  std::erase_if(intervals, [](const apply::motion::PendingPush& in) {
    return std::fabs(in.amount) <= 0.0078125f && (in.rescaling || std::fabs(in.velocity) <= 0.5f);
  });
  return std::ranges::any_of(intervals, [row](const apply::motion::PendingPush& in) { return in.row == row; });
}

std::uint32_t follow_steps(float& remainder, float dt) {
  const float t = remainder + dt;
  // Counted in double: a whole number of steps (two seconds) must not come out one short.
  const double whole = std::floor(static_cast<double>(t) * 240.0);
  // The comparison is false for NaN and negative time, and the bound keeps the cast within 32
  // bits.
  const std::uint32_t n = whole > 0.0 ? static_cast<std::uint32_t>(std::fmin(whole, 4.0e9)) : 0u;
  // Uses the uncapped count: two seconds take out 480 steps though 240 are returned, so the excess
  // is not carried over.
  remainder = n > 0 ? t - static_cast<float>(n) * runtime::scroll::kFollowStep : (std::isnan(t) ? 0.0f : t);
  return std::min(n, kMaxSteps);
}

bool advance_followers(apply::motion::FollowStacks& stacks, apply::motion::RowFollowers& followers,
                       float& remainder, const FollowClock& clock) {
  // Leaves before follow_steps, so the remainder stays untouched.
  if (stacks.empty()) return false;
  const std::uint32_t steps = follow_steps(remainder, clock.dt);
  bool any = false;
  for (auto& [id, stack] : stacks) {
    advance_stack(stack, followers, steps, remainder, clock);
    any = any || stack.moving;
  }
  return any;
}

}  // namespace kelp::commit
