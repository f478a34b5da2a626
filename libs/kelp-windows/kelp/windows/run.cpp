#include "kelp/windows/run.h"

#include <type_traits>
#include <utility>
#include <variant>

#include "kelp/tooling/interaction/exporter.h"
#include "kelp/tooling/perf_warn/launch.h"

namespace kelp::windows {

bool ChannelProxy::send(WakeEvent event) {
  if (!sender_.send(std::move(event))) return false;
  return waker_.wake();
}

void LoopView::set_control_flow(ControlFlow flow) {
  switch (flow.kind) {
    case ControlFlow::Kind::poll: return loop_.set_control_flow(platform::Poll{});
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
        return WindowEventKind::other;
      },
      event);
}

Runner::Runner(Windows& registry, platform::EventLoop& loop, base::Receiver<WakeEvent> events,
               std::shared_ptr<RunStop> stop)
    : registry_(registry), view_(loop), events_(std::move(events)), stop_(std::move(stop)) {
  if (stop_) stop_->attach(loop.waker());
}

void Runner::new_events(platform::EventLoop&, const platform::StartCause& cause) {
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
          return InitWake{};
        }
      },
      cause);
  registry_.new_events(view_, mapped);
}

void Runner::resumed(platform::EventLoop&) { registry_.resumed(view_); }

void Runner::woken(platform::EventLoop& loop) {
  if (stop_ && stop_->requested()) loop.exit();
  while (auto event = events_.try_recv()) registry_.user_event(view_, std::move(*event));
}

void RunStop::request() {
  const std::lock_guard lock(mutex_);
  stop_ = true;
  if (waker_) static_cast<void>(waker_->wake());
}

bool RunStop::requested() const {
  const std::lock_guard lock(mutex_);
  return stop_;
}

void RunStop::attach(platform::Waker waker) {
  const std::lock_guard lock(mutex_);
  waker_ = std::move(waker);
  // A request made before the loop existed ends it at its first wake.
  if (stop_) static_cast<void>(waker_->wake());
}

void Runner::window_event(platform::EventLoop&, platform::WindowId id, const platform::WindowEvent& event) {
  registry_.window_event(view_, id, WindowEvent{.kind = kind_of(event), .payload = event});
}

void Runner::about_to_wait(platform::EventLoop&) { registry_.about_to_wait(view_); }

void Runner::loop_exiting(platform::EventLoop&) { registry_.loop_exiting(view_); }

LoopAppHandle::LoopAppHandle(platform::EventLoop& loop, AppHandle app) : AppLink(std::move(app)) {
  auto [sender, receiver] = base::channel<WakeEvent>();
  proxy_ = std::make_shared<ChannelProxy>(std::move(sender), loop.waker());
  receiver_.emplace(std::move(receiver));
}

base::Receiver<WakeEvent> LoopAppHandle::take_receiver() { return std::move(*std::exchange(receiver_, std::nullopt)); }

RunServices begin_run(const AppHandle& app, platform::EventLoop& loop) {
  // The application's global shortcuts for the run: the portal's on Wayland,
  // X11 key grabs otherwise; activations wake the loop through the inbox.
  const std::weak_ptr<AppShared> shared = app.weak();
  RunServices out{.shortcuts = shortcuts::attach_shortcuts(
                      shortcuts::shortcuts_of(shared.lock()), shared,
                      {.waker = [shared] { if (auto s = shared.lock()) s->wake(); },
                       .no_platform = false,
                       .use_portal = loop.backend() == platform::Backend::Wayland})};
  tooling::perf_warn::launch::loop_started();
  return out;
}

void end_run(RunServices& services) {
  services.shortcuts.detach();
  tooling::perf_warn::launch::finish();
  // The last batch of telemetry is normally posted before the process goes.
  if (tooling::interaction::exporter::enabled()) tooling::interaction::exporter::flush();
}

std::expected<RunEnd, base::Error> run_windows(std::vector<WindowSpec> windows, std::shared_ptr<RunStop> stop,
                                               AppHandle handle) {
  open_url::incoming::prepare();
  auto loop = platform::create_event_loop();
  if (!loop) return std::unexpected(loop.error());
  LoopAppHandle app(**loop, std::move(handle));
  PlainRegistryServices services;
  Windows registry(
      [windows = std::move(windows)](StartContext& context) mutable {
        for (WindowSpec& spec : windows) context.windows.push_back(std::make_unique<WindowDeclaration>(std::move(spec)));
      },
      std::make_unique<PlainAppData>(), app, services);
  Runner runner(registry, **loop, app.take_receiver(), std::move(stop));
  RunServices services_of_run = begin_run(app.app(), **loop);
  // The loop fails only when its connection to the display breaks.
  const bool finished = (*loop)->run(runner).has_value();
  end_run(services_of_run);
  return finished ? RunEnd::finished : RunEnd::display_lost;
}

}  // namespace kelp::windows
