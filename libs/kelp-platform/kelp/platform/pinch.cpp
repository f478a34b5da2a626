/*
 * Turns spreads measured from the start of a pinch into changes between reports, so reports have
 * to arrive in order.
 */
#include "kelp/platform/pinch.h"

namespace kelp::platform {

std::vector<WindowEvent> PinchTrack::take(const PinchReport& report) {
  if (report.phase == TouchPhase::Started) last_scale_ = 1.0;
  // Scales 1.0, 1.2, 1.5 give deltas 0, 0.2, 0.3; a missing scale gives 0.
  const double scale = report.scale.value_or(last_scale_);
  const double delta = scale - last_scale_;
  last_scale_ = scale;
  std::vector<WindowEvent> out{Pinch{.delta = delta, .phase = report.phase}};
  if (report.phase != TouchPhase::Moved || report.turn != 0) {
    out.emplace_back(Rotation{.delta = report.turn, .phase = report.phase});
  }
  if (report.phase == TouchPhase::Ended || report.phase == TouchPhase::Cancelled) last_scale_ = 1.0;
  return out;
}

}  // namespace kelp::platform
