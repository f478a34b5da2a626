/*
 * Supplies the operations that wait on the clock and on a bus reply; each checks its state when
 * polled and leaves waking the thread to the reactor.
 */
#include "dbus_layer/async.h"

namespace dbus_layer {

std::uint64_t thread_random() {
  thread_local std::mt19937_64 generator{std::random_device{}()};
  return generator();
}

Op<void> sleep_until(Reactor& reactor, std::chrono::steady_clock::time_point deadline) {
  struct State {
    Registration timer;
    std::shared_ptr<bool> fired = std::make_shared<bool>(false);
  };
  return Op<void>([&reactor, deadline, state = State{}]() mutable -> Poll<void> {
    if (deadline == std::chrono::steady_clock::time_point::max()) return std::nullopt;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return std::expected<void, base::Error>{};
    // Also re-arms a timer that fired while the clock was still short of the deadline.
    if (!state.timer.active() || *state.fired) {
      *state.fired = false;
      state.timer = Registration(reactor, reactor.timer(deadline - now, [fired = state.fired] { *fired = true; }));
    }
    return std::nullopt;
  });
}

Op<sdbus::MethodReply> call(Bus& bus, Bus::Call c) {
  // The capture sends the call as the operation is built, before any poll.
  return Op<sdbus::MethodReply>([pending = bus.send(std::move(c))]() mutable -> Poll<sdbus::MethodReply> {
    if (!pending->done()) return std::nullopt;
    return std::move(pending->result());
  });
}

}  // namespace dbus_layer
