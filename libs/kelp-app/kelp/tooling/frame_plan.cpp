/*
 * Turns a run's options and its script's times into frame indices. frame_plan settles the rate
 * first, since seconds become indices through it, then the start, the captured count and the
 * snapshot, each of which may depend on the one before. The last frame to step is derived from
 * them all and checked against the bound, so a refused run fails here with a message.
 */
#include "kelp/tooling/frame_plan.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelp::tooling::headless {
namespace {

std::expected<double, std::string> seconds_of(const TimeRef& ref, const ScriptTimes& script) {
  if (ref.mark) return script::mark_time(script.marks, *ref.mark);
  return ref.seconds;
}

std::uint64_t captured_frames(const ToolingArgs& options, double fps, std::uint64_t start, const ScriptTimes& script) {
  if (options.frames) return *options.frames;
  if (options.duration.kind == DurationKind::seconds)
    return std::max<std::uint64_t>(frame_index(options.duration.seconds, fps), 1);
  // An explicit count or a length in seconds has already returned, so video or frame output only
  // makes the length automatic when neither was given.
  const bool automatic = options.duration.kind == DurationKind::automatic || options.video || options.out;
  if (!automatic) return 0;
  const std::uint64_t end = frame_index(script.end_mark.value_or(script.end), fps);
  // Both ends are captured: start 0 and end 180 give 181 frames. Testing end < start first keeps
  // the unsigned subtraction from wrapping.
  return end < start ? 1 : end - start + 1;
}

// The snapshot's time: asked for, else the last captured frame's, else the
// script's end, else the start of the run.
std::expected<double, std::string> at_seconds(const ToolingArgs& options, const FramePlan& plan,
                                              const ScriptTimes& script) {
  if (options.at) return seconds_of(*options.at, script);
  // The index goes through seconds and is rounded back at the same rate: 120 frames from 0 give
  // 119 / 60 s, which is frame 119 again.
  if (plan.frames > 0) return static_cast<double>(plan.start_frame + plan.frames - 1) * plan.dt;
  if (script.has_events) return script.end;
  return 0.0;
}

// Saturated, so that a range reaching the last index stays there.
std::uint64_t add(std::uint64_t a, std::uint64_t b) {
  std::uint64_t sum = 0;
  return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<std::uint64_t>::max() : sum;
}

}  // namespace

std::uint64_t frame_index(double seconds, double fps) {
  const double frames = std::round(seconds * fps);
  if (!(frames > 0)) return 0;
  // The largest index rounds up to 2^64 as a double, so >= stops each value whose cast would be
  // undefined.
  if (frames >= static_cast<double>(std::numeric_limits<std::uint64_t>::max()))
    return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(frames);
}

std::expected<FramePlan, std::string> frame_plan(const ToolingArgs& options, const ScriptTimes& script) {
  FramePlan plan;
  // std::max(NaN, 1.0) would return NaN, hence the separate test.
  plan.fps = std::isnan(options.fps) ? 1.0 : std::max(options.fps, 1.0);
  plan.dt = 1.0 / plan.fps;
  const auto start = seconds_of(options.start, script);
  if (!start) return std::unexpected(start.error());
  plan.start_frame = frame_index(*start, plan.fps);
  plan.frames = captured_frames(options, plan.fps, plan.start_frame, script);
  const auto at = at_seconds(options, plan, script);
  if (!at) return std::unexpected(at.error());
  plan.at_frame = frame_index(*at, plan.fps);
  // Counting at least one frame keeps the subtraction from landing before the start when nothing
  // is captured.
  const std::uint64_t range_end = add(plan.start_frame, std::max<std::uint64_t>(plan.frames, 1)) - 1;
  plan.last_frame = std::max(plan.at_frame, range_end);
  // Indices begin at 0, so a last frame equal to the bound is already one frame too many.
  if (plan.last_frame >= kMaxRunFrames)
    return std::unexpected("the run would step more than " + std::to_string(kMaxRunFrames) +
                           " frames: " + std::to_string(add(plan.last_frame, 1)));
  return plan;
}

}  // namespace kelp::tooling::headless
