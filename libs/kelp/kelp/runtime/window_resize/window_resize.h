#pragma once
// The window size change a frame leaves for its host, and the host's motion
// of the window's frame toward it. A handler's request and the fit to the
// content's height share the window's one slot; the fit, which the commit
// posts after the handlers ran, replaces a handler's request of the frame.
// The host moves the window's frame (x, y, width, height in points) on the
// request's spring, sampled at its own clock, or there at once without one.

#include <optional>

#include "kelp/commit/apply/window_fit.h"
#include "kelp_motion/spring_track4.h"

namespace kelp::runtime {

class Runtime;

// From now on the window's height follows its content's.
void fit_height_to_content(Runtime& rt);

// Takes the pending change out of the window, leaving none.
std::optional<commit::apply::ResizeRequest> take_window_resize(Runtime& rt);

class WindowResizeMotion {
 public:
  // Moves toward `target` from `current`, or, while a motion runs, from
  // where it is now with its velocity.
  void start(const commit::apply::ResizeRequest& request, const kelp_motion::Lanes4& current,
             const kelp_motion::Lanes4& target, double now);
  // The frame at `now` while a motion runs; the target once it has ended,
  // and none after that.
  std::optional<kelp_motion::Lanes4> frame_at(double now);
  bool moving() const { return track_.has_value(); }

 private:
  std::optional<kelp_motion::SpringTrack4> track_;
};

}  // namespace kelp::runtime
