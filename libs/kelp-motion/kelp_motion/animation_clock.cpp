/*
 * Keeps one animation clock per thread; a scope replaces it and restores the previous one when it
 * ends, so scopes can nest.
 */
#include "kelp_motion/animation_clock.h"

namespace kelp_motion {
namespace {

AnimationClock& thread_clock() {
  thread_local AnimationClock clock;
  return clock;
}

}  // namespace

AnimationClock animation_clock() { return thread_clock(); }

AnimationClockScope::AnimationClockScope(AnimationClock clock) : previous_(thread_clock()) { thread_clock() = clock; }

AnimationClockScope::~AnimationClockScope() { thread_clock() = previous_; }

}  // namespace kelp_motion
