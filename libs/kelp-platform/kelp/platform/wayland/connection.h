#pragma once
// One connection to the Wayland compositor: the globals bound from its
// registry, its outputs, the seat's pointer and keyboard, the windows that
// live on it, and the window events its listeners produced that the event loop
// has not delivered yet. UI thread only.

#include <wayland-client.h>

#include <chrono>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "kelp/platform/display.h"
#include "kelp/platform/events.h"
#include "kelp/platform/pinch.h"
#include "kelp/platform/wayland/keyboard.h"
#include "kelp/platform/window.h"

struct xdg_wm_base;
struct zxdg_decoration_manager_v1;
struct xdg_activation_v1;
struct wp_fractional_scale_manager_v1;
struct wp_viewporter;
struct zwp_text_input_manager_v3;
struct zwp_text_input_v3;
struct wp_cursor_shape_manager_v1;
struct wp_cursor_shape_device_v1;
struct zwp_pointer_gestures_v1;
struct zwp_pointer_gesture_pinch_v1;

namespace kelp::platform::wayland {

// Whether the compositor at the other end of `display` went away or broke the
// connection: nothing made on it from then on can work, and a GPU surface or
// swapchain asked for on it may take the driver down.
bool hung_up(wl_display* display);

class Connection;
class WaylandWindow;

struct Output {
  Connection* connection = nullptr;
  wl_output* output = nullptr;
  std::uint32_t name = 0;  // the registry name
  double scale = 1.0;
  Display display;  // as of the last done event
  Display pending;
};

// Held keys repeat on the client's side at the rate the compositor asks for.
struct KeyRepeat {
  std::int32_t rate = 0;  // keys per second; 0: no repeat
  std::chrono::milliseconds delay{600};
  std::optional<std::uint32_t> key;  // the evdev key that repeats
  WindowId window = 0;
  Instant next{};
};

// A finger on the seat's touch screen: the window it came down on, that window's scale
// then, and its last position in the window's pixels.
struct TouchPoint {
  WindowId window = 0;
  double scale = 1.0;
  double x = 0, y = 0;
};
struct Touches {
  wl_touch* touch = nullptr;
  std::map<std::int32_t, TouchPoint> down;  // by the compositor's id of the finger
};

// The touchpad's pinch: the window it began over and its track.
struct PointerPinch {
  zwp_pointer_gesture_pinch_v1* gesture = nullptr;
  std::optional<WindowId> window;
  PinchTrack track;
};

struct Pointer {
  wl_pointer* pointer = nullptr;
  PointerPinch pinch;
  wp_cursor_shape_device_v1* shape_device = nullptr;
  WaylandWindow* focus = nullptr;
  std::uint32_t enter_serial = 0;
  // One pointer frame's axis values, sent together at its end.
  double axis[2] = {0, 0};
  std::int32_t discrete[2] = {0, 0};
  bool axis_seen = false;
  bool axis_stopped = false;
  std::optional<std::uint32_t> source;
};

class Connection {
 public:
  // Connects to the compositor named `name` (a socket name or path; none:
  // WAYLAND_DISPLAY) and reads its globals; fails without the compositor, shm,
  // or xdg_wm_base globals.
  static std::expected<std::shared_ptr<Connection>, base::Error> open(const char* name = nullptr);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  wl_display* display() const { return display_; }

  // Globals (null when the compositor does not offer them).
  wl_compositor* compositor = nullptr;
  std::uint32_t compositor_version = 0;
  wl_shm* shm = nullptr;
  xdg_wm_base* wm_base = nullptr;
  zxdg_decoration_manager_v1* decorations = nullptr;
  xdg_activation_v1* activation = nullptr;
  wp_fractional_scale_manager_v1* fractional_scale = nullptr;
  wp_viewporter* viewporter = nullptr;
  zwp_text_input_manager_v3* text_input_manager = nullptr;
  wp_cursor_shape_manager_v1* cursor_shapes = nullptr;
  zwp_pointer_gestures_v1* pointer_gestures = nullptr;
  wl_seat* seat = nullptr;

  // Whether the registry announced a global of `interface` (any version).
  bool offers(const std::string& interface) const { return announced_.contains(interface); }

  std::vector<Display> displays() const;
  const Output* output(const wl_output* output) const;

  // The windows on this connection, by their surfaces.
  void add_window(wl_surface* surface, WaylandWindow* window) { windows_[surface] = window; }
  void remove_window(wl_surface* surface);
  WaylandWindow* window(wl_surface* surface) const;
  WaylandWindow* window(WindowId id) const;

  // Window events waiting for the loop, in order.
  void deliver(WindowId id, WindowEvent event) { deliveries_.emplace_back(id, std::move(event)); }
  std::vector<std::pair<WindowId, WindowEvent>> take_deliveries() { return std::exchange(deliveries_, {}); }
  void request_redraw(WindowId id) { redraws_.insert(id); }
  std::set<WindowId> take_redraws() { return std::exchange(redraws_, {}); }
  bool has_work() const { return !deliveries_.empty() || !redraws_.empty(); }

  // The serial of the last input event, for requests that need one.
  std::uint32_t last_serial = 0;
  Keyboard keyboard;
  WaylandWindow* keyboard_focus = nullptr;
  KeyRepeat repeat;
  Pointer pointer;
  Touches touch;
  zwp_text_input_v3* text_input = nullptr;
  WaylandWindow* text_input_focus = nullptr;

  // Registry and seat listeners (registry.cpp, seat.cpp).
  void on_global(wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version);
  void on_global_remove(std::uint32_t name);
  void on_seat_capabilities(std::uint32_t capabilities);
  // The seat gained or lost its touch screen (touch.cpp).
  void on_touch_capability(bool present);
  // The pointer's pinch gesture, asked for once both the pointer and the
  // gestures global are there, and let go with the pointer (pointer_gestures.cpp).
  void ensure_pinch();
  void release_pinch();
  // An output's properties changed (its scale among them).
  void on_output_done(wl_output* output);
  // Forgets a window the seat's objects point at.
  void forget(WaylandWindow* window);

  std::vector<std::unique_ptr<Output>> outputs;

 private:
  Connection() = default;

  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_keyboard* keyboard_ = nullptr;
  std::set<std::string> announced_;
  std::map<wl_surface*, WaylandWindow*> windows_;
  std::vector<std::pair<WindowId, WindowEvent>> deliveries_;
  std::set<WindowId> redraws_;
};

}  // namespace kelp::platform::wayland
