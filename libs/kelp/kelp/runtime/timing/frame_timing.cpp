/*
 * Hands on the log lines and trace samples gathered for a frame, then empties both lists so that
 * the same records can be filled again without repeating old entries.
 */
#include "kelp/runtime/timing/frame_timing.h"

#include <string>
#include <utility>

#include "kelp/window/runtime_keys.h"
#include "kelp/runtime/runtime.h"
#include "kelp_motion/scene/scene.h"
#include "kelp_motion/trace.h"

namespace kelp::runtime {

void RuntimeTiming::log_interaction(window_state::WindowState& window, std::string_view line) {
  window::log_interaction(window, std::string(line));
}

void RuntimeTiming::frame_log(Runtime& rt, TraceRecords& records) {
  for (std::string& line : records.lines) window::log_interaction(rt, std::move(line));
  records.lines.clear();
  // The samples go to the motion trace's channels when one records; else nowhere.
  if (const auto trace = rt.motion ? rt.motion->trace() : nullptr) {
    for (const TraceSample& s : records.samples) trace->sample(s.channel, s.kind, s.value);
  }
  // Cleared whether or not a trace took the samples, so they do not pile up while none records.
  records.samples.clear();
}

}  // namespace kelp::runtime
