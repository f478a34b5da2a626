// The window's own motion toward a size its runtime asked for (a handler's
// request, the fit to its content): started at the synchronisation after the
// frame that asked, and sampled at each redraw at the monotonic clock. Each step goes through the
// window's size request, so its limits and its display hold at every step;
// the position lanes stay at zero, since that request keeps the window on
// its display.
#include <array>
#include <chrono>

#include "kelp/runtime/runtime.h"
#include "kelp/windows/window/host.h"

namespace kelp::windows {
namespace {

double seconds_of(Instant t) { return std::chrono::duration<double>(t.time_since_epoch()).count(); }

}  // namespace

void WindowHost::take_resize(Instant now) {
  const std::optional<commit::apply::ResizeRequest> asked = runtime::take_window_resize(*runtime_);
  if (!asked) return;
  // From the size the window has as the platform last reported it, or from
  // where a running motion is.
  const std::array<float, 2> from = runtime_->viewport;
  resize_motion_.start(*asked, {0, 0, from[0], from[1]}, {0, 0, asked->width, asked->height}, seconds_of(now));
  request_redraw();
}

void WindowHost::step_resize(Instant now) {
  const std::optional<kelp_motion::Lanes4> frame = resize_motion_.frame_at(seconds_of(now));
  if (!frame) return;
  request_size(SizeRequest{.size = Points{(*frame)[2], (*frame)[3]}});
  // A step that leaves the window's pixels as they were draws a frame like
  // the last, which the pacing would take for rest: the motion asks for the
  // next redraw itself, as animations do.
  if (resize_motion_.moving()) request_redraw();
}

}  // namespace kelp::windows
