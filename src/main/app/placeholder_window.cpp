#include "main/app/placeholder_window.h"

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "base/thread_name.h"
#include "kelp/el/el.h"
#include "kelp/runtime/paint/window_services.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"
#include "kelp/windows/run.h"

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

kelp::windows::WindowSpec placeholder_spec() {
  kelp::windows::WindowSpec spec;
  spec.key = "main";
  spec.title = "Talvo";
  spec.size = {kPlaceholderSize[0], kPlaceholderSize[1]};
  spec.make_runtime = [](kelp::windows::Points size, float scale, bool dark) {
    auto rt = std::make_unique<kelp::runtime::Runtime>(
        kelp::runtime::WindowDescription{.title = "Talvo"}, placeholder_view,
        kelp::runtime::app_state(NoState{}), dark,
        std::make_unique<kelp::text::TextCx>(std::vector<std::vector<std::uint8_t>>{}, "Inter", "Inter"), size.width,
        size.height, scale, kelp::runtime::paint::window_services());
    rt->start_instant = std::chrono::steady_clock::now();
    return rt;
  };
  return spec;
}

}  // namespace

namespace {
std::atomic<bool> g_enabled{false};
}

void enable_placeholder_window() { g_enabled = true; }
bool placeholder_window_enabled() { return g_enabled; }

PlaceholderWindow::PlaceholderWindow(std::function<void()> display_lost)
    : stop_(std::make_shared<kelp::windows::RunStop>()) {
  thread_ = std::thread([stop = stop_, display_lost = std::move(display_lost)] {
    base::name_this_thread("kelp-ui");
    std::vector<kelp::windows::WindowSpec> windows;
    windows.push_back(placeholder_spec());
    const auto ran = kelp::windows::run_windows(std::move(windows), stop);
    if (!ran) {
      std::fprintf(stderr, "kelp: no window: %s\n", ran.error().message().c_str());
    } else if (*ran == kelp::windows::RunEnd::display_lost) {
      std::fprintf(stderr, "kelp: the display went away\n");
      display_lost();
    }
  });
}

PlaceholderWindow::~PlaceholderWindow() {
  stop_->request();
  thread_.join();
}

}  // namespace talvo::main
