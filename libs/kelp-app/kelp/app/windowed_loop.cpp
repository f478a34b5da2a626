#include "kelp/app/windowed_loop.h"

#include <utility>

#include "kelp/app/app_declaration.h"
#include "kelp/app/run_windows.h"
#include "kelp/windows/run.h"

namespace kelp::app {
namespace {

// The start: the source's windows, each followed by the windows it declares,
// handed to the registry with their own copies of the options.
windows::StartFn open_source(std::unique_ptr<WindowSource> source, tooling::ToolingArgs options) {
  return [source = std::move(source), options = std::move(options)](windows::StartContext& context) mutable {
    std::vector<std::unique_ptr<App>> declared = flatten_windows(source->windows({Display{}}));
    source.reset();
    for (std::unique_ptr<App>& window : declared)
      context.windows.push_back(std::make_unique<AppDeclaration>(std::move(window), options));
  };
}

}  // namespace

std::expected<void, base::Error> run_windowed_loop(std::unique_ptr<WindowSource> source, tooling::ToolingArgs options,
                                                   windows::AppHandle app) {
  std::optional<std::string> preferred = options.window;
  return windows::run(open_source(std::move(source), std::move(options)), std::move(preferred), std::move(app));
}

}  // namespace kelp::app
