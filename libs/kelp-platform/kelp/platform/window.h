#pragma once
// A platform window: the operations the window and overlay hosts ask of it.
// UI thread only; every operation may be called at any time after creation.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <vulkan/vulkan.h>

#include "base/error.h"
#include "kelp/el/cursor_os.h"
#include "kelp/platform/display.h"
#include "kelp/platform/events.h"
#include "kelp/platform/geometry.h"
#include "kelp/platform/window_attributes.h"

namespace kelp::platform {

class EventLoop;

using WindowId = std::uint64_t;

// The native objects behind a window, for code that talks to the platform
// directly (the X11 overlay companion, Vulkan).
struct XcbWindowHandle {
  void* connection = nullptr;  // xcb_connection_t*
  std::uint32_t window = 0;
  std::uint32_t root = 0;
  bool operator==(const XcbWindowHandle&) const = default;
};
struct WaylandWindowHandle {
  void* display = nullptr;  // wl_display*
  void* surface = nullptr;  // wl_surface*
  bool operator==(const WaylandWindowHandle&) const = default;
};
using NativeWindowHandle = std::variant<XcbWindowHandle, WaylandWindowHandle>;

class PlatformWindow : public el::cursor::CursorWindow {
 public:
  ~PlatformWindow() override = default;

  virtual WindowId id() const = 0;
  virtual NativeWindowHandle native_handle() const = 0;

  // A RedrawRequested event follows in this loop iteration, after the other
  // events (several requests give one event).
  virtual void request_redraw() = 0;
  // The frame about to be presented was drawn for the last redraw.
  virtual void pre_present_notify() = 0;

  virtual void set_visible(bool visible) = 0;
  // Whether the window is mapped; none when the platform cannot tell.
  virtual std::optional<bool> is_visible() const = 0;
  // Ask the window manager to raise and focus the window.
  virtual void focus_window() = 0;
  virtual void request_user_attention(bool urgent) = 0;
  // Take the focus with an activation token (X11: the startup id).
  virtual void activate_with_token(std::string_view token) = 0;
  virtual bool has_focus() const = 0;

  virtual void set_minimized(bool minimized) = 0;
  // None when the platform cannot tell.
  virtual std::optional<bool> is_minimized() const = 0;
  virtual void set_maximized(bool maximized) = 0;
  virtual bool is_maximized() const = 0;
  virtual void set_fullscreen(bool fullscreen) = 0;
  virtual bool is_fullscreen() const = 0;
  // Start a window move by the pointer (held button).
  virtual std::expected<void, base::Error> drag_window() = 0;

  // Positions exist on X11 only; none elsewhere.
  virtual std::optional<PhysicalPosition> inner_position() const = 0;
  virtual std::optional<PhysicalPosition> outer_position() const = 0;
  virtual void set_outer_position(PhysicalPosition position) = 0;
  virtual PhysicalSize inner_size() const = 0;
  virtual PhysicalSize outer_size() const = 0;
  // Asks for a new inner size; the new size when it applied at once, else
  // none (a Resized event follows).
  virtual std::optional<PhysicalSize> request_inner_size(Size size) = 0;
  virtual void set_min_inner_size(std::optional<Size> size) = 0;
  virtual void set_max_inner_size(std::optional<Size> size) = 0;
  virtual void set_resizable(bool resizable) = 0;
  virtual WindowButtons enabled_buttons() const = 0;
  virtual void set_decorations(bool decorations) = 0;
  virtual void set_window_level(WindowLevel level) = 0;
  virtual void set_title(std::string_view title) = 0;

  // Device pixels per point (CursorWindow's question too).
  float scale_factor() const override = 0;
  // The window's theme when the platform tells one.
  virtual std::optional<Theme> theme() const = 0;
  // The display that holds most of the window.
  virtual std::optional<Display> current_display() const = 0;
  // Whether the window's surface has an alpha channel.
  virtual bool transparent() const = 0;
  // Whether the display server lost some of the window's pixels (an X11 window
  // exposed) since the last call; a frame put in pieces must then be put whole.
  virtual bool take_exposed() { return false; }

  // Cursors: CursorWindow's named icons by CSS name, and custom cursors made
  // by the loop (`EventLoop::create_custom_cursor`).
  void set_cursor_icon(std::string_view css_name) override = 0;
  void set_custom_cursor(const el::cursor::CursorHandle& cursor) override = 0;

  // Input method: whether the window takes composed text, and where the text
  // cursor is (physical pixels, window-relative).
  virtual void set_ime_allowed(bool allowed) = 0;
  virtual void set_ime_cursor_area(PhysicalPosition position, PhysicalSize size) = 0;

  // Whether pointer input hits the window (false: it passes through to what
  // lies below).
  virtual std::expected<void, base::Error> set_cursor_hittest(bool hittest) = 0;

  // A Vulkan surface of the window on `instance` (which enabled the backend's
  // surface extension); the caller owns it.
  virtual std::expected<VkSurfaceKHR, base::Error> create_vulkan_surface(VkInstance instance) const = 0;
};

namespace window {

// Creates a platform window on the loop's display.
std::expected<std::shared_ptr<PlatformWindow>, base::Error> create_platform_window(EventLoop& loop,
                                                                                   const WindowAttributes& attributes);

// Names the window with the application identifier: its class and instance
// names on X11, its application id on Wayland.
void set_app_id(WindowAttributes& attributes, std::string_view app_id);

}  // namespace window

}  // namespace kelp::platform
