#include "main/controller/app_handle.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <utility>

#include "base/fatal.h"
#include "kelp/el/states.h"
#include "main/controller/controller.h"
#include "main/controller/window_hub.h"

namespace talvo::main::controller {

namespace {

kelp::windows::AppMessage controller_message(ControllerMessage message) {
  return [message = std::move(message)](const kelp::el::HandlerStates& states, kelp::runtime::Tx&) mutable {
    return on_controller(states, [&](Controller& c) { c.apply_message(std::move(message)); });
  };
}

}  // namespace

void post(const kelp::windows::AppHandle& app, ControllerMessage message) {
  app.send(controller_message(std::move(message)));
}

std::function<void()> poll_request(const kelp::windows::AppHandle& app) {
  // Held weakly: the tray's and the workers' callbacks may outlive the application.
  return [weak = app.weak()] {
    const std::shared_ptr<kelp::windows::AppShared> shared = weak.lock();
    if (!shared) return;
    shared->append(controller_message(app_message::Poll{}));
    shared->wake();
  };
}

void run_messages(const kelp::windows::AppHandle& app, Controller& controller) {
  const kelp::el::HandlerStates states{.primary = kelp::el::StateRef::of(controller)};
  for (kelp::windows::AppMessage& message : app.shared().take_messages()) {
    // The controller's messages ask no window for anything: their
    // transactions stay empty.
    kelp::runtime::Tx tx;
    static_cast<void>(message(states, tx));
  }
}

namespace {

base::UniqueFd make_loop_eventfd() {
  base::UniqueFd fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!fd.open()) base::fatal("failed to create the main loop's eventfd");
  return fd;
}

}  // namespace

LoopWake::LoopWake(const kelp::windows::AppHandle& app)
    : fd_(std::make_shared<const base::UniqueFd>(make_loop_eventfd())) {
  app.shared().set_waker([fd = fd_] {
    const std::uint64_t one = 1;
    // A full counter (never in practice) already means "wake".
    (void)!::write(fd->get(), &one, sizeof one);
  });
}

void LoopWake::wait(std::optional<Instant> until) const {
  pollfd fd{fd_->get(), POLLIN, 0};
  for (;;) {
    int timeout = -1;
    if (until) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - MonoClock::now());
      timeout = static_cast<int>(std::max<std::int64_t>(0, left.count()));
    }
    const int ready = ::poll(&fd, 1, timeout);
    if (ready > 0) {
      std::uint64_t count = 0;
      (void)!::read(fd_->get(), &count, sizeof count);
      return;
    }
    // Interrupted by a signal: the handler wrote to the eventfd when it matters.
    if (ready < 0 && errno == EINTR) continue;
    return;
  }
}

}  // namespace talvo::main::controller
