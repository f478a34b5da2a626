#pragma once
// Cursors on Wayland: the compositor's named shapes (cursor-shape protocol)
// for CSS cursor names, and custom images in shared-memory buffers.

#include <wayland-client.h>

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "kelp/el/cursor_os.h"
#include "kelp/platform/wayland/connection.h"

namespace kelp::platform::wayland {

// The cursor-shape protocol's shape for a CSS cursor name; none when it has none.
std::optional<std::uint32_t> cursor_shape(std::string_view css_name);

// A custom cursor: its own surface holding the image.
class WaylandCursor final : public el::cursor::OsCursor {
 public:
  WaylandCursor(std::shared_ptr<Connection> connection, wl_surface* surface, wl_buffer* buffer,
                el::cursor::PixelPoint hotspot);
  ~WaylandCursor() override;
  WaylandCursor(const WaylandCursor&) = delete;
  WaylandCursor& operator=(const WaylandCursor&) = delete;

  static std::expected<std::shared_ptr<const WaylandCursor>, std::string> create(
      std::shared_ptr<Connection> connection, const pixels::RgbaImage& image, el::cursor::PixelPoint hotspot);

  // Shows the cursor for the pointer that entered with `serial`.
  void apply(wl_pointer* pointer, std::uint32_t serial) const;

 private:
  std::shared_ptr<Connection> connection_;
  wl_surface* surface_ = nullptr;
  wl_buffer* buffer_ = nullptr;
  el::cursor::PixelPoint hotspot_;
};

}  // namespace kelp::platform::wayland
