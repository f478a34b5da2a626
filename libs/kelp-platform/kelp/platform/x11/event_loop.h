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

#include "kelp/platform/connection_event_loop.h"
#include "kelp/platform/pinch.h"
#include "kelp/platform/x11/connection.h"
#include "kelp/platform/x11/xdnd.h"

namespace kelp::platform::x11 {

class X11EventLoop final : public ConnectionEventLoop {
 public:
  explicit X11EventLoop(std::shared_ptr<Connection> connection);
  ~X11EventLoop() override;

  const std::shared_ptr<Connection>& connection() const { return connection_; }

  Backend backend() const override { return Backend::X11; }
  std::vector<Display> displays() const override { return connection_->displays(); }
  std::optional<Display> primary_display() const override;
  std::expected<std::shared_ptr<PlatformWindow>, base::Error> create_window(
      const WindowAttributes& attributes) override;
  std::expected<el::cursor::CursorHandle, std::string> create_custom_cursor(const pixels::RgbaImage& image,
                                                                            el::cursor::PixelPoint hotspot) override;

 private:
  using Delivery = std::pair<WindowId, WindowEvent>;
  StartCause wait(std::optional<std::chrono::milliseconds> timeout) override;
  void deliver(LoopHandler& handler) override;
  std::optional<base::Error> connection_error() const override;
  bool has_work() const;
  void read_events();
  void translate(const xcb_generic_event_t& event, std::vector<Delivery>& out);
  void translate_xkb(const xcb_generic_event_t& event, std::vector<Delivery>& out);

  std::shared_ptr<Connection> connection_;
  std::vector<xcb_generic_event_t*> pending_;  // read, not yet delivered
  std::set<xcb_keycode_t> held_;               // pressed keys, to tell repeats
  XdndTarget xdnd_;                            // files dragged over our windows
  PinchTrack pinch_;                           // the touchpad's pinch (one at a time)
  bool hung_up_ = false;                       // the server closed its end
};

}  // namespace kelp::platform::x11
