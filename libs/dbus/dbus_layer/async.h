#pragma once
// Operations polled on one thread: an operation is polled after every round of
// the reactor until it completes, and dropping it abandons whatever it waits
// for (a call's reply is ignored, a descriptor closed, a timer cancelled).
// Every live operation of a tree is polled on every wake-up, so no operation
// needs to know who woke the thread.

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <utility>

#include "base/error.h"
#include "dbus_layer/bus.h"
#include "dbus_layer/reactor.h"

namespace dbus_layer {

// Not yet, or the outcome.
template <class T>
using Poll = std::optional<std::expected<T, base::Error>>;

template <class T>
class Op {
 public:
  using Fn = std::move_only_function<Poll<T>()>;
  Op() = default;
  explicit Op(Fn fn) : fn_(std::move(fn)) {}
  // Never after the operation completed or was dropped.
  Poll<T> poll() { return fn_(); }
  bool live() const { return static_cast<bool>(fn_); }
  void drop() { fn_ = nullptr; }

 private:
  Fn fn_;
};

// A value from the thread's own generator; each race seeds its coin from it.
std::uint64_t thread_random();

// A fair coin: splitmix64, small enough to live in every race.
class Coin {
 public:
  explicit Coin(std::uint64_t seed) : state_(seed) {}
  bool flip() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return ((z ^ (z >> 31)) & 1) != 0;
  }

 private:
  std::uint64_t state_;
};

// Polls both sides in an order chosen anew on every poll; the first side to
// complete decides and both are dropped at once.
template <class T>
Op<T> race(Op<T> a, Op<T> b) {
  return Op<T>([a = std::move(a), b = std::move(b), coin = Coin(thread_random())]() mutable -> Poll<T> {
    const bool a_first = coin.flip();
    Op<T>& first = a_first ? a : b;
    Op<T>& second = a_first ? b : a;
    Poll<T> result = first.poll();
    if (!result) result = second.poll();
    if (result) {
      a.drop();
      b.drop();
    }
    return result;
  });
}

// The outcome of `op` passed through `f` (expected<T> -> expected<U>).
template <class U, class T, class F>
Op<U> then(Op<T> op, F f) {
  return Op<U>([op = std::move(op), f = std::move(f)]() mutable -> Poll<U> {
    auto polled = op.poll();
    if (!polled) return std::nullopt;
    op.drop();
    return f(std::move(*polled));
  });
}

// A successful value of `op` passed through `f` (T -> U); errors pass unchanged.
template <class U, class T, class F>
Op<U> map(Op<T> op, F f) {
  return then<U>(std::move(op), [f = std::move(f)](std::expected<T, base::Error> r) mutable -> std::expected<U, base::Error> {
    if (!r) return std::unexpected(std::move(r.error()));
    if constexpr (std::is_void_v<T>) {
      return f();
    } else {
      return f(std::move(*r));
    }
  });
}

// Cancels a reactor watch or timer when dropped.
class Registration {
 public:
  Registration() = default;
  Registration(Reactor& reactor, Reactor::Id id) : reactor_(&reactor), id_(id) {}
  Registration(Registration&& o) noexcept : reactor_(std::exchange(o.reactor_, nullptr)), id_(o.id_) {}
  Registration& operator=(Registration&& o) noexcept {
    if (this != &o) {
      reset();
      reactor_ = std::exchange(o.reactor_, nullptr);
      id_ = o.id_;
    }
    return *this;
  }
  ~Registration() { reset(); }
  void reset() {
    if (reactor_ != nullptr) reactor_->cancel(id_);
    reactor_ = nullptr;
  }
  bool active() const { return reactor_ != nullptr; }

 private:
  Reactor* reactor_ = nullptr;
  Reactor::Id id_ = 0;
};

// Completes once the monotonic clock has reached `deadline`; never fails.
// A deadline of time_point::max() never comes.
Op<void> sleep_until(Reactor& reactor, std::chrono::steady_clock::time_point deadline);

// Never succeeds: fails with `error` once `duration` has passed since its first
// poll. A duration too long for the clock never passes.
template <class T>
Op<T> fail_after(Reactor& reactor, std::chrono::nanoseconds duration, base::Error error) {
  return Op<T>([&reactor, duration, error = std::move(error), sleep = Op<void>()]() mutable -> Poll<T> {
    if (!sleep.live()) {
      const auto now = std::chrono::steady_clock::now();
      const auto left = std::chrono::steady_clock::time_point::max() - now;
      const auto deadline = duration >= left ? std::chrono::steady_clock::time_point::max()
                                             : now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(duration);
      sleep = sleep_until(reactor, deadline);
    }
    if (!sleep.poll()) return std::nullopt;
    sleep.drop();
    return std::unexpected(error);
  });
}

// A method call sent now; completes with its reply. Dropping it ignores the reply.
Op<sdbus::MethodReply> call(Bus& bus, Bus::Call call);

// Polls `op` after every reactor round until it completes; none when `stop`
// holds first. `stop` is looked at after every round, so whoever sets it wakes
// the reactor (an idle wait takes no time limit of its own).
template <class T>
Poll<T> block_on(Reactor& reactor, Op<T>& op, const std::function<bool()>& stop = {}) {
  while (true) {
    if (auto polled = op.poll()) {
      op.drop();
      return polled;
    }
    if (stop && stop()) return std::nullopt;
    reactor.run_once(std::nullopt);
  }
}

}  // namespace dbus_layer
