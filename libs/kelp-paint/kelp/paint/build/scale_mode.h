#pragma once
// How a node's scale moves: still, moving with an ancestor or changing its own
// scale. A scale that changed less than 0.1 s ago counts as changing, so content
// drawn at a settling scale is redrawn once it rests; the runtime remembers the last
// scale of every node that was ever scaled.

#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "kelp/commit/flat_list.h"
#include "kelp/paint/scale_motion.h"

namespace kelp::paint::build {

struct ScaleMemoryEntry {
  double change_time = -INFINITY;  // never
  float last_scale = 1;
  bool changed = false;
};

using ScaleMemory = std::unordered_map<commit::NodeId, ScaleMemoryEntry>;

// How long after a change a scale still counts as settling, in seconds.
inline constexpr double scale_settle_time = 0.1;

struct ScaleModeInputs {
  commit::NodeId node = 0;
  float tracked_scale = 1;  // the node's own scale
  double frame_time = 0;
  bool settle_off = false;
  bool animating = false;  // a scale track of the node runs
  ScaleMotion inherited = ScaleMotion::still;
};

struct ScaleMode {
  ScaleMotion mode = ScaleMotion::still;
  bool recent = false;  // the scale changed within the settle time
};

// Updates the node's memory entry and derives its scale mode; `settling` is raised while
// a recent change settles.
ScaleMode scale_mode_of(ScaleMemory& memory, const ScaleModeInputs& in, bool& settling);

}  // namespace kelp::paint::build
