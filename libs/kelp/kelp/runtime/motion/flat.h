#pragma once
// What the motion glue reads of the runtime's flat node list. The runtime fills
// these views from its own flat nodes; parents come before their children.

#include <cstddef>
#include <optional>
#include <string>

#include "kelp_motion/value.h"

namespace kelp::runtime::motion {

struct FlatView {
  std::optional<std::size_t> parent;
  kelp_motion::NodeId id = 0;
  float clock_rate = 1.0f;
  bool group_rest = false;
  bool hidden = false;
  float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
};

}  // namespace kelp::runtime::motion
