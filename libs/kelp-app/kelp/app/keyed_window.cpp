/*
 * Runs, opens or hands over a window held as a spec under a key. The run and open calls consume
 * parts of that spec, so take_windows() and tooling_args() belong before them.
 */
#include "kelp/app/keyed_window.h"

#include <utility>

#include "kelp/app/logical_size.h"
#include "kelp/tooling/args_parse.h"
#include "kelp/tooling/headless.h"

namespace kelp::app {

std::unique_ptr<App> KeyedWindow::main_window(AppSpec spec) {
  return std::make_unique<KeyedWindow>(WindowSpec::keyed("main", std::move(spec)), false);
}

// The exchange leaves a definitely empty list behind, which a plain move need not do.
std::vector<std::unique_ptr<App>> KeyedWindow::take_windows() { return std::exchange(spec_.app.windows, {}); }

tooling::ToolingArgs KeyedWindow::tooling_args(tooling::ToolingArgs options) {
  if (!spec_.app.args) return options;
  // Clearing args makes them apply once; a later call returns the caller's options instead.
  const std::vector<std::string> own = *std::exchange(spec_.app.args, std::nullopt);
  return tooling::args::from_env(own);
}

void KeyedWindow::run_headless(tooling::ToolingArgs options, float scale) {
  // The window's own geometry is what runs alone.
  spec_.app.geometry = spec_.geometry;
  // Follows the geometry copy, which would otherwise overwrite the converted size.
  apply_physical_size(spec_.app.geometry, scale);
  // The run's scale is its displays' (the primary's, else the first's).
  options.scale = scale;
  tooling::headless::run(spec_.app, options, spec_.geometry.straight_alpha);
}

desktop::AppWindow KeyedWindow::open_virtual(float scale) {
  spec_.app.geometry = spec_.geometry;
  apply_physical_size(spec_.app.geometry, scale);
  return {.key = spec_.key, .spec = std::move(spec_.app)};
}


}  // namespace kelp::app
