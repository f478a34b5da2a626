#pragma once
// The offscreen run of one window: its runtime stepped at virtual time on
// the GPU without a display, the frames the options ask for captured; and
// the runs of several windows that need virtual displays, which this build
// does not have yet.

#include "kelp/app/app_spec.h"
#include "json/value.h"
#include "kelp/tooling/desktop/displays.h"
#include "kelp/tooling/tooling_args.h"

namespace kelp::tooling::headless {

// Runs to the end; a failure of an option, a file or the GPU ends the
// process with its message (exit status 2).
void run(const app::AppSpec& spec, const ToolingArgs& options, bool straight_alpha);
// The virtual displays of a run: the script's, else one at the run's scale.
std::expected<desktop::displays::DisplayLayout, std::string> desktop_displays(const ToolingArgs& options,
                                                                             const json::Value* script);

}  // namespace kelp::tooling::headless
