#include "kelp/paint/build/scale_mode.h"

#include <algorithm>

namespace kelp::paint::build {

ScaleMode scale_mode_of(ScaleMemory& memory, const ScaleModeInputs& in, bool& settling) {
  bool recent = false;
  // An unscaled node that never was scaled leaves no entry, and costs no probe while no
  // node of the window was ever scaled.
  if (in.tracked_scale != 1.0f || (!memory.empty() && memory.contains(in.node))) {
    ScaleMemoryEntry& e = memory.try_emplace(in.node, ScaleMemoryEntry{.last_scale = in.tracked_scale}).first->second;
    if (in.settle_off) {
      e.last_scale = in.tracked_scale;
      e.change_time = -INFINITY;
    } else if (std::fabs(e.last_scale - in.tracked_scale) > 0.00001f) {
      e.last_scale = in.tracked_scale;
      e.change_time = in.frame_time;
      e.changed = true;
    }
    recent = in.frame_time - e.change_time < scale_settle_time;
    settling = settling || recent;
  }
  const ScaleMotion mode = in.animating || recent ? ScaleMotion::changing : in.inherited;
  return {.mode = mode, .recent = recent};
}

}  // namespace kelp::paint::build
