#pragma once
// A window that an application declares, held type-erased, and the tooling
// entry that runs an application's windows as its options ask.

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "kelp/app/app_spec.h"
#include "kelp/runtime/runtime.h"
#include "kelp/tooling/desktop/run.h"
#include "kelp/tooling/tooling_args.h"
#include "kelp/windows/declarations.h"

namespace kelp::app {

class App {
 public:
  virtual ~App() = default;

  virtual std::string_view key() const = 0;
  // The windows this one declares, moved out: a second call returns none.
  virtual std::vector<std::unique_ptr<App>> take_windows() = 0;
  // The options that apply to this window: its own argument list, parsed,
  // when its spec carries one (used once), else `options`.
  virtual tooling::ToolingArgs tooling_args(tooling::ToolingArgs options) = 0;
  // The following three spend the window: drop it afterwards.
  // Runs the window offscreen at `scale`.
  virtual void run_headless(tooling::ToolingArgs options, float scale) = 0;
  // The window as the virtual desktop of a --desktop run takes it: its key
  // and its declaration with the window's own geometry at `scale`.
  virtual desktop::AppWindow open_virtual(float scale) = 0;
  // The window's host on the display, built with what the event loop hands
  // every new window; none when its options make the open a headless run.
  virtual std::unique_ptr<windows::AnyHost> open_window(tooling::ToolingArgs options, windows::HostInputs inputs) = 0;

  // The tooling entry: the static HTML page, the run of several windows,
  // the window listing or a headless run of the main window. Only the
  // windowed loop a window runs in returns an error; options that name nothing
  // end the process.
  static std::expected<void, base::Error> run(AppSpec spec, tooling::ToolingArgs options);
  // The plain run: the application's one window, keyed "main", in the
  // windowed event loop until the application quits or no window holds it
  // open. The error says why the loop could not run.
  static std::expected<void, base::Error> run_windowed(AppSpec spec, tooling::ToolingArgs options);

  // The application's state, moved to the named scene when one is given; a
  // scene the spec does not have ends the process.
  static std::unique_ptr<runtime::AppState> build_state(const AppSpec& spec, const std::optional<std::string>& scene);
  // The window's runtime over `state`, laid out at the given size.
  static std::unique_ptr<runtime::Runtime> create_runtime(const AppSpec& spec, std::unique_ptr<runtime::AppState> state,
                                                          bool dark, float width, float height, float scale);
};

}  // namespace kelp::app

namespace kelp::tooling::html {

// --html: the main window laid out at each width and written as one page. A
// template that cannot be read or a page that cannot be written ends the run.
void write_page(const app::AppSpec& spec, const ToolingArgs& options);

}  // namespace kelp::tooling::html
