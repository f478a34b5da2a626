#include "kelp/runtime/timing/frame_timing.h"

#include <string>
#include <utility>

#include "kelp/window/runtime_keys.h"
#include "kelp/runtime/runtime.h"

namespace kelp::runtime {

void RuntimeTiming::log_interaction(window_state::WindowState& window, std::string_view line) {
  window::log_interaction(window, std::string(line));
}

void RuntimeTiming::frame_log(Runtime& rt, TraceRecords& records) {
  for (std::string& line : records.lines) window::log_interaction(rt, std::move(line));
  records.lines.clear();
}

}  // namespace kelp::runtime
