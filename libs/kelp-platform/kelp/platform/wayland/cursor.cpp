/*
 * Gives the pointer a look in one of two ways. cursor_shape turns a CSS name into a number of the
 * cursor-shape protocol, so the compositor draws the cursor itself. WaylandCursor is for custom
 * images: create converts straight RGBA to pre-multiplied ARGB in a memory file, wraps that in a
 * wl_buffer and commits it to a surface of its own. The finished object owns surface and buffer,
 * and apply can then hand the surface to a pointer any number of times.
 */
#include "kelp/platform/wayland/cursor.h"

#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <utility>

#include <cursor-shape-v1-client-protocol.h>

#include "base/unique_fd.h"

namespace kelp::platform::wayland {

std::optional<std::uint32_t> cursor_shape(std::string_view css_name) {
  // The array size has to equal the number of rows. A spare slot would hold an empty name paired
  // with 0, and an empty css_name would then match it; a row too many does not compile.
  static constexpr std::array<std::pair<std::string_view, std::uint32_t>, 34> shapes{{
      {"default", WP_CURSOR_SHAPE_DEVICE_V1_SHAPE_DEFAULT},
      {"context-menu", WP_CURSOR_SHAPE_DEVICE_V1_SHAPE_CONTEXT_MENU},
      {"help", WP_CURSOR_SHAPE_DEVICE_V1_SHAPE_HELP},
      {"pointer", WP_CURSOR_SHAPE_DEVICE_V1_SHAPE_POINTER},
      {"progress", WP_CURSOR_SHAPE_DEVICE_V1_SHAPE_PROGRESS},
      {"wait", WP_CURSOR_SHAPE_DEVICE_V1_SHAPE_WAIT},
      {"cell", WP_CURSOR_SHAPE_DEVICE_V1_SHAPE_CELL},
      {"crosshair", WP_CURSOR_SHAPE_DEVICE_V1_SHAPE_CROSSHAIR},
      {"text", WP_CURSOR_SHAPE_DEVICE_V1_SHAPE_TEXT},
      {"vertical-text", WP_CURSOR_SHAPE_DEVICE_V1_SHAPE_VERTICAL_TEXT},
      {"alias", WP_CURSOR_SHAPE_DEVICE_V1_SHAPE_ALIAS},
      {"copy", WP_CURSOR_SHAPE_DEVICE_V1_SHAPE_COPY},
      {"move", WP_CURSOR_SHAPE_DEVICE_V1_SHAPE_MOVE},
      {"no-drop", WP_CURSOR_SHAPE_DEVICE_V1_SHAPE_NO_DROP},
      {"not-allowed", WP_CURSOR_SHAPE_DEVICE_V1_SHAPE_NOT_ALLOWED},
      {"grab", WP_CURSOR_SHAPE_DEVICE_V1_SHAPE_GRAB},
      {"grabbing", WP_CURSOR_SHAPE_DEVICE_V1_SHAPE_GRABBING},
      {"e-resize", WP_CURSOR_SHAPE_DEVICE_V1_SHAPE_E_RESIZE},
      {"n-resize", WP_CURSOR_SHAPE_DEVICE_V1_SHAPE_N_RESIZE},
      {"ne-resize", WP_CURSOR_SHAPE_DEVICE_V1_SHAPE_NE_RESIZE},
      {"nw-resize", WP_CURSOR_SHAPE_DEVICE_V1_SHAPE_NW_RESIZE},
      {"s-resize", WP_CURSOR_SHAPE_DEVICE_V1_SHAPE_S_RESIZE},
      {"se-resize", WP_CURSOR_SHAPE_DEVICE_V1_SHAPE_SE_RESIZE},
      {"sw-resize", WP_CURSOR_SHAPE_DEVICE_V1_SHAPE_SW_RESIZE},
      {"w-resize", WP_CURSOR_SHAPE_DEVICE_V1_SHAPE_W_RESIZE},
      {"ew-resize", WP_CURSOR_SHAPE_DEVICE_V1_SHAPE_EW_RESIZE},
      {"ns-resize", WP_CURSOR_SHAPE_DEVICE_V1_SHAPE_NS_RESIZE},
      {"nesw-resize", WP_CURSOR_SHAPE_DEVICE_V1_SHAPE_NESW_RESIZE},
      {"nwse-resize", WP_CURSOR_SHAPE_DEVICE_V1_SHAPE_NWSE_RESIZE},
      {"col-resize", WP_CURSOR_SHAPE_DEVICE_V1_SHAPE_COL_RESIZE},
      {"row-resize", WP_CURSOR_SHAPE_DEVICE_V1_SHAPE_ROW_RESIZE},
      {"all-scroll", WP_CURSOR_SHAPE_DEVICE_V1_SHAPE_ALL_SCROLL},
      {"zoom-in", WP_CURSOR_SHAPE_DEVICE_V1_SHAPE_ZOOM_IN},
      {"zoom-out", WP_CURSOR_SHAPE_DEVICE_V1_SHAPE_ZOOM_OUT},
  }};
  // Exact, case-sensitive comparison: "grab" matches and "Grab" does not. A scan is enough for a
  // table this small.
  for (const auto& [name, shape] : shapes) {
    if (name == css_name) return shape;
  }
  return std::nullopt;
}

// Takes over the surface and the buffer, which the destructor destroys. The shared connection
// keeps the display open for as long as the cursor lives.
WaylandCursor::WaylandCursor(std::shared_ptr<Connection> connection, wl_surface* surface, wl_buffer* buffer,
                             el::cursor::PixelPoint hotspot)
    : connection_(std::move(connection)), surface_(surface), buffer_(buffer), hotspot_(hotspot) {}

// The members go after this body has run, so connection_ still holds the display open while the
// two destroy requests are made.
WaylandCursor::~WaylandCursor() {
  wl_surface_destroy(surface_);
  wl_buffer_destroy(buffer_);
}

std::expected<std::shared_ptr<const WaylandCursor>, std::string> WaylandCursor::create(
    std::shared_ptr<Connection> connection, const pixels::RgbaImage& image, el::cursor::PixelPoint hotspot) {
  // The product is worked out in std::size_t, so large dimensions do not wrap at 32 bits. A 24 x
  // 24 image must bring exactly 2304 bytes; the loop below indexes the pixels on the strength of
  // this check.
  if (image.width == 0 || image.height == 0 || image.pixels.size() != std::size_t{image.width} * image.height * 4) {
    return std::unexpected(std::string("the cursor image is empty or the wrong size"));
  }
  const std::size_t stride = std::size_t{image.width} * 4;
  const std::size_t size = stride * image.height;
  base::UniqueFd fd(memfd_create("kelp-cursor", MFD_CLOEXEC));
  // A new memfd has no length, and touching mapped pages beyond the end of a file raises SIGBUS,
  // so it is grown before it is mapped. The UniqueFd closes the descriptor on each return from
  // here on.
  if (!fd.open() || ftruncate(fd.get(), static_cast<off_t>(size)) != 0) {
    return std::unexpected(std::string("could not make shared memory for a cursor"));
  }
  void* map = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
  if (map == MAP_FAILED) return std::unexpected(std::string("could not map shared memory for a cursor"));
  // ARGB8888 little-endian (B, G, R, A in memory), pre-multiplied.
  auto* out = static_cast<std::uint8_t*>(map);
  // Adding 127 before dividing by 255 rounds to the nearest value: a channel of 200 at alpha 128
  // gives (25600 + 127) / 255 = 100. Alpha 255 leaves the channel as it was, alpha 0 clears it,
  // and no channel ends up above its alpha, as pre-multiplied data requires.
  for (std::size_t i = 0; i < size; i += 4) {
    const unsigned a = image.pixels[i + 3];
    out[i + 0] = static_cast<std::uint8_t>((image.pixels[i + 2] * a + 127) / 255);
    out[i + 1] = static_cast<std::uint8_t>((image.pixels[i + 1] * a + 127) / 255);
    out[i + 2] = static_cast<std::uint8_t>((image.pixels[i + 0] * a + 127) / 255);
    out[i + 3] = static_cast<std::uint8_t>(a);
  }
  // The pixels stay in the memory file; only this process's view of them goes.
  munmap(map, size);
  wl_shm_pool* pool = wl_shm_create_pool(connection->shm, fd.get(), static_cast<std::int32_t>(size));
  wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, static_cast<std::int32_t>(image.width),
                                                static_cast<std::int32_t>(image.height),
                                                static_cast<std::int32_t>(stride), WL_SHM_FORMAT_ARGB8888);
  // The buffer keeps the pool's memory alive on the compositor's side, so the pool object is not
  // needed past this point.
  wl_shm_pool_destroy(pool);
  wl_surface* surface = wl_compositor_create_surface(connection->compositor);
  // Attach and damage are only pending state on the surface; the commit makes them take effect
  // together.
  wl_surface_attach(surface, buffer, 0, 0);
  wl_surface_damage(surface, 0, 0, static_cast<std::int32_t>(image.width), static_cast<std::int32_t>(image.height));
  wl_surface_commit(surface);
  return std::make_shared<const WaylandCursor>(std::move(connection), surface, buffer, hotspot);
}

// The serial must be that of the pointer's latest enter event, or the compositor ignores the
// request. The hotspot is in surface coordinates, which equal image pixels here because no buffer
// scale is set.
void WaylandCursor::apply(wl_pointer* pointer, std::uint32_t serial) const {
  wl_pointer_set_cursor(pointer, serial, surface_, static_cast<std::int32_t>(hotspot_.x),
                        static_cast<std::int32_t>(hotspot_.y));
}

}  // namespace kelp::platform::wayland
