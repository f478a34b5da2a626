#pragma once
// What the X11 and Wayland event loops share: the control flow, the wake
// signal, the order in which an iteration calls the handler, and the sleep in
// poll() on the display connection and the wake signal. A back end reads its
// connection and turns what arrives into window events.

#include <chrono>
#include <expected>
#include <memory>
#include <optional>

#include "base/error.h"
#include "kelp/platform/event_loop.h"

namespace kelp::platform {

class ConnectionEventLoop : public EventLoop {
 public:
  std::expected<void, base::Error> run(LoopHandler& handler) final;
  PumpStatus pump(LoopHandler& handler, std::optional<std::chrono::milliseconds> timeout) final;
  void set_control_flow(ControlFlow flow) final { flow_ = flow; }
  ControlFlow control_flow() const final { return flow_; }
  void exit() final { exit_requested_ = true; }
  bool exiting() const final { return exit_requested_; }
  Waker waker() final { return Waker(signal_); }

 protected:
  ConnectionEventLoop();

  // Sleeps as the control flow allows (and at most `timeout`), reading the
  // connection as the back end needs, and answers why the iteration starts.
  virtual StartCause wait(std::optional<std::chrono::milliseconds> timeout) = 0;
  // Hands the handler the window events that arrived, then the redraws asked for.
  virtual void deliver(LoopHandler& handler) = 0;
  // Sends what the handler asked of the display while it got ready to wait.
  virtual void flush() {}
  // Why the display connection broke; none while it works. The loop ends
  // with the iteration that finds it broken.
  virtual std::optional<base::Error> connection_error() const = 0;

  // Whether the first iteration has begun.
  bool started() const { return started_; }
  bool polling() const { return std::holds_alternative<Poll>(flow_); }
  // When a wait that begins at `start` ends at the latest: the instant the
  // control flow asks for or `timeout` after `start`, the earlier; none when
  // neither bounds it.
  std::optional<Instant> wait_deadline(Instant start, std::optional<std::chrono::milliseconds> timeout) const;
  // Why a wait that began at `start` ended: the instant the control flow asked
  // for came, or something else woke the loop first.
  StartCause waited(Instant start) const;

  static Instant now() { return std::chrono::steady_clock::now(); }
  // The earlier of two instants, where none means never.
  static std::optional<Instant> earlier(std::optional<Instant> a, std::optional<Instant> b);

  // Sleeps in poll() until the connection's descriptor or the wake signal is
  // readable or `deadline` passes (without one, until either is readable),
  // carrying on through signals; a deadline already past only looks. Answers
  // the poll events of the connection's descriptor.
  short sleep_until_readable(int connection_fd, std::optional<Instant> deadline) const;

 private:
  // The instant the control flow asks to be woken at; none unless WaitUntil.
  std::optional<Instant> requested() const;

  std::shared_ptr<WakeSignal> signal_;
  ControlFlow flow_ = Wait{};
  bool started_ = false;
  bool exit_requested_ = false;
  bool ended_ = false;
};

}  // namespace kelp::platform
