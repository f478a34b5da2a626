#include "kelp/app/windowed_loop.h"

#include <utility>

#include "kelp/app/app_declaration.h"
#include "kelp/app/run_windows.h"
#include "kelp/open_url/incoming.h"
#include "kelp/platform/event_loop.h"
#include "kelp/render/warm.h"
#include "kelp/windows/clipboard_worker.h"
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

// Kelp's background services go down in this order once the loop is over.
void shut_down_services() {
  render::warm::discard();
  windows::clipboard::stop_worker();
}

}  // namespace

std::expected<void, base::Error> run_windowed_loop(std::unique_ptr<WindowSource> source, tooling::ToolingArgs options,
                                                   windows::AppHandle app) {
  auto loop = platform::create_event_loop();
  if (!loop) {
    render::warm::discard();
    return std::unexpected(base::Error("event loop: " + loop.error().message()));
  }
  std::optional<std::string> preferred = options.window;
  windows::LoopAppHandle link(**loop, std::move(app));
  windows::PlainRegistryServices services;
  std::expected<void, base::Error> ran;
  {
    windows::Windows registry(open_source(std::move(source), std::move(options)),
                              std::make_unique<windows::PlainAppData>(), link, services);
    if (preferred) registry.set_preferred_key(std::move(preferred));
    open_url::incoming::prepare();
    windows::Runner runner(registry, **loop, link.take_receiver());
    windows::RunServices services_of_run = windows::begin_run(link.app(), **loop);
    ran = (*loop)->run(runner);
    windows::end_run(services_of_run);
  }
  loop->reset();
  shut_down_services();
  if (!ran) return std::unexpected(base::Error("run: " + ran.error().message()));
  return {};
}

}  // namespace kelp::app
