#pragma once
// The Wayland event loop: dispatches the connection's events (whose listeners
// queue window events), delivers them to the handler, repeats held keys, and
// sleeps in poll() on the connection and the wake signal as the control flow
// allows.

#include <memory>
#include <optional>

#include "kelp/platform/event_loop.h"
#include "kelp/platform/wayland/connection.h"

namespace kelp::platform::wayland {

class WaylandEventLoop final : public EventLoop {
 public:
  explicit WaylandEventLoop(std::shared_ptr<Connection> connection);

  const std::shared_ptr<Connection>& connection() const { return connection_; }

  Backend backend() const override { return Backend::Wayland; }
  std::expected<void, base::Error> run(LoopHandler& handler) override;
  PumpStatus pump(LoopHandler& handler, std::optional<std::chrono::milliseconds> timeout) override;
  void set_control_flow(ControlFlow flow) override { flow_ = flow; }
  ControlFlow control_flow() const override { return flow_; }
  void exit() override { exit_requested_ = true; }
  bool exiting() const override { return exit_requested_; }
  Waker waker() override { return Waker(signal_); }
  std::vector<Display> displays() const override { return connection_->displays(); }
  std::optional<Display> primary_display() const override;
  std::expected<std::shared_ptr<PlatformWindow>, base::Error> create_window(
      const WindowAttributes& attributes) override;
  std::expected<el::cursor::CursorHandle, std::string> create_custom_cursor(const pixels::RgbaImage& image,
                                                                            el::cursor::PixelPoint hotspot) override;

 private:
  // Sleeps as allowed, reads what arrived, and answers why the iteration starts.
  StartCause wait(std::optional<std::chrono::milliseconds> timeout);
  // Reads the socket when it is readable (or blocks in poll up to `deadline`).
  void read_socket(std::optional<Instant> deadline);
  void repeat_keys();
  bool broken() const;

  std::shared_ptr<Connection> connection_;
  std::shared_ptr<WakeSignal> signal_;
  ControlFlow flow_ = Wait{};
  bool started_ = false;
  bool exit_requested_ = false;
  bool ended_ = false;
};

}  // namespace kelp::platform::wayland
