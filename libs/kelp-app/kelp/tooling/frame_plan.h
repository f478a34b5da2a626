#pragma once
// Which frames a headless run steps and which it captures, fixed before the
// first frame from the run's options: virtual time, never the wall clock.

#include <cstdint>

#include <string>
#include <vector>
#include <expected>

#include "kelp/tooling/mark_time.h"
#include "kelp/tooling/tooling_args.h"

namespace kelp::tooling::headless {

struct FramePlan {
  double fps = 60;
  double dt = 1.0 / 60;
  std::uint64_t start_frame = 0;
  std::uint64_t frames = 0;  // captured frames; 0: none
  std::uint64_t at_frame = 0;  // the snapshot's frame
  std::uint64_t last_frame = 0;  // frames 0 to last_frame are stepped
};

// Seconds as a frame index: rounded half away from zero; negative and NaN
// give 0 and values past the range the largest index.
std::uint64_t frame_index(double seconds, double fps);

// What the plan reads of the run's script: its marks, the time of its first
// mark named "end", and one second after its last event (one second without
// a script or without events); whether it has events at all.
struct ScriptTimes {
  std::vector<script::Mark> marks;
  std::optional<double> end_mark;
  double end = 1.0;
  bool has_events = false;
};

// The plan, or the message of a mark that names no time of the script.
std::expected<FramePlan, std::string> frame_plan(const ToolingArgs& options, const ScriptTimes& script = {});

}  // namespace kelp::tooling::headless
