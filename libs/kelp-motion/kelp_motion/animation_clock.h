#pragma once
// The thread's animation clock: the time that values created while a state is
// built take as "now", and the frame step they may integrate by. Whoever
// builds a state ahead of its first frame (the playground staging a story)
// sets it for the build and puts the previous clock back afterwards.

namespace kelp_motion {

struct AnimationClock {
  double time = 0.0;         // seconds
  double step = 1.0 / 60.0;  // seconds per frame
  bool operator==(const AnimationClock&) const = default;
};

// The calling thread's clock; (0 s, 1/60 s) until a scope sets one.
AnimationClock animation_clock();

// Sets the calling thread's clock while it lives and restores the one it
// replaced; scopes nest.
class AnimationClockScope {
 public:
  explicit AnimationClockScope(AnimationClock clock);
  ~AnimationClockScope();
  AnimationClockScope(const AnimationClockScope&) = delete;
  AnimationClockScope& operator=(const AnimationClockScope&) = delete;

 private:
  AnimationClock previous_;
};

}  // namespace kelp_motion
