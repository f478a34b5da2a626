#pragma once
// A surface that an overlay places, shapes and reads itself (a layer surface,
// an XWayland window), seen as a platform window so that the GPU surface and
// the overlay's drawing treat it like any other window. It takes no window
// commands and receives no window events through the loop; each kind answers
// only what it has: its handle, size, scale, visibility and GPU surface.

#include <string_view>

#include "kelp/platform/window.h"

namespace kelp::windows::overlay {

class OverlaySurfaceWindow : public platform::PlatformWindow {
 public:
  platform::WindowId id() const override { return 0; }
  void request_redraw() override {}
  void pre_present_notify() override {}
  void set_visible(bool) override {}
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
  std::expected<void, base::Error> drag_window() override { return std::unexpected(base::Error(drag_refusal())); }
  std::optional<platform::PhysicalPosition> inner_position() const override { return std::nullopt; }
  std::optional<platform::PhysicalPosition> outer_position() const override { return std::nullopt; }
  void set_outer_position(platform::PhysicalPosition) override {}
  platform::PhysicalSize outer_size() const override { return inner_size(); }
  std::optional<platform::PhysicalSize> request_inner_size(platform::Size) override { return std::nullopt; }
  void set_min_inner_size(std::optional<platform::Size>) override {}
  void set_max_inner_size(std::optional<platform::Size>) override {}
  void set_resizable(bool) override {}
  platform::WindowButtons enabled_buttons() const override { return {false, false, false}; }
  void set_decorations(bool) override {}
  void set_window_level(platform::WindowLevel) override {}
  void set_title(std::string_view) override {}
  std::optional<platform::Theme> theme() const override { return std::nullopt; }
  std::optional<platform::Display> current_display() const override { return std::nullopt; }
  bool transparent() const override { return true; }
  void set_cursor_icon(std::string_view) override {}
  void set_custom_cursor(const el::cursor::CursorHandle&) override {}
  void set_ime_allowed(bool) override {}
  void set_ime_cursor_area(platform::PhysicalPosition, platform::PhysicalSize) override {}
  std::expected<void, base::Error> set_cursor_hittest(bool) override { return {}; }

 protected:
  // Why the surface cannot be dragged like a window.
  virtual const char* drag_refusal() const = 0;
};

}  // namespace kelp::windows::overlay
