/*
 * Advances a scroll follower by one fixed step, first its extent and then its level. The spring
 * settings are checked first, then one of four ways to move is taken: landing a pending jump,
 * settling, chasing from below, or a spring. The level is worked out from the distance left after
 * that move. Finally the chase state is cleared once extent, speed and level are all at rest. The
 * follower carries everything from step to step, so steps must run in order.
 */
#include "kelp/runtime/motion/follow_step.h"

#include <cmath>

#include "base/fatal.h"
#include "kelp_motion/math.h"
#include "kelp_motion/spring.h"

namespace kelp::runtime::scroll {
namespace {

// The comparisons are negated so that NaN fails them too and stops the program.
void check_spring(float duration, float bounce) {
  if (!(duration > 0.0f && duration < 10000.0f)) base::fatal("spring duration must be positive seconds");
  if (!(std::fabs(bounce) < 1.0f)) base::fatal("spring bounce must be in (-1, 1)");
}

// Points per second: 960 for gaps over 240, otherwise 690, and at most 450 with the cap on.
float top_speed(float gap, bool speed_cap) {
  const float top = gap > 240.0f ? 960.0f : 690.0f;
  return speed_cap ? std::fmin(top, 450.0f) : top;
}

// Springs never overshoot the goal in their direction of travel.
void arrive(ScrollFollower& f, float gap, float goal, kelp_motion::spring::State s) {
  // A gap of zero ends on the goal with no speed whichever way the spring swings.
  if (gap >= 0.0f && s.value >= goal) {
    f.value = goal;
    f.velocity = 0.0f;
  } else if (gap <= 0.0f) {
    f.value = std::fmax(s.value, goal);
    f.velocity = s.value > goal ? s.velocity : 0.0f;
  } else {
    f.value = s.value;
    f.velocity = s.velocity;
  }
}

}  // namespace

StepResult follow_step(ScrollFollower& f, const FollowerSettings& settings, bool speed_cap, float duration_factor,
                       float bounce) {
  constexpr float dt = kFollowStep;
  const float factor = f.speed_scale ? std::fmax(duration_factor, *f.speed_scale) : duration_factor;
  const float d = std::fmax(settings.base_duration, 0.05f) * factor;
  // Runs before any branch, so a bad duration or bounce stops even a follower that already rests.
  check_spring(d, bounce);
  const float g0 = f.jump_target.value_or(f.target);
  const float gap = g0 - f.value;

  if (f.jump_target && std::fabs(gap) < 1.0f) {
    // Reads the extent before the landing overwrites it; a negative speed adds nothing.
    if (f.ramp) f.total += std::fmax(f.ramp->slope * f.value + f.ramp->intercept, 0.0f);
    f.ramp.reset();
    f.value = f.target;
    f.velocity = 0.0f;
    f.jump_target.reset();
  } else if (std::fabs(gap) <= 1.0f / 128.0f && std::fabs(f.velocity) < 0.5f) {
    f.value = f.target;
    f.velocity = 0.0f;
  } else if (gap > 0.0f && f.chasing) {
    // While pinned the clock stays at zero, which keeps the stiffness e at 2.5. Otherwise it grows
    // to 18 over 0.15 s, and a recent speed above 72 raises k further, up to 40.
    f.chase_time = f.pinned ? 0.0f : f.chase_time + dt;
    const float fr = std::fmin(f.chase_time / 0.15f, 1.0f);
    const float e = 15.5f * fr + 2.5f;
    const float k = std::fmin(std::fmax(e, f.recent_speed / 4.0f), 40.0f);
    float accel = k * k * gap - 2.0f * k * f.velocity;
    accel = std::fmin(std::fmax(accel, -6000.0f), 6000.0f);
    float v = std::fmax(f.velocity + accel * dt, 8.0f * fr);
    // The root is the speed from which a steady 6000 points/s² stops within the gap: 30 points
    // left allow 600.
    v = std::fmin(v, std::fmin(top_speed(gap, speed_cap), std::sqrt(12000.0f * gap)));
    if (v * dt < gap) {
      f.value += v * dt;
      f.velocity = v;
    } else {
      f.value = f.target;
      f.velocity = 0.0f;
    }
    f.elapsed += dt;
  } else {
    if (f.mode == FollowMode::own_spring && !f.pinned) {
      arrive(f, gap, g0, kelp_motion::spring::solve(f.own_duration, f.own_bounce, f.value, f.velocity, g0, dt));
    } else if (f.spring) {
      // Long ways take longer: a distance of 1200 doubles the duration, and up to 300 it is
      // unchanged.
      const float d2 = d * std::fmax(std::sqrt(f.distance / 300.0f), 1.0f);
      check_spring(d2, bounce);
      arrive(f, gap, f.target, kelp_motion::spring::solve(d2, bounce, f.value, f.velocity, f.target, dt));
    } else {
      const float p = kelp_motion::spring::solve(d, bounce, f.value, f.velocity, f.target, dt).value;
      const float top = top_speed(gap, speed_cap);
      // The limit starts at 112.5 points/s, so a first step from rest moves at most about 0.47
      // points; it passes 690 after about 0.064 s.
      const float ramp = 112.5f * kelp_motion::math::exp(28.2f * f.elapsed);
      float limit = std::isnan(ramp) ? top : std::fmin(top, ramp);
      if (gap > 0.0f && gap < 36.0f && f.pinned) {
        limit = std::fmin(limit, (std::fmin(gap / 4.0f, 1.0f) * 0.65f + 0.085f * gap) * 60.0f *
                                     settings.pinned_speed_factor);
      }
      // A follower already moving may keep its speed less 7.5 per step, so a low limit doesn't
      // halt it abruptly. The next line comes last so that the limit near the goal still wins: a
      // gap of 1 allows 17.
      limit = std::fmax(limit, std::fmin(std::fabs(f.velocity) - 7.5000005f, std::sqrt(3600.0f * std::fabs(gap))));
      limit = std::fmin(limit, 14.0f * std::fabs(gap) + 3.0f);
      const float s = limit * dt;
      const float m = std::fmin(std::fmax(p - f.value, -s), s);
      if (gap >= 0.0f && m >= gap) {
        f.value = f.target;
        f.velocity = 0.0f;
      } else if (gap > 0.0f) {
        f.value += m;
        f.velocity = m / dt;
      } else {
        f.value += std::fmax(m, gap);
        f.velocity = m <= gap ? 0.0f : m / dt;
      }
    }
    f.elapsed += dt;
  }

  const float r = f.target - f.value;
  if (f.mode == FollowMode::shared || f.pinned) {
    // Only a target above the extent raises this level. With 20 left, a floor of 6 and a limit of
    // 24, 1.5 x 20 is cut to 24.
    const float goal = r > 0.25f ? std::fmin(settings.level_limit, std::fmax(settings.level_floor, 1.5f * r)) : 0.0f;
    if (goal > f.level) {
      f.level = std::fmin(f.level + 1.2500001f, goal);
    } else {
      f.level = std::fmax(f.level - settings.level_fall_rate * dt, goal);
    }
  } else {
    // Here distance counts in both directions, and the level drops to its goal at once instead of
    // fading.
    const float dist = std::fabs(r);
    const float limit = f.level_limit.value_or(settings.level_limit);
    float goal = 0.0f;
    if (dist > 0.25f) goal = (f.ramp && f.ramp->slope == -1.0f) ? 0.0f : std::fmin(limit, 1.5f * dist);
    if (f.level < goal) {
      f.level = std::fmin(f.level + 2.5000002f, goal);
    } else {
      f.level = goal;
    }
  }
  // Leaves about 14 % after one second of steps.
  f.recent_speed *= 0.9917013f;
  if (std::fabs(f.value - f.target) <= 1.0f / 128.0f && std::fabs(f.velocity) <= 0.5f && f.level <= 0.01f) {
    f.ramp.reset();
    if (!f.pinned) {
      f.chasing = false;
      f.recent_speed = 0.0f;
      f.chase_time = 0.0f;
    }
  }
  return {f.pinned, f.target};
}

}  // namespace kelp::runtime::scroll
