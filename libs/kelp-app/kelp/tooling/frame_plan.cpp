#include "kelp/tooling/frame_plan.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelp::tooling::headless {
namespace {

constexpr double kFps = 60;  // the run's rate until its option exists

std::uint64_t captured_frames(const ToolingArgs& options, double fps, std::uint64_t start, double script_end) {
  if (options.frames) return *options.frames;
  if (options.duration.kind == DurationKind::seconds)
    return std::max<std::uint64_t>(frame_index(options.duration.seconds, fps), 1);
  const bool automatic = options.duration.kind == DurationKind::automatic || options.video || options.out;
  if (!automatic) return 0;
  const std::uint64_t end = frame_index(script_end, fps);
  return end < start ? 1 : end - start + 1;
}

}  // namespace

std::uint64_t frame_index(double seconds, double fps) {
  const double frames = std::round(seconds * fps);
  if (!(frames > 0)) return 0;
  if (frames >= static_cast<double>(std::numeric_limits<std::uint64_t>::max()))
    return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(frames);
}

FramePlan frame_plan(const ToolingArgs& options, double script_end) {
  FramePlan plan{.fps = kFps, .dt = 1.0 / kFps};
  plan.start_frame = 0;
  plan.frames = captured_frames(options, plan.fps, plan.start_frame, script_end);
  // A run that captures a range snaps its last frame; one that captures none
  // snaps the first.
  const double at = plan.frames > 0 ? static_cast<double>(plan.start_frame + plan.frames - 1) * plan.dt : 0.0;
  plan.at_frame = frame_index(at, plan.fps);
  const std::uint64_t range_end = plan.start_frame + std::max<std::uint64_t>(plan.frames, 1) - 1;
  plan.last_frame = std::max(plan.at_frame, range_end);
  return plan;
}

}  // namespace kelp::tooling::headless
