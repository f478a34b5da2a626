#pragma once
// An overlay as a surface of the compositor's wlr layer shell, in the overlay
// layer, anchored to edges of an output; the compositor positions it. kelp
// talks to the compositor for it directly, on the windowing layer's
// connection but with an event queue of its own. UI thread only.

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/error.h"
#include "kelp/windows/overlay/input_mode.h"
#include "kelp/windows/overlay/input_shape.h"
#include "kelp/el/cursor.h"
#include "kelp/windows/overlay/layer_seat.h"
#include "kelp/windows/overlay/layer_watch.h"
#include "kelp/windows/overlay/placement.h"
#include "kelp/windows/overlay/pointer_events.h"

struct wl_display;
struct wl_event_queue;
struct wl_registry;
struct wl_compositor;
struct wl_surface;
struct wl_output;
struct wl_seat;
struct wl_pointer;
struct wl_touch;
struct wl_keyboard;
struct wp_cursor_shape_manager_v1;
struct wp_cursor_shape_device_v1;
struct zwlr_layer_shell_v1;
struct zwlr_layer_surface_v1;

namespace kelp::windows::overlay {

// An input region rectangle in surface points.
struct RegionRect {
  std::int32_t x = 0, y = 0, width = 0, height = 0;
  bool operator==(const RegionRect&) const = default;
};
struct WholeSurface {
  bool operator==(const WholeSurface&) const = default;
};
using InputRegion = std::variant<WholeSurface, std::vector<RegionRect>>;

// The region for `input` (the declared mode) from the view's rectangles:
// the whole surface, the rectangles taken outward to whole points (empty ones
// dropped), or nothing at all (pointer input passes through).
InputRegion input_region(InputMode input, bool interactive, std::span<const PointRect> rects);

struct LayerSpec {
  std::string name;  // the layer-shell namespace
  Size size;
  Declared declared;
  std::optional<PositionMode> mode;
  InputMode input = InputMode::PassThrough;  // declared
  bool interactive = false;
  bool keyboard = false;
  std::function<void()> waker;  // empty: no watch thread
};

class LayerSurface {
  struct Key {};

 public:
  explicit LayerSurface(Key) {}
  ~LayerSurface();
  LayerSurface(const LayerSurface&) = delete;
  LayerSurface& operator=(const LayerSurface&) = delete;

  // Binds the compositor and the layer shell, makes the surface (with an
  // empty input region), places it and waits for the first configuration.
  // Fails on a compositor without the layer shell and when the surface is
  // closed before its first configuration.
  static std::expected<std::unique_ptr<LayerSurface>, base::Error> create(wl_display* display, const LayerSpec& spec);

  // Sends size, anchor and margins; the caller commits.
  void place(Size size, const Declared& declared, const std::optional<PositionMode>& mode);
  // Sends the input region when it changed; answers whether it was sent.
  bool set_input_region(std::span<const PointRect> rects);
  // The effective mode; the seat's pointer is taken exactly when it is not pass-through.
  void set_input_mode(InputMode mode);
  // The input read from the seat since the last call, in arrival order.
  std::vector<OverlayInputEvent> take_events() { return input_seat_.take_events(); }
  // Shows `cursor` over the surface while the seat's pointer is on it: the
  // hidden cursor always, the others as cursor shapes when the compositor has them.
  void set_cursor(const el::Cursor& cursor);
  // Asks for keyboard focus on demand (protocol version 4 and later).
  bool request_keyboard();
  // Dispatches the queue's pending events without blocking and flushes.
  void pump();
  void commit();

  wl_display* display() const { return display_; }
  wl_surface* surface() const { return surface_; }
  std::uint32_t shell_version() const { return shell_version_; }
  bool configured() const { return configured_; }
  bool closed() const { return closed_; }
  // Whether a pointer, touch or keyboard object of the seat was made.
  bool has_seat_input() const { return pointer_ != nullptr || touch_ != nullptr || keyboard_ != nullptr; }
  bool keyboard_focus() const { return input_seat_.keyboard_focus(); }
  bool has_cursor_shapes() const { return shapes_ != nullptr; }
  // The cursor last sent since the pointer entered; none before the first.
  const std::optional<el::Cursor>& applied_cursor() const { return input_seat_.applied_cursor(); }
  // The compositor's last size; a zero side leaves the overlay's own.
  std::uint32_t configured_width() const { return width_; }
  std::uint32_t configured_height() const { return height_; }

 private:
  wl_display* display_ = nullptr;
  wl_event_queue* queue_ = nullptr;
  wl_display* wrapper_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_compositor* compositor_ = nullptr;
  zwlr_layer_shell_v1* shell_ = nullptr;
  std::uint32_t shell_version_ = 0;
  wl_surface* surface_ = nullptr;
  zwlr_layer_surface_v1* layer_ = nullptr;
  InputMode input_ = InputMode::PassThrough;
  bool interactive_ = false;
  bool configured_ = false;
  bool closed_ = false;
  std::uint32_t width_ = 0, height_ = 0;
  std::optional<InputRegion> applied_;
  std::unique_ptr<LayerWatch> watch_;

  // The seat: pointer, touch and keyboard input for the overlay's surface.
  void bind_seat();
  void apply_capabilities();
  void release_pointer();
  void release_touch();
  void release_keyboard();
  std::uint32_t seat_name_ = 0, seat_version_ = 0;
  wl_seat* seat_ = nullptr;
  std::uint32_t capabilities_ = 0;
  wl_pointer* pointer_ = nullptr;
  wp_cursor_shape_manager_v1* shapes_ = nullptr;
  wp_cursor_shape_device_v1* shape_device_ = nullptr;
  wl_touch* touch_ = nullptr;
  wl_keyboard* keyboard_ = nullptr;
  bool wants_pointer_ = false;
  bool wants_keyboard_ = false;
  LayerSeat input_seat_;

  friend struct LayerListeners;
};

}  // namespace kelp::windows::overlay
