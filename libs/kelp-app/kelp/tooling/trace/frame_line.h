#pragma once
// One motion-lint trace line per drawn frame: where each traced element is,
// how opaque it is, why the frame animated, and only what changed since the
// previous line, so that a reader rebuilds frame N by replaying lines 1 to N.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "kelp/tooling/trace/trace_writer.h"

namespace kelp::runtime {
class Runtime;
}  // namespace kelp::runtime

namespace kelp::tooling::trace {

struct FrameTimes {
  std::optional<double> target_ms;  // when the frame was meant to be shown; none in headless runs
  std::optional<std::uint64_t> present_id;  // the present request of the frame, for a present log
  bool continuous = true;                   // the frame directly follows the previous one
};

// The window's frames are traced by this writer from now on: its interaction
// log lines and the motions its scene starts, settles and completes reach the
// writer's lines (the only lines of its file).
void trace_window(TraceWriter& w, runtime::Runtime& rt);

// Builds and writes the frame's line; a write failure is the file's path and error.
std::expected<void, std::string> write_frame(TraceWriter& w, runtime::Runtime& rt, const FrameTimes& times,
                                             double t_ms, double cpu_ms);

}  // namespace kelp::tooling::trace
