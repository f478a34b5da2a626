/*
 * Turns a tree of declared windows into one flat list, checks its keys, and then lists the windows
 * or runs them. A desktop run opens all of them together; otherwise one window is chosen and the
 * rest are released. The chosen window's own options decide between the event loop and an
 * offscreen run. Mistakes in keys or names end the process, while a loop failure is returned.
 */
#include "kelp/app/run_windows.h"

#include <cstdio>
#include <set>
#include <string>
#include <utility>

#include "base/quoted.h"
#include "kelp/tooling/exit_with_message.h"
#include "kelp/tooling/desktop/run.h"
#include "kelp/tooling/headless.h"
#include "kelp/app/windowed_loop.h"

namespace kelp::app {
namespace {

// The children are taken first because the window pointer is null once it has been moved into the
// list.
void append_flattened(std::unique_ptr<App> window, std::vector<std::unique_ptr<App>>& out) {
  std::vector<std::unique_ptr<App>> children = window->take_windows();
  out.push_back(std::move(window));
  for (std::unique_ptr<App>& child : children) append_flattened(std::move(child), out);
}

void list_window_keys(const std::vector<std::unique_ptr<App>>& windows) {
  for (const std::unique_ptr<App>& w : windows) std::printf("%.*s\n", static_cast<int>(w->key().size()), w->key().data());
  std::fflush(stdout);
}

// Returns an index into the flattened list, so a nested window can be named too. Without a name
// the first window is chosen. Both failures rely on exit_with_message not returning.
std::size_t selected_window(const std::vector<std::unique_ptr<App>>& windows, const tooling::ToolingArgs& options) {
  if (options.window) {
    for (std::size_t i = 0; i < windows.size(); ++i)
      if (windows[i]->key() == *options.window) return i;
    tooling::exit_with_message("no window " + base::quoted(*options.window) + "; use --list-windows");
  }
  if (windows.empty()) tooling::exit_with_message("the app created no windows");
  return 0;
}

// The primary display's scale, else the first display's.
float run_scale(const std::vector<Display>& displays) {
  // Displays scaled 1 and 2 with the second primary give 2; with neither primary, the first gives
  // 1. No displays at all gives 2.
  for (const Display& d : displays)
    if (d.primary) return d.scale;
  return displays.empty() ? 2.0f : displays.front().scale;
}

}  // namespace

std::vector<std::unique_ptr<App>> flatten_windows(std::vector<std::unique_ptr<App>> windows) {
  std::vector<std::unique_ptr<App>> out;
  for (std::unique_ptr<App>& w : windows) append_flattened(std::move(w), out);
  return out;
}

void check_window_keys(const std::vector<std::unique_ptr<App>>& windows) {
  std::set<std::string, std::less<>> seen;
  for (const std::unique_ptr<App>& w : windows) {
    // emplace reports false when the key is already in the set, so the later of two equal keys is
    // the one refused.
    if (w->key().empty() || !seen.emplace(w->key()).second)
      tooling::exit_with_message("empty or duplicate window key: " + base::quoted(w->key()));
  }
}

}  // namespace kelp::app

namespace kelp::tooling::headless {

std::expected<void, base::Error> open_windows(std::vector<std::unique_ptr<app::App>> windows,
                                              const std::vector<app::Display>& displays, ToolingArgs options,
                                              bool desktop_flag) {
  using app::App;
  // Flattening comes first so that keys are checked for uniqueness across nested windows as well.
  windows = app::flatten_windows(std::move(windows));
  app::check_window_keys(windows);
  if (options.list_windows) {
    app::list_window_keys(windows);
    return {};
  }
  const std::size_t chosen = app::selected_window(windows, options);
  const float scale = app::run_scale(displays);
  if (options.desktop) {
    std::vector<desktop::AppWindow> opened;
    for (std::unique_ptr<App>& w : windows) opened.push_back(w->open_virtual(options.scale_or_default()));
    desktop::run(std::move(opened), chosen, options, desktop_flag);
    return {};
  }
  std::unique_ptr<App> window = std::move(windows[chosen]);
  windows.clear();  // the others are released before the chosen one runs
  // The window may replace the run's options with its own, so the branch below must test the
  // result and not the options passed in.
  ToolingArgs own = window->tooling_args(std::move(options));
  if (!own.is_tooling_run()) {
    std::vector<std::unique_ptr<App>> chosen_only;
    chosen_only.push_back(std::move(window));
    windows::AppHandle handle;
    return app::run_windowed_loop(std::make_unique<app::ListWindowSource>(std::move(chosen_only)), std::move(own),
                                  handle);
  }
  window->run_headless(std::move(own), scale);
  return {};
}

}  // namespace kelp::tooling::headless
