/*
 * Turns a frame's size change into window motion for the host. A request can wait in the runtime
 * or in the commit driver's fit state; one take empties both and returns at most one.
 */
#include "kelp/runtime/window_resize/window_resize.h"

#include <utility>

#include "kelp/runtime/commit_driver/driver.h"
#include "kelp/runtime/runtime.h"

namespace kelp::runtime {

void fit_height_to_content(Runtime& rt) {
  // With another commit service, or none, the cast gives null and nothing is switched on.
  if (auto* driver = dynamic_cast<commit_driver::Driver*>(rt.services.commit.get())) {
    driver->state.fit.fit_to_content = true;
    rt.needs_commit = true;
  }
}

// The runtime's slot is emptied even when the fit's request wins, so the losing one cannot turn up
// in a later call.
std::optional<commit::apply::ResizeRequest> take_window_resize(Runtime& rt) {
  std::optional<commit::apply::ResizeRequest> taken = std::exchange(rt.window_resize, std::nullopt);
  auto* driver = dynamic_cast<commit_driver::Driver*>(rt.services.commit.get());
  if (driver == nullptr || !driver->state.fit.request) return taken;
  return std::exchange(driver->state.fit.request, std::nullopt);
}

void WindowResizeMotion::start(const commit::apply::ResizeRequest& request, const kelp_motion::Lanes4& current,
                               const kelp_motion::Lanes4& target, double now) {
  std::optional<kelp_motion::SpringSpec> spring;
  if (request.spring) spring = kelp_motion::SpringSpec::checked(request.spring->duration, request.spring->bounce);
  // Passing the old track in lets a running motion hand over its place and velocity.
  track_ = kelp_motion::SpringTrack4::start(track_, spring, current, target, now);
}

std::optional<kelp_motion::Lanes4> WindowResizeMotion::frame_at(double now) {
  if (!track_) return std::nullopt;
  const kelp_motion::Lanes4 values = track_->sample(now).values;
  // Sampled first, dropped after: with an end time of 2.0, a call at 2.0 still returns values and
  // the next returns none.
  if (!(now < track_->end_time)) track_.reset();
  return values;
}

}  // namespace kelp::runtime
