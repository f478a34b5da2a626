#pragma once
// The displays a run of several windows hands its windows: those the input
// script declares, else one at the run's scale.

#include <vector>

#include "kelp/app/display.h"
#include "kelp/tooling/tooling_args.h"

namespace kelp::tooling::headless {

// A script that cannot be read, or displays it gets wrong, end the process.
std::vector<app::Display> window_displays(const ToolingArgs& options);

}  // namespace kelp::tooling::headless
