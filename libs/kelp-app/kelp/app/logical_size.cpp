/*
 * Recomputes points from unchanged pixel fields, so 1600 pixels at scale 2 give 800 on every call.
 */
#include "kelp/app/logical_size.h"

namespace kelp::app {

void apply_physical_size(WindowGeometry& geometry, float scale) {
  if (!geometry.physical_size) return;
  geometry.width = static_cast<float>(geometry.physical_width) / scale;
  geometry.height = static_cast<float>(geometry.physical_height) / scale;
}

}  // namespace kelp::app
