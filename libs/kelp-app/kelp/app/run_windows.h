#pragma once
// The tooling run of an application with several windows: the window list
// checked and listed, one window chosen by --window, and that window run.

#include <expected>
#include <memory>
#include <vector>

#include "kelp/app/app.h"
#include "kelp/app/display.h"
#include "kelp/tooling/tooling_args.h"

namespace kelp::app {

// Each window followed by the windows it declares, depth first.
std::vector<std::unique_ptr<App>> flatten_windows(std::vector<std::unique_ptr<App>> windows);

// Ends the process when a key is empty or repeats an earlier one.
void check_window_keys(const std::vector<std::unique_ptr<App>>& windows);

}  // namespace kelp::app

namespace kelp::tooling::headless {

// Lists, checks and runs the windows: the chosen one in the windowed event
// loop when its options ask for no tooling run, else offscreen. The error is
// the event loop's.
std::expected<void, base::Error> open_windows(std::vector<std::unique_ptr<app::App>> windows,
                                              const std::vector<app::Display>& displays, ToolingArgs options,
                                              bool desktop_flag);

}  // namespace kelp::tooling::headless
