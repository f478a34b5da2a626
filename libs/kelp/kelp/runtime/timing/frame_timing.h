#pragma once
// The runtime's frame timing service as far as it is built: the interaction
// log lines of routed input and of each frame's transaction. Interaction
// telemetry (the host clock's frame records and spans) joins it later.

#include <string_view>

#include "kelp/runtime/services_minimal.h"

namespace kelp::runtime {

class RuntimeTiming : public MinimalTiming {
 public:
  void log_interaction(window_state::WindowState& window, std::string_view line) override;
  // The transaction's log lines go to the interaction log while a tooling
  // trace takes it, and to the motion trace when one records; its trace samples
  // go to the motion trace's channels. Otherwise they are dropped.
  void frame_log(Runtime& rt, TraceRecords& records) override;
};

}  // namespace kelp::runtime
