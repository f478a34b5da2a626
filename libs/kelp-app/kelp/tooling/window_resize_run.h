#pragma once
// The size changes the window of a headless run is asked for: the fit to its
// content's height and its handlers' requests. The run moves the window's
// frame on the request's spring at the run's own clock, held on the display
// that holds the window, and each frame is drawn at the size it reached.

#include "kelp/runtime/window_resize/window_resize.h"
#include "kelp/tooling/desktop/displays.h"

namespace kelp::runtime {
class Runtime;
}  // namespace kelp::runtime

namespace kelp::tooling::headless {

// The frame (x, y, width, height, points) a window asked to take on the
// display `d`: the size within the display, at least a point each way, and
// the origin moved only as far as keeps the window on it.
kelp_motion::Lanes4 held_on(const desktop::displays::VirtualDisplay& d, kelp_motion::Lanes4 frame, float width,
                            float height);

class RunResize {
 public:
  explicit RunResize(const desktop::displays::DisplayLayout& layout) : layout_(layout) {}
  // Takes what the last frame asked for and starts the motion toward it at
  // `t`. A change without a spring is made at once: true then, and the run
  // lays the frame out again at the new size before drawing it.
  bool take(runtime::Runtime& rt, double t);
  // Puts the window where the motion has it at `t`, before the frame is run.
  void step(runtime::Runtime& rt, double t);

 private:
  const desktop::displays::DisplayLayout& layout_;
  runtime::WindowResizeMotion motion_;
};

}  // namespace kelp::tooling::headless
