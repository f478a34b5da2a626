// The overlay's motion toward a size its runtime asked for (a handler's
// request, the fit to its content): started after the frame that asked and
// sampled before each drawing turn at the monotonic clock. Each step goes
// through the overlay's declared size, so the display still holds it and
// its anchor keeps its place; the position lanes stay at zero.
#include <algorithm>
#include <chrono>

#include "kelp/runtime/runtime.h"
#include "kelp/runtime/timing/clock.h"
#include "kelp/windows/overlay/host.h"

namespace kelp::windows::overlay {
using runtime::timing::monotonic_now;

namespace {

double seconds_of(Instant t) { return std::chrono::duration<double>(t.time_since_epoch()).count(); }

}  // namespace

void OverlayHost::take_resize(EventLoop& loop) {
  const std::optional<commit::apply::ResizeRequest> asked = runtime::take_window_resize(*runtime_);
  if (!asked) return;
  // From the overlay's size, or from where a running motion is.
  resize_motion_.start(*asked, {0, 0, size_.width, size_.height}, {0, 0, asked->width, asked->height},
                       seconds_of(monotonic_now()));
  // A change without a spring is made at once.
  step_resize(loop);
}

void OverlayHost::step_resize(EventLoop& loop) {
  const std::optional<kelp_motion::Lanes4> frame = resize_motion_.frame_at(seconds_of(monotonic_now()));
  if (!frame) return;
  spec_.declared.width = std::max((*frame)[2], 1.0f);
  spec_.declared.height = std::max((*frame)[3], 1.0f);
  const Size before = size_;
  fit_to_display(loop);
  if (size_ != before) resize(loop);
  // A step that leaves the surface's pixels as they were still wants the
  // next one, as animations do; a hidden overlay waits for its next show.
  if (!shown_) return;
  frame_needed_ = true;
  idle_ = false;
}

}  // namespace kelp::windows::overlay
