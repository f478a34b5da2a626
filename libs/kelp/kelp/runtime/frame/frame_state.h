#pragma once
// What one sub-frame carries from phase to phase.

#include <cstdint>
#include <string>
#include <vector>

#include "kelp/runtime/tx.h"

namespace kelp::runtime {

struct FrameState {
  Tx tx;                    // the frame's transaction
  bool changed = false;     // a change is pending that the next commit must pick up
  std::uint16_t pending = 0;  // "poll" and "input" reasons waiting for that commit
  bool layout_changed = false;
  bool hover_call_seen = false;
  bool telemetry = false;
  std::vector<std::string> urls;  // opened at the end of the frame
};

}  // namespace kelp::runtime
