#pragma once
// The X11 event loop: reads the connection's events, turns them into window
// events for the handler, and sleeps in poll() on the connection and the wake
// signal as the control flow allows.

#include <xcb/xcb.h>

#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "kelp/platform/event_loop.h"
#include "kelp/platform/x11/connection.h"
#include "kelp/platform/x11/xdnd.h"

namespace kelp::platform::x11 {

class X11EventLoop final : public EventLoop {
 public:
  explicit X11EventLoop(std::shared_ptr<Connection> connection);
  ~X11EventLoop() override;

  const std::shared_ptr<Connection>& connection() const { return connection_; }

  Backend backend() const override { return Backend::X11; }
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
  using Delivery = std::pair<WindowId, WindowEvent>;
  // Sleeps as allowed and answers why the iteration starts.
  StartCause wait(std::optional<std::chrono::milliseconds> timeout);
  bool has_work() const;
  void read_events();
  void translate(const xcb_generic_event_t& event, std::vector<Delivery>& out);
  void translate_xkb(const xcb_generic_event_t& event, std::vector<Delivery>& out);
  void finish(LoopHandler& handler);

  std::shared_ptr<Connection> connection_;
  std::shared_ptr<WakeSignal> signal_;
  ControlFlow flow_ = Wait{};
  bool started_ = false;
  bool exit_requested_ = false;
  bool ended_ = false;
  bool woken_ = false;
  std::vector<xcb_generic_event_t*> pending_;  // read, not yet delivered
  std::set<xcb_keycode_t> held_;               // pressed keys, to tell repeats
  XdndTarget xdnd_;                            // files dragged over our windows
};

}  // namespace kelp::platform::x11
