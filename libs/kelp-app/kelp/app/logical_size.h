#pragma once
// A window size given in physical pixels, turned into points.

#include "kelp/app/app_spec.h"

namespace kelp::app {

// When `geometry` gives its size in pixels, its logical size becomes that
// size divided by `scale`.
void apply_physical_size(WindowGeometry& geometry, float scale);

}  // namespace kelp::app
