#pragma once
// A touchpad pinch as X11 and Wayland report it: each report carries the fingers'
// spread as a multiple of their spread when they came down, and the turn since the
// last report. The window hears each report as the change of spread since the one
// before and the turn, one pinch and one rotation event, in the pinch's phase.

#include <optional>
#include <vector>

#include "kelp/platform/events.h"

namespace kelp::platform {

struct PinchReport {
  TouchPhase phase = TouchPhase::Moved;
  // The spread since the fingers came down (1 at the start); none: as at the last
  // report (Wayland's end of a pinch carries none).
  std::optional<double> scale;
  double turn = 0;     // degrees since the last report, clockwise
};

class PinchTrack {
 public:
  // The window events of one report. A pinch that does not turn reports no
  // rotation changes; its start and end still bracket one.
  std::vector<WindowEvent> take(const PinchReport& report);

 private:
  double last_scale_ = 1.0;
};

}  // namespace kelp::platform
