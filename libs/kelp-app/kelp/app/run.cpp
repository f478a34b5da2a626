#include "kelp/app/app.h"

#include <cstdio>
#include <utility>

#include "kelp/app/keyed_window.h"
#include "kelp/app/logical_size.h"
#include "kelp/app/run_windows.h"
#include "kelp/render/warm.h"
#include "kelp/tooling/exit_with_message.h"
#include "kelp/tooling/headless.h"
#include "kelp/tooling/window_displays.h"

namespace kelp::app {

std::expected<void, base::Error> App::run(AppSpec spec, tooling::ToolingArgs options) {
  // A closed overlay's parked GPU objects are of no use to a tooling run.
  render::warm::discard();
  if (options.html) {
    tooling::html::write_page(spec, options);
    return {};
  }
  if (!spec.windows.empty() || options.desktop) {
    std::vector<std::unique_ptr<App>> extra = std::exchange(spec.windows, {});
    const bool desktop_flag = spec.desktop_flag;
    std::vector<std::unique_ptr<App>> windows;
    windows.push_back(KeyedWindow::main_window(std::move(spec)));
    for (std::unique_ptr<App>& w : extra) windows.push_back(std::move(w));
    const std::vector<Display> displays = tooling::headless::window_displays(options);
    return tooling::headless::open_windows(std::move(windows), displays, std::move(options), desktop_flag);
  }
  if (options.list_windows) {
    std::fputs("main\n", stdout);
    std::fflush(stdout);
    return {};
  }
  if (options.window && *options.window != "main") tooling::exit_with_message("no such window; this app has only 'main'");
  // --native runs the application in its real window (tracing its frames
  // there) unless an option asks for output instead of windows.
  if (options.native && !options.is_tooling_run()) return run_windowed(std::move(spec), std::move(options));
  apply_physical_size(spec.geometry, options.scale_or_default());
  tooling::headless::run(spec, options, spec.geometry.straight_alpha);
  return {};
}

}  // namespace kelp::app
