/*
 * Connects a window registry to one platform event loop and runs it to its end. The run function
 * builds the loop, the link with its channel, the registry and a Runner, then blocks while Runner
 * forwards the loop's callbacks to the registry, with a LoopView in place of the platform loop.
 * Wake events sent through ChannelProxy wait in the channel until Runner::woken drains it.
 * Teardown order matters: registry and runner go first, then the loop, then the background
 * services.
 */
#include "kelp/windows/run.h"

#include <chrono>
#include <type_traits>
#include <utility>
#include <variant>

#include "kelp/el/cursor_cache.h"
#include "kelp/tooling/interaction/exporter.h"
#include "kelp/tooling/perf_warn/launch.h"

namespace kelp::windows {

// The event is queued before the wake, so the loop finds it when it looks. If only the wake fails,
// the result is false although the event stays in the channel.
bool ChannelProxy::send(WakeEvent event) {
  if (!sender_.send(std::move(event))) return false;
  return waker_.wake();
}

void LoopView::set_control_flow(ControlFlow flow) {
  switch (flow.kind) {
    case ControlFlow::Kind::poll: return loop_.set_control_flow(platform::Poll{});
    // This kind requires until to be set, since it is dereferenced without a test.
    case ControlFlow::Kind::wait_until: return loop_.set_control_flow(platform::WaitUntil{.until = *flow.until});
    case ControlFlow::Kind::wait: return loop_.set_control_flow(platform::Wait{});
  }
}

WindowEventKind kind_of(const platform::WindowEvent& event) {
  return std::visit(
      [](const auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, platform::KeyboardInput>) return WindowEventKind::keyboard_input;
        if constexpr (std::is_same_v<E, platform::ModifiersChanged>) return WindowEventKind::modifiers_changed;
        if constexpr (std::is_same_v<E, platform::Ime>) return WindowEventKind::input_method;
        if constexpr (std::is_same_v<E, platform::PointerMoved>) return WindowEventKind::pointer_moved;
        if constexpr (std::is_same_v<E, platform::PointerLeft>) return WindowEventKind::pointer_left;
        if constexpr (std::is_same_v<E, platform::Wheel>) return WindowEventKind::wheel;
        if constexpr (std::is_same_v<E, platform::Button>) return WindowEventKind::button;
        if constexpr (std::is_same_v<E, platform::Pinch>) return WindowEventKind::pinch;
        if constexpr (std::is_same_v<E, platform::Rotation>) return WindowEventKind::rotation;
        // Events without a branch above become other; Runner::window_event passes the event along
        // as payload, so its details still reach the registry.
        return WindowEventKind::other;
      },
      event);
}

Runner::Runner(Windows& registry, platform::EventLoop& loop, base::Receiver<WakeEvent> events)
    : registry_(registry), view_(loop), events_(std::move(events)) {}

void Runner::new_events(platform::EventLoop&, const platform::StartCause& cause) {
  // The lambda names its return type because std::visit needs one type from all alternatives,
  // while the branches build different structs.
  const WakeCause mapped = std::visit(
      [](const auto& c) -> WakeCause {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, platform::TimerReached>) {
          return TimerReached{.start = c.start, .requested = c.requested};
        } else if constexpr (std::is_same_v<C, platform::WaitCancelled>) {
          return WaitCancelled{};
        } else if constexpr (std::is_same_v<C, platform::PollCause>) {
          return PollWake{};
        } else {
          // Any cause not named above lands here, so a new platform cause would be reported as
          // InitWake until it gets its own branch.
          return InitWake{};
        }
      },
      cause);
  registry_.new_events(view_, mapped);
}

void Runner::resumed(platform::EventLoop&) { registry_.resumed(view_); }

// Drains the whole channel, so one wake is enough for several queued events. An event sent while
// user_event runs is picked up by the same pass.
void Runner::woken(platform::EventLoop&) {
  while (auto event = events_.try_recv()) registry_.user_event(view_, std::move(*event));
}

void Runner::window_event(platform::EventLoop&, platform::WindowId id, const platform::WindowEvent& event) {
  registry_.window_event(view_, id, WindowEvent{.kind = kind_of(event), .payload = event});
}

void Runner::about_to_wait(platform::EventLoop&) { registry_.about_to_wait(view_); }

void Runner::loop_exiting(platform::EventLoop&) { registry_.loop_exiting(view_); }

// A loop without a platform side (a registry under test) has nothing to make
// cursors with; their requests wait for a loop that has.
void PlainRegistryServices::serve_pending_cursors(EventLoop& loop) {
  if (platform::EventLoop* platform_loop = loop.platform()) el::cursor::apply_pending(*platform_loop);
}

// The channel exists from construction on, so events sent through the proxy before the runner
// takes the receiver are kept for it.
LoopAppHandle::LoopAppHandle(platform::EventLoop& loop, AppHandle app) : AppLink(std::move(app)) {
  auto [sender, receiver] = base::channel<WakeEvent>();
  proxy_ = std::make_shared<ChannelProxy>(std::move(sender), loop.waker());
  receiver_.emplace(std::move(receiver));
}

// The exchange leaves receiver_ empty, which is why this may be called only once.
base::Receiver<WakeEvent> LoopAppHandle::take_receiver() { return std::move(*std::exchange(receiver_, std::nullopt)); }

namespace {

// The application's global shortcuts for the run: the portal's on Wayland,
// X11 key grabs otherwise; activations wake the loop through the inbox.
shortcuts::ShortcutAttachment attach_run_shortcuts(const AppHandle& app, platform::EventLoop& loop) {
  // The waker holds the application state weakly: it does not keep that state alive, and an
  // activation after its end does nothing.
  const std::weak_ptr<AppShared> shared = app.weak();
  return shortcuts::attach_shortcuts(shortcuts::shortcuts_of(shared.lock()), shared,
                                     {.waker = [shared] { if (auto s = shared.lock()) s->wake(); },
                                      .no_platform = false,
                                      .use_portal = loop.backend() == platform::Backend::Wayland});
}

// Once the loop is over: the last batch of telemetry is posted before the
// process goes, then the parked GPU objects, the clipboard and the launch
// report go.
void shut_down_services() {
  if (tooling::interaction::exporter::enabled()) tooling::interaction::exporter::flush(std::chrono::seconds(1));
  render::warm::discard();
  clipboard::stop_worker();
  tooling::perf_warn::launch::finish();
}

}  // namespace

std::expected<void, base::Error> run(StartFn start, std::optional<std::string> preferred_key, AppHandle app) {
  // The launch report measures from here when the process's own start is unknown.
  tooling::perf_warn::launch::loop_started();
  std::expected<std::unique_ptr<platform::EventLoop>, base::Error> loop = platform::create_event_loop();
  if (!loop) {
    render::warm::discard();
    return std::unexpected(base::Error("event loop: " + loop.error().message()));
  }
  // The link and services are declared outside the inner block so that they outlive the registry
  // they are given to.
  LoopAppHandle link(**loop, std::move(app));
  PlainRegistryServices services;
  std::expected<void, base::Error> ran;
  {
    // Locals die in reverse order at the end of this block, so the runner goes before the registry
    // it refers to, and both go before the loop is reset.
    Windows registry(std::move(start), std::make_unique<PlainAppData>(), link, services);
    registry.set_preferred_key(std::move(preferred_key));
    open_url::incoming::prepare();
    Runner runner(registry, **loop, link.take_receiver());
    shortcuts::ShortcutAttachment shortcuts = attach_run_shortcuts(link.app(), **loop);
    // The result is kept instead of returned at once, so a failed run goes through the same
    // teardown as a normal one.
    ran = (*loop)->run(runner);
    shortcuts.detach();
  }
  // This empties the unique_ptr inside the expected, so the platform loop is destroyed before the
  // services stop, while link lives on until run returns.
  loop->reset();
  shut_down_services();
  if (!ran) return std::unexpected(base::Error("run: " + ran.error().message()));
  return {};
}

}  // namespace kelp::windows
