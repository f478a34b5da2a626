/*
 * Checks that the clock rests at 0 s with a 1/60 s step, that nested scopes set it and unwind it
 * in reverse order, and that a scope on one thread leaves another thread at the default.
 */
#include "kelp_motion/animation_clock.h"

#include <gtest/gtest.h>

#include <thread>

namespace kelp_motion {
namespace {

TEST(AnimationClock, AScopeSetsTheThreadsClockAndPutsThePreviousOneBack) {
  const AnimationClock rest = animation_clock();
  EXPECT_EQ(rest, (AnimationClock{.time = 0.0, .step = 1.0 / 60.0}));
  {
    const AnimationClockScope outer({.time = 4.5, .step = 0.5});
    EXPECT_EQ(animation_clock(), (AnimationClock{.time = 4.5, .step = 0.5}));
    {
      const AnimationClockScope inner({.time = 12.25, .step = 1.0 / 60.0});
      EXPECT_EQ(animation_clock(), (AnimationClock{.time = 12.25, .step = 1.0 / 60.0}));
    }
    EXPECT_EQ(animation_clock(), (AnimationClock{.time = 4.5, .step = 0.5})) << "the inner scope restores the outer";
  }
  EXPECT_EQ(animation_clock(), rest);
}

TEST(AnimationClock, EachThreadKeepsItsOwnClock) {
  const AnimationClockScope here({.time = 7.0, .step = 0.25});
  AnimationClock there;
  // The join finishes the write to there before it is read, and the scope is still alive then, so
  // a clock shared between threads would show 7 s here.
  std::thread([&] { there = animation_clock(); }).join();
  EXPECT_EQ(there, AnimationClock{}) << "another thread does not see this thread's scope";
  EXPECT_EQ(animation_clock(), (AnimationClock{.time = 7.0, .step = 0.25}));
}

}  // namespace
}  // namespace kelp_motion
