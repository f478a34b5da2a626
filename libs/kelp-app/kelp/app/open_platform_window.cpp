// A declared window opened as a platform window: the options it runs with,
// its state and runtime, and the host the event loop drives from then on.
#include <optional>
#include <utility>

#include "kelp/app/keyed_window.h"
#include "kelp/app/logical_size.h"
#include "kelp/app/menu_bar.h"
#include "kelp/open_url/incoming.h"
#include "kelp/runtime/windowed_run_flag.h"
#include "kelp/tooling/headless.h"
#include "kelp/tooling/playground_env.h"
#include "kelp/tooling/trace/window_trace.h"
#include "kelp/windows/window/host.h"

namespace kelp::app {
namespace {

// --scene and --size are meant for the window that --window names.
void drop_options_of_another_window(tooling::ToolingArgs& options, std::string_view key) {
  if (options.window && *options.window == key) return;
  options.scene.reset();
  options.size.reset();
}

// An asked theme wins; without one the window follows the desktop's.
std::optional<bool> asked_appearance(const tooling::ToolingArgs& options) {
  if (!options.theme) return std::nullopt;
  return *options.theme != "light";
}

// Links handed to the application reach its handler through its inbox, so
// the handler runs on the UI thread.
void listen_for_links(const AppSpec& app, const windows::AppHandle& handle) {
  if (!app.url_handler) return;
  auto listener = std::make_shared<const std::function<void(const std::string&)>>(
      [handle, handler = app.url_handler](const std::string& url) {
        handle.send([handler, url](const el::HandlerStates& states, runtime::Tx& tx) {
          handler(states, url, tx);
          return true;
        });
      });
  static_cast<void>(open_url::incoming::listen(std::move(listener)));
}

windows::Points logical_size(const tooling::ToolingArgs& options, const WindowGeometry& geometry) {
  if (options.size) return {options.size->width, options.size->height};
  return {geometry.width, geometry.height};
}

// --native --trace traces the real frames of the window --window names, else
// of the main window.
std::shared_ptr<windows::FrameTrace> frame_trace(const AppSpec& app, const tooling::ToolingArgs& options, bool chosen) {
  if (!options.native || !options.trace || !chosen) return nullptr;
  return std::make_shared<tooling::trace::WindowTrace>(tooling::trace::WindowTraceOptions{
      .path = *options.trace, .trace_all = options.trace_all, .frames = options.frames, .app_summary = app.summary});
}

// The platform window's description: the spec's title and geometry, the
// window's own options, and a runtime built over the spec's state.
windows::WindowSpec platform_spec(AppSpec& app, std::string_view key, const WindowGeometry& geometry,
                                  const tooling::ToolingArgs& options, bool chosen) {
  windows::WindowSpec spec;
  spec.key = std::string(key);
  spec.title = app.title;
  spec.size = logical_size(options, geometry);
  spec.dark = asked_appearance(options);
  spec.trace = frame_trace(app, options, chosen);
  spec.menu = menu_bar(app);
  spec.text_render_mode = app.text_render_mode;
  spec.on_activate = app.reopen;
  if (app.platform_window) app.platform_window(spec);
  // The state is built as the window opens (an unknown scene ends the run
  // before any window shows); a runtime made again later starts afresh.
  auto state = std::make_shared<std::unique_ptr<runtime::AppState>>(App::build_state(app, options.scene));
  auto shared_app = std::make_shared<AppSpec>(std::move(app));
  spec.make_runtime = [shared_app, state, scene = options.scene, playground = options.playground,
                       variant = options.variant,
                       bars = options.scroll_bar_mode()](windows::Points size, float scale, bool dark) {
    std::unique_ptr<runtime::AppState> own = std::exchange(*state, nullptr);
    if (!own) own = App::build_state(*shared_app, scene);
    std::unique_ptr<runtime::Runtime> runtime =
        App::create_runtime(*shared_app, std::move(own), dark, size.width, size.height, scale);
    if (shared_app->on_runtime) shared_app->on_runtime(*runtime);
    tooling::playground_env(*runtime, *shared_app, playground, variant, true);
    // The window's scroll bars show as the run asked.
    runtime->scroll_bar_mode = bars;
    return runtime;
  };
  return spec;
}

}  // namespace

std::unique_ptr<windows::AnyHost> KeyedWindow::open_window(tooling::ToolingArgs options, windows::HostInputs inputs) {
  if (secondary_) drop_options_of_another_window(options, spec_.key);
  options = tooling_args(std::move(options));
  if (options.is_tooling_run()) {
    const float scale = options.scale_or_default();
    run_headless(std::move(options), scale);
    return nullptr;
  }
  runtime::set_windowed_run_flag();
  // The overlays the application made follow the window into the loop.
  for (std::unique_ptr<windows::OverlayHostBase>& host : spec_.app.hosts) inputs.overlays.push_back(std::move(host));
  spec_.app.hosts.clear();
  listen_for_links(spec_.app, inputs.handle.app());
  const bool chosen = options.window ? *options.window == spec_.key : !secondary_;
  windows::WindowDeclaration declaration(platform_spec(spec_.app, spec_.key, spec_.geometry, options, chosen));
  return declaration.build(std::move(inputs));
}

}  // namespace kelp::app
