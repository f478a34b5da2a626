/*
 * Runs a fixed kelp view in a window on a thread that the PlaceholderWindow object owns. The
 * constructor starts that thread, which stays in the windowed run until it ends; the destructor
 * requests the quit and joins. Both work through copies of one application handle, which is how
 * the request reaches the run. A process-wide flag, off at first, is kept apart: the class does
 * not check it.
 */
#include "main/app/placeholder_window.h"

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "base/thread_name.h"
#include "kelp/el/el.h"
#include "kelp/runtime/runtime.h"
#include "kelp/app/app.h"

namespace talvo::main {

kelp::el::El placeholder_view(kelp::el::StateRef) {
  using kelp::el::El;
  El title = El::text("Talvo").key("title").color({0.08f, 0.1f, 0.16f, 1});
  El line = El::text("Hold the shortcut and speak; the text lands where you type.")
                .key("hint")
                .color({0.3f, 0.33f, 0.4f, 1});
  El badge = El::text("Ready")
                 .key("state")
                 .color({0.05f, 0.35f, 0.15f, 1})
                 .padding_x(10)
                 .padding_y(3)
                 .background({0.85f, 0.95f, 0.88f, 1})
                 .radius(8);
  return El::column()
      .key("app")
      .padding(24)
      .gap(12)
      .background({0.97f, 0.97f, 0.98f, 1})
      .align_items(kelp::el::item_align::start)
      .child(std::move(title))
      .child(std::move(line))
      .child(std::move(badge));
}

namespace {

struct NoState {};

kelp::app::AppSpec placeholder_spec(kelp::windows::AppHandle app) {
  kelp::app::AppSpec spec{.title = "Talvo",
                          .view = placeholder_view,
                          .initial_state = [] { return kelp::runtime::app_state(NoState{}); },
                          .geometry = {.width = kPlaceholderSize[0], .height = kPlaceholderSize[1]}};
  spec.handle = std::move(app);
  spec.on_runtime = [](kelp::runtime::Runtime& rt) { rt.start_instant = std::chrono::steady_clock::now(); };
  return spec;
}

std::atomic<bool> g_enabled{false};

}  // namespace

void enable_placeholder_window() { g_enabled = true; }
bool placeholder_window_enabled() { return g_enabled; }

// `display_lost` must hold a callable and must not destroy this object, since the destructor would
// then join the thread it is running on.
PlaceholderWindow::PlaceholderWindow(std::function<void()> display_lost) {
  thread_ = std::thread([app = app_, display_lost = std::move(display_lost)] {
    base::name_this_thread("kelp-ui");
    const auto ran = kelp::app::App::run_windowed(placeholder_spec(app), {});
    if (ran) return;
    // The loop's own failure while it ran is the display going away.
    const std::string& why = ran.error().message();
    // The prefix decides: "run: x" leads to the callback, while "open: x" is only printed.
    if (why.starts_with("run: ")) {
      std::fprintf(stderr, "kelp: the display went away\n");
      display_lost();
    } else {
      std::fprintf(stderr, "kelp: no window: %s\n", why.c_str());
    }
  });
}

PlaceholderWindow::~PlaceholderWindow() {
  app_.request_quit();
  // Needed even when the run has already ended: destroying a std::thread that is still joinable
  // terminates the program.
  thread_.join();
}

}  // namespace talvo::main
