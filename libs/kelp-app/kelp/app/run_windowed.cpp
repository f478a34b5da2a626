/*
 * Hands a single application to the windowed event loop.
 */
#include <utility>

#include "kelp/app/app.h"
#include "kelp/app/windowed_loop.h"

namespace kelp::app {

std::expected<void, base::Error> App::run_windowed(AppSpec spec, tooling::ToolingArgs options) {
  // Copied out before the next line moves the spec away.
  windows::AppHandle handle = spec.handle;
  return run_windowed_loop(std::make_unique<SpecWindowSource>(std::move(spec)), std::move(options), std::move(handle));
}

}  // namespace kelp::app
