#include "main/app/app_windows.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

#include "kelp/app/app.h"
#include "kelp/runtime/paint/window_services.h"
#include "kelp/text/text_cx.h"
#include "kelp/windows/overlay/host.h"
#include "kelp/windows/window/host.h"
#include "main/app/main_window_scenes.h"
#include "main/app/playground_stories.h"
#include "main_window/look.h"
#include "main_window/views.h"
#include "pill/pill.h"

namespace talvo::main {
namespace {

std::atomic<bool> g_enabled{false};

std::unique_ptr<kelp::text::TextCx> text_context() {
  return std::make_unique<kelp::text::TextCx>(std::vector<std::vector<std::uint8_t>>{}, "Inter", "monospace");
}

// The state's link, when it is the hub's.
void refresh_link(main_window::ControllerLink& link) {
  if (auto* hub_link = dynamic_cast<controller::HubLink*>(&link)) hub_link->refresh();
}

// The main window's per-frame work: the latest snapshot, the window's own
// tick, and what its pages asked for meanwhile joining this frame.
bool frame_tick(main_window::MainWindow& w, kelp::runtime::Tx& tx) {
  refresh_link(*w.link);
  const bool changed = w.tick();
  // What the Snippets page asked for while syncing (a row to reveal) joins this frame.
  if (!w.snippets.posted.reveals.empty() || w.snippets.posted.list_to_start || !w.snippets.posted.navigate.empty()) {
    w.post_snippets(tx);
  }
  // So does what the Words page asked for as a request ended (a row, the keyboard, a held move).
  const main_window::WordsPosts& words = w.words.posted;
  if (!words.reveals.empty() || !words.navigate.empty() || words.clear_focus || words.redraw) w.post_words(tx);
  return changed;
}

// The main window's own options as a platform window: its size limits,
// hidden until the controller asks, and a close that hides it.
void main_window_options(kelp::windows::WindowSpec& spec, const std::shared_ptr<controller::WindowHub>& hub,
                         const kelp::windows::AppHandle& window_app) {
  spec.min_size = kelp::windows::Points{main_window::kMainMinWidth, main_window::kMainMinHeight};
  spec.max_size = kelp::windows::Points{1300, 1100};
  // Shown when the controller asks (a missing tray, setup still to do, the tray's Open).
  spec.visible = false;
  // Closing hides the window: dictation goes on and the tray brings it back.
  spec.hide_on_close = true;
  spec.on_close = kelp::el::TxHandler([hub, window_app](const kelp::el::HandlerStates& states, kelp::el::Tx&) {
    // A page holding unsaved text keeps the window open on its confirmation.
    if (!states.get<main_window::MainWindow>().on_close()) return window_app.clear();
    // The window's hooks also run when the run ends: the note is posted to the
    // window's own loop, which runs it only when the application goes on.
    window_app.send([hub](const kelp::el::HandlerStates&, kelp::runtime::Tx&) {
      if (!hub->has_tray()) std::fprintf(stderr, "%s\n", kNoTrayCloseNote);
      return false;
    });
  });
}

}  // namespace

kelp::windows::overlay::OverlaySpec pill_overlay_spec(std::shared_ptr<controller::WindowHub> hub,
                                                      std::shared_ptr<OverlaySlot> tick) {
  kelp::windows::overlay::OverlaySpec spec;
  spec.name = "Talvo";
  spec.declared = {.width = pill::kPillWidth,
                   .height = pill::kPillHeight,
                   .anchored = {kelp::windows::overlay::HEdge::Centre, kelp::windows::overlay::VEdge::Bottom,
                                kPillBottomMargin, 0}};
  spec.input = kelp::windows::overlay::InputMode::Regions;
  spec.interactive = true;
  spec.prewarm = true;
  // Its context menu takes the application's look.
  spec.menu_theme = main_window::kit_theme;
  // The controller gets the pill's state first; the pill is then shown from
  // the start, collapsed to its dot until a dictation begins.
  spec.on_attach = [hub, tick](kelp::windows::overlay::OverlayHandle handle) {
    hub->attach_pill(handle.status());
    if (tick) tick->hold(handle);
    handle.show();
  };
  spec.make_runtime = [hub](kelp::windows::overlay::Size size, float scale) {
    return pill_runtime(hub, size.width, size.height, scale);
  };
  return spec;
}

namespace {

// The main window's declaration without its state: its title, fonts, size
// and view, and the hooks every runtime made for it gets.
kelp::app::AppSpec main_window_app(
    std::function<void(const std::shared_ptr<kelp::runtime::live::WakeHandle>&)> wake) {
  auto runtime = std::make_shared<kelp::runtime::Runtime*>(nullptr);
  kelp::app::AppSpec spec{
      .title = "Talvo",
      .sans_family = "Inter",
      .mono_family = "monospace",
      .view = [runtime](kelp::el::StateRef s) {
        return main_window::main_window_view(s.as<main_window::MainWindow>(), *runtime && (*runtime)->dark);
      },
      .geometry = {.width = main_window::kMainWidth, .height = main_window::kMainHeight}};
  spec.scenes = main_window_scenes();
  spec.playground = talvo_playground();
  spec.on_runtime = [runtime, wake = std::move(wake)](kelp::runtime::Runtime& rt) {
    *runtime = &rt;
    attach_main_window_hooks(rt, wake);
  };
  return spec;
}

}  // namespace

void enable_app_windows() { g_enabled = true; }
bool app_windows_enabled() { return g_enabled; }

void attach_main_window_hooks(kelp::runtime::Runtime& rt,
                              std::function<void(const std::shared_ptr<kelp::runtime::live::WakeHandle>&)> wake) {
  rt.key_hook = main_window::main_window_key;
  // The shortcut capture hears modifier presses too: a combination of modifiers alone is a shortcut.
  rt.key_state.modifier_tracking = true;
  rt.key_state.window.handler = main_window::main_window_focus;
  rt.tick = [runtime = &rt, wake = std::move(wake)](kelp::el::StateRef s, kelp::runtime::Tx& tx, double) {
    if (wake) wake(runtime->wake_handle);
    return frame_tick(s.as<main_window::MainWindow>(), tx);
  };
  rt.start_instant = std::chrono::steady_clock::now();
}

std::unique_ptr<kelp::runtime::Runtime> main_window_runtime(
    main_window::MainWindow state, bool dark, float width, float height, float scale,
    std::function<void(const std::shared_ptr<kelp::runtime::live::WakeHandle>&)> wake) {
  // Made as the shell makes the window's runtime, so tests draw what it draws.
  const kelp::app::AppSpec spec = main_window_app(std::move(wake));
  std::unique_ptr<kelp::runtime::Runtime> rt = kelp::app::App::create_runtime(
      spec, kelp::runtime::app_state(std::move(state)), dark, width, height, scale);
  spec.on_runtime(*rt);
  return rt;
}

std::unique_ptr<kelp::runtime::Runtime> pill_runtime(std::shared_ptr<controller::WindowHub> hub, float width,
                                                     float height, float scale) {
  auto holder = std::make_shared<kelp::runtime::Runtime*>(nullptr);
  auto rt = std::make_unique<kelp::runtime::Runtime>(
      kelp::runtime::WindowDescription{.title = "Talvo", .transparent = true},
      [](kelp::el::StateRef s) { return pill::pill_view(s.as<pill::Pill>().model); },
      kelp::runtime::app_state(pill::Pill(std::make_shared<controller::HubLink>(hub))), true, text_context(), width,
      height, scale, kelp::runtime::paint::window_services());
  *holder = rt.get();
  rt->tick = [holder, hub](kelp::el::StateRef s, kelp::runtime::Tx&, double) {
    // The host installs its waker after the runtime is made: the handle is taken again each frame.
    if (*holder) hub->watch((*holder)->wake_handle);
    auto& p = s.as<pill::Pill>();
    refresh_link(*p.link);
    return p.update(main_window::MonoClock::now());
  };
  rt->start_instant = std::chrono::steady_clock::now();
  return rt;
}

kelp::app::AppSpec app_windows_spec(std::shared_ptr<controller::WindowHub> hub, kelp::windows::AppHandle app,
                                    std::shared_ptr<OverlaySlot> pill_tick, WindowTimedWork window_timed) {
  kelp::app::AppSpec spec = main_window_app([hub, window_timed = std::move(window_timed)](const auto& wake) {
    hub->watch(wake);
    // The frame's handlers run after this hook: the next tick looks at what they started.
    if (window_timed) window_timed(main_window::TimedWork{.ticking = true});
  });
  spec.initial_state = [hub] {
    return kelp::runtime::app_state(main_window::MainWindow(std::make_shared<controller::HubLink>(hub)));
  };
  spec.handle = app;
  spec.hosts.push_back(
      std::make_unique<kelp::windows::overlay::OverlayHost>(pill_overlay_spec(hub, std::move(pill_tick))));
  spec.platform_window = [hub, app](kelp::windows::WindowSpec& w) { main_window_options(w, hub, app); };
  return spec;
}

bool tick_main_window(const kelp::el::HandlerStates& states, kelp::runtime::Tx& tx, const OverlaySlot& pill,
                      const WindowTimedWork& window_timed, bool timer_due) {
  controller::WindowHub* hub = controller::hub_of(states);
  if (hub == nullptr) return false;
  const bool published = hub->tick(timer_due);
  // A change of the facts woke the pill already; a frame of it costs a render,
  // so the tick asks for one only while its model moves with time (which the
  // controller's timed work covers: it keeps the tick going while a notice, a
  // suggestion or a failure is shown).
  const main_window::ControllerFacts& facts = *hub->facts();
  if (facts.notice || facts.suggestion || facts.phase == main_window::Phase::Failed) pill.request_redraw();
  auto& window = states.primary.as<main_window::MainWindow>();
  const bool changed = frame_tick(window, tx);
  if (window_timed) window_timed(window.timed_work());
  return changed || published;
}

}  // namespace talvo::main
