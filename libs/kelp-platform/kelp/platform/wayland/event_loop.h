#pragma once
// The Wayland event loop: dispatches the connection's events (whose listeners
// queue window events), delivers them to the handler, repeats held keys, and
// sleeps in poll() on the connection and the wake signal as the control flow
// allows. A reader of its own keeps the socket read while it is busy.

#include <memory>
#include <optional>

#include "kelp/platform/connection_event_loop.h"
#include "kelp/platform/wayland/connection.h"
#include "kelp/platform/wayland/socket_reader.h"

namespace kelp::platform::wayland {

class WaylandEventLoop final : public ConnectionEventLoop {
 public:
  explicit WaylandEventLoop(std::shared_ptr<Connection> connection);

  const std::shared_ptr<Connection>& connection() const { return connection_; }

  Backend backend() const override { return Backend::Wayland; }
  std::vector<Display> displays() const override { return connection_->displays(); }
  std::optional<Display> primary_display() const override;
  std::expected<std::shared_ptr<PlatformWindow>, base::Error> create_window(
      const WindowAttributes& attributes) override;
  std::expected<el::cursor::CursorHandle, std::string> create_custom_cursor(const pixels::RgbaImage& image,
                                                                            el::cursor::PixelPoint hotspot) override;

 private:
  // Reads what arrived as well as sleeping.
  StartCause wait(std::optional<std::chrono::milliseconds> timeout) override;
  void deliver(LoopHandler& handler) override;
  void flush() override;
  std::optional<base::Error> connection_error() const override;
  // Reads the socket when it is readable (or blocks in poll up to `deadline`).
  void read_socket(std::optional<Instant> deadline);
  void repeat_keys();
  bool broken() const;

  std::shared_ptr<Connection> connection_;
  // Keeps reading while this thread is busy; goes before the connection.
  SocketReader reader_;
};

}  // namespace kelp::platform::wayland
