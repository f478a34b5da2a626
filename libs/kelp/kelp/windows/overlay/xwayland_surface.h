/*
 * Adapts an XWayland overlay window to the PlatformWindow interface. Handle, size and scale are
 * read from the wrapped window at each call, so they follow its current state. Most other queries
 * give fixed answers and the setters do nothing, which lets general window code call them without
 * special cases for overlays.
 */
#pragma once
// An XWayland overlay window seen as a platform window, so that the GPU
// surface and the overlay's drawing treat it like any other window. kelp
// places, shapes and reads it itself on its own X11 connection; it takes no
// window commands and receives no window events through the loop.

#include <memory>

#include "kelp/platform/window.h"
#include "kelp/windows/overlay/xwayland.h"

namespace kelp::windows::overlay {

// Owns the wrapped window for its whole life. The pointer must not be null, because the accessors
// dereference it unchecked.
class XWaylandSurface final : public platform::PlatformWindow {
 public:
  explicit XWaylandSurface(std::unique_ptr<xwayland::XWaylandWindow> window) : window_(std::move(window)) {}

  // Hands out a mutable reference from a const method: constness covers the adapter, not the
  // window behind it.
  xwayland::XWaylandWindow& x11() const { return *window_; }

  // Every instance returns 0, so this id cannot tell one overlay from another or serve as a unique
  // key.
  platform::WindowId id() const override { return 0; }
  // The handle lends the connection and window id without transferring them; a user of it must not
  // outlast this object.
  platform::NativeWindowHandle native_handle() const override {
    return platform::XcbWindowHandle{.connection = window_->xcb(), .window = window_->xid()};
  }
  void request_redraw() override {}
  void pre_present_notify() override {}
  void set_visible(bool) override {}
  // A fixed answer, unaffected by set_visible, which is a no-op above.
  std::optional<bool> is_visible() const override { return true; }
  void focus_window() override {}
  void request_user_attention(bool) override {}
  void activate_with_token(std::string_view) override {}
  bool has_focus() const override { return false; }
  void set_minimized(bool) override {}
  std::optional<bool> is_minimized() const override { return false; }
  void set_maximized(bool) override {}
  bool is_maximized() const override { return false; }
  void set_fullscreen(bool) override {}
  bool is_fullscreen() const override { return false; }
  // Reports an error where the setters stay silent, so a caller learns that no drag has started.
  std::expected<void, base::Error> drag_window() override {
    return std::unexpected(base::Error("an overlay window is placed by its overlay"));
  }
  // Positions are unknown through this interface, and an empty result says so rather than
  // suggesting the origin.
  std::optional<platform::PhysicalPosition> inner_position() const override { return std::nullopt; }
  std::optional<platform::PhysicalPosition> outer_position() const override { return std::nullopt; }
  void set_outer_position(platform::PhysicalPosition) override {}
  platform::PhysicalSize inner_size() const override { return {window_->width(), window_->height()}; }
  // The overlay has no frame, so both sizes are the same.
  platform::PhysicalSize outer_size() const override { return inner_size(); }
  // The size is not changed, and the empty result gives the caller no new size to use.
  std::optional<platform::PhysicalSize> request_inner_size(platform::Size) override { return std::nullopt; }
  void set_min_inner_size(std::optional<platform::Size>) override {}
  void set_max_inner_size(std::optional<platform::Size>) override {}
  void set_resizable(bool) override {}
  platform::WindowButtons enabled_buttons() const override { return {false, false, false}; }
  void set_decorations(bool) override {}
  void set_window_level(platform::WindowLevel) override {}
  void set_title(std::string_view) override {}
  float scale_factor() const override { return window_->scale(); }
  std::optional<platform::Theme> theme() const override { return std::nullopt; }
  std::optional<platform::Display> current_display() const override { return std::nullopt; }
  bool transparent() const override { return true; }
  void set_cursor_icon(std::string_view) override {}
  void set_custom_cursor(const el::cursor::CursorHandle&) override {}
  void set_ime_allowed(bool) override {}
  void set_ime_cursor_area(platform::PhysicalPosition, platform::PhysicalSize) override {}
  // Reports success but changes nothing; the area that takes input is not controlled through this
  // call.
  std::expected<void, base::Error> set_cursor_hittest(bool) override { return {}; }
  std::expected<VkSurfaceKHR, base::Error> create_vulkan_surface(VkInstance instance) const override;

 private:
  std::unique_ptr<xwayland::XWaylandWindow> window_;
};

}  // namespace kelp::windows::overlay
