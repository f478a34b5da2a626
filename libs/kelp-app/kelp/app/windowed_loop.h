#pragma once
// The windowed event loop of an application: the platform's loop, the window
// registry that drives every host on it, and the shutdown of kelp's
// background services once it ends.

#include <expected>
#include <memory>

#include "base/error.h"
#include "kelp/app/window_source.h"
#include "kelp/tooling/tooling_args.h"
#include "kelp/windows/app/app_handle.h"

namespace kelp::app {

// Opens the source's windows when the platform first lets the application
// run and drives them until no window holds the application open or `app`
// asks to quit. UI thread: the thread that calls it. Fails with "event loop: "
// and the reason when no platform loop can be made, "run: " and the reason
// when the display connection fails while running.
std::expected<void, base::Error> run_windowed_loop(std::unique_ptr<WindowSource> source, tooling::ToolingArgs options,
                                                   windows::AppHandle app);

}  // namespace kelp::app
