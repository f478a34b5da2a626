#include "main/app/app_windows.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <vector>

#include "base/thread_name.h"
#include "kelp/open_url/incoming.h"
#include "kelp/platform/event_loop.h"
#include "kelp/render/warm.h"
#include "kelp/runtime/paint/window_services.h"
#include "kelp/text/text_cx.h"
#include "kelp/windows/overlay/host.h"
#include "kelp/windows/run.h"
#include "kelp/windows/window/host.h"
#include "main_window/views.h"
#include "pill/pill.h"

namespace talvo::main {
namespace {

std::atomic<bool> g_enabled{false};

std::unique_ptr<kelp::text::TextCx> text_context() {
  return std::make_unique<kelp::text::TextCx>(std::vector<std::vector<std::uint8_t>>{}, "Inter", "monospace");
}

// The state's link, when it is the bridge's.
void refresh_link(main_window::ControllerLink& link) {
  if (auto* bridged = dynamic_cast<BridgeLink*>(&link)) bridged->refresh();
}

kelp::windows::WindowSpec main_spec(std::shared_ptr<WindowBridge> bridge, kelp::windows::AppHandle window_app) {
  kelp::windows::WindowSpec spec;
  spec.key = "main";
  spec.title = "Talvo";
  spec.size = {main_window::kMainWidth, main_window::kMainHeight};
  spec.min_size = kelp::windows::Points{main_window::kMainMinWidth, main_window::kMainMinHeight};
  spec.max_size = kelp::windows::Points{1300, 1100};
  // Shown when the controller asks (a missing tray, setup still to do, the tray's Open).
  spec.visible = false;
  // Closing hides the window: dictation goes on and the tray brings it back.
  spec.hide_on_close = true;
  spec.on_close = kelp::el::TxHandler([bridge, window_app](const kelp::el::HandlerStates& states, kelp::el::Tx&) {
    states.get<main_window::MainWindow>().on_close();
    // The window's hooks also run when the run ends: the note is posted to the
    // window's own loop, which runs it only when the application goes on.
    window_app.send([bridge](const kelp::el::HandlerStates&, kelp::runtime::Tx&) {
      if (!bridge->has_tray()) std::fprintf(stderr, "%s\n", kNoTrayCloseNote);
      return false;
    });
  });
  spec.make_runtime = [bridge](kelp::windows::Points size, float scale, bool dark) {
    return main_window_runtime(main_window::MainWindow(std::make_shared<BridgeLink>(bridge)), dark, size.width,
                               size.height, scale, [bridge](const auto& wake) { bridge->watch(wake); });
  };
  return spec;
}

}  // namespace

kelp::windows::overlay::OverlaySpec pill_overlay_spec(std::shared_ptr<WindowBridge> bridge) {
  kelp::windows::overlay::OverlaySpec spec;
  spec.name = "Talvo";
  spec.declared = {.width = pill::kPillWidth,
                   .height = pill::kPillHeight,
                   .anchored = {kelp::windows::overlay::HEdge::Centre, kelp::windows::overlay::VEdge::Bottom, 28, 0}};
  spec.input = kelp::windows::overlay::InputMode::Regions;
  spec.interactive = true;
  spec.prewarm = true;
  // Shown from the start: collapsed to its dot until a dictation begins.
  spec.on_attach = [](kelp::windows::overlay::OverlayHandle handle) { handle.show(); };
  spec.make_runtime = [bridge](kelp::windows::overlay::Size size, float scale) {
    return pill_runtime(bridge, size.width, size.height, scale);
  };
  return spec;
}

namespace {

// The main window with the pill beside it: the registry builds both.
class MainWithPill final : public kelp::windows::WindowDecl {
 public:
  MainWithPill(kelp::windows::WindowSpec main, kelp::windows::overlay::OverlaySpec pill)
      : main_(std::move(main)), pill_(std::move(pill)) {}
  std::string_view key() const override { return main_.key; }
  std::unique_ptr<kelp::windows::AnyHost> build(kelp::windows::HostInputs inputs) override {
    inputs.overlays.push_back(std::make_unique<kelp::windows::overlay::OverlayHost>(std::move(pill_)));
    std::optional<kelp::windows::AppHandle> app;
    if (inputs.primary) app = inputs.handle.app();
    return std::make_unique<kelp::windows::WindowHost>(std::move(main_), inputs.host_index, inputs.handle.proxy(),
                                                       std::move(app));
  }

 private:
  kelp::windows::WindowSpec main_;
  kelp::windows::overlay::OverlaySpec pill_;
};

std::expected<kelp::windows::RunEnd, base::Error> run_app_windows(std::shared_ptr<WindowBridge> bridge,
                                                                  std::shared_ptr<kelp::windows::RunStop> stop,
                                                                  kelp::windows::AppHandle window_app) {
  kelp::open_url::incoming::prepare();
  auto loop = kelp::platform::create_event_loop();
  if (!loop) return std::unexpected(loop.error());
  kelp::windows::LoopAppHandle app(**loop, std::move(window_app));
  kelp::windows::PlainRegistryServices services;
  kelp::windows::Windows registry(
      [main = main_spec(bridge, app.app()), pill = pill_overlay_spec(bridge)](kelp::windows::StartContext& context) mutable {
        context.windows.push_back(std::make_unique<MainWithPill>(std::move(main), std::move(pill)));
      },
      std::make_unique<kelp::windows::PlainAppData>(), app, services);
  kelp::windows::Runner runner(registry, **loop, app.take_receiver(), std::move(stop));
  return (*loop)->run(runner) ? kelp::windows::RunEnd::finished : kelp::windows::RunEnd::display_lost;
}

// The windows and the pill, then what the pill's closed overlay parked for a
// later one: nothing reuses it once the run is over.
std::expected<kelp::windows::RunEnd, base::Error> run_and_release(std::shared_ptr<WindowBridge> bridge,
                                                                  std::shared_ptr<kelp::windows::RunStop> stop,
                                                                  kelp::windows::AppHandle window_app) {
  auto ran = run_app_windows(std::move(bridge), std::move(stop), std::move(window_app));
  kelp::render::warm::discard();
  return ran;
}

}  // namespace

void enable_app_windows() { g_enabled = true; }
bool app_windows_enabled() { return g_enabled; }

std::unique_ptr<kelp::runtime::Runtime> main_window_runtime(
    main_window::MainWindow state, bool dark, float width, float height, float scale,
    std::function<void(const std::shared_ptr<kelp::runtime::live::WakeHandle>&)> wake) {
  auto holder = std::make_shared<kelp::runtime::Runtime*>(nullptr);
  auto rt = std::make_unique<kelp::runtime::Runtime>(
      kelp::runtime::WindowDescription{.title = "Talvo"},
      [holder](kelp::el::StateRef s) {
        return main_window::main_window_view(s.as<main_window::MainWindow>(), *holder && (*holder)->dark);
      },
      kelp::runtime::app_state(std::move(state)), dark, text_context(), width, height, scale,
      kelp::runtime::paint::window_services());
  *holder = rt.get();
  rt->key_hook = main_window::main_window_key;
  rt->tick = [holder, wake = std::move(wake)](kelp::el::StateRef s, kelp::runtime::Tx&, double) {
    if (wake && *holder) wake((*holder)->wake_handle);
    auto& w = s.as<main_window::MainWindow>();
    refresh_link(*w.link);
    return w.tick();
  };
  rt->start_instant = std::chrono::steady_clock::now();
  return rt;
}

std::unique_ptr<kelp::runtime::Runtime> pill_runtime(std::shared_ptr<WindowBridge> bridge, float width, float height,
                                                     float scale) {
  auto holder = std::make_shared<kelp::runtime::Runtime*>(nullptr);
  auto rt = std::make_unique<kelp::runtime::Runtime>(
      kelp::runtime::WindowDescription{.title = "Talvo", .transparent = true},
      [](kelp::el::StateRef s) { return pill::pill_view(s.as<pill::Pill>().model); },
      kelp::runtime::app_state(pill::Pill(std::make_shared<BridgeLink>(bridge))), true, text_context(), width, height,
      scale, kelp::runtime::paint::window_services());
  *holder = rt.get();
  rt->tick = [holder, bridge](kelp::el::StateRef s, kelp::runtime::Tx&, double) {
    if (*holder) bridge->watch((*holder)->wake_handle);
    auto& p = s.as<pill::Pill>();
    refresh_link(*p.link);
    return p.update(main_window::MonoClock::now());
  };
  rt->start_instant = std::chrono::steady_clock::now();
  return rt;
}

AppWindows::AppWindows(std::shared_ptr<WindowBridge> bridge, kelp::windows::AppHandle window_app,
                       std::function<void()> display_lost)
    : stop_(std::make_shared<kelp::windows::RunStop>()) {
  thread_ = std::thread([stop = stop_, bridge = std::move(bridge), window_app = std::move(window_app),
                         display_lost = std::move(display_lost)] {
    base::name_this_thread("kelp-ui");
    const auto ran = run_and_release(bridge, stop, window_app);
    if (!ran) {
      std::fprintf(stderr, "kelp: no window: %s\n", ran.error().message().c_str());
    } else if (*ran == kelp::windows::RunEnd::display_lost) {
      std::fprintf(stderr, "kelp: the display went away\n");
      display_lost();
    }
  });
}

AppWindows::~AppWindows() {
  stop_->request();
  thread_.join();
}

}  // namespace talvo::main
