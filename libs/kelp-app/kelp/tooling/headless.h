#pragma once
// The offscreen run of one window, and the runs of several windows that
// need real or virtual displays. None of them is part of this build yet:
// each ends the process with a line saying so, exit status 2.

#include "kelp/app/app_spec.h"
#include "kelp/tooling/tooling_args.h"

namespace kelp::tooling::headless {

[[noreturn]] void run(const app::AppSpec& spec, const ToolingArgs& options, bool straight_alpha);
[[noreturn]] void desktop_run();

}  // namespace kelp::tooling::headless
