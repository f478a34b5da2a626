#pragma once
// A platform window on Wayland: a wl_surface with the xdg-shell toplevel role
// (created while the window is shown), server-side decorations when asked,
// fractional or integer scale, frame callbacks that pace redraws, activation
// tokens and the text-input seat's composed text.

#include <wayland-client.h>

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "kelp/platform/wayland/connection.h"
#include "kelp/platform/window.h"

struct xdg_surface;
struct xdg_toplevel;
struct zxdg_toplevel_decoration_v1;
struct wp_fractional_scale_v1;
struct wp_viewport;
struct xdg_activation_token_v1;

namespace kelp::platform::wayland {

class WaylandWindow final : public PlatformWindow {
  struct Key {};

 public:
  WaylandWindow(Key, std::shared_ptr<Connection> connection, const WindowAttributes& attributes);
  ~WaylandWindow() override;
  WaylandWindow(const WaylandWindow&) = delete;
  WaylandWindow& operator=(const WaylandWindow&) = delete;

  // Makes the window; a visible one is mapped and has its first configuration
  // (its size) when this returns.
  static std::expected<std::shared_ptr<WaylandWindow>, base::Error> create(std::shared_ptr<Connection> connection,
                                                                           const WindowAttributes& attributes);

  wl_surface* surface() const { return surface_; }
  // Whether a presented frame still waits for the compositor's frame callback.
  bool frame_pending() const { return frame_ != nullptr; }

  WindowId id() const override { return id_; }
  NativeWindowHandle native_handle() const override;
  void request_redraw() override;
  void pre_present_notify() override;
  void set_visible(bool visible) override;
  std::optional<bool> is_visible() const override { return mapped_; }
  void focus_window() override;
  void request_user_attention(bool urgent) override;
  void activate_with_token(std::string_view token) override;
  bool has_focus() const override { return focused_; }
  void set_minimized(bool minimized) override;
  std::optional<bool> is_minimized() const override { return std::nullopt; }
  void set_maximized(bool maximized) override;
  bool is_maximized() const override { return maximized_; }
  void set_fullscreen(bool fullscreen) override;
  bool is_fullscreen() const override { return fullscreen_; }
  std::expected<void, base::Error> drag_window() override;
  std::optional<PhysicalPosition> inner_position() const override { return std::nullopt; }
  std::optional<PhysicalPosition> outer_position() const override { return std::nullopt; }
  void set_outer_position(PhysicalPosition) override {}
  PhysicalSize inner_size() const override;
  PhysicalSize outer_size() const override { return inner_size(); }
  std::optional<PhysicalSize> request_inner_size(Size size) override;
  void set_min_inner_size(std::optional<Size> size) override;
  void set_max_inner_size(std::optional<Size> size) override;
  void set_resizable(bool resizable) override;
  WindowButtons enabled_buttons() const override { return buttons_; }
  void set_decorations(bool decorations) override;
  void set_window_level(WindowLevel) override {}
  void set_title(std::string_view title) override;
  float scale_factor() const override { return static_cast<float>(scale_); }
  std::optional<Theme> theme() const override { return std::nullopt; }
  std::optional<Display> current_display() const override;
  bool transparent() const override { return transparent_; }
  void set_cursor_icon(std::string_view css_name) override;
  void set_custom_cursor(const el::cursor::CursorHandle& cursor) override;
  void set_ime_allowed(bool allowed) override;
  void set_ime_cursor_area(PhysicalPosition position, PhysicalSize size) override;
  std::expected<void, base::Error> set_cursor_hittest(bool hittest) override;
  std::expected<VkSurfaceKHR, base::Error> create_vulkan_surface(VkInstance instance) const override;

  // What the connection's listeners tell the window.
  void note_focus(bool focused) { focused_ = focused; }
  void pointer_entered(std::uint32_t serial);
  void output_gone(wl_output* output);
  void output_changed(wl_output* output);
  void text_input_entered();
  void text_input_left();
  void text_input_preedit(std::string text, std::int32_t begin, std::int32_t end);
  void text_input_commit(std::string text);
  void text_input_done();

  // Listener entries (window.cpp).
  void on_toplevel_configure(std::int32_t width, std::int32_t height, wl_array* states);
  void on_surface_configure(std::uint32_t serial);
  void on_close() { connection_->deliver(id_, CloseRequested{}); }
  void on_frame_done();
  void on_preferred_scale(std::uint32_t scale120);
  void on_output_enter(wl_output* output);
  void on_output_leave(wl_output* output);
  void on_activation_token(const char* token);

 private:
  // Gives the surface its toplevel role and waits for its first
  // configuration; false when the connection broke meanwhile.
  bool map();
  void unmap();
  void apply_size_limits();
  void apply_decorations();
  void apply_viewport();
  void apply_cursor();
  // Applies a new scale; true when it changed.
  bool set_scale(double scale);
  // Without fractional scales: the largest scale of the outputs the surface is on.
  void refresh_output_scale();
  double logical(const Size& size, bool width) const;
  void ask_activation();
  void send_text_input_state();

  std::shared_ptr<Connection> connection_;
  WindowId id_ = 0;
  wl_surface* surface_ = nullptr;
  xdg_surface* xdg_surface_ = nullptr;
  xdg_toplevel* toplevel_ = nullptr;
  zxdg_toplevel_decoration_v1* decoration_ = nullptr;
  wp_fractional_scale_v1* fractional_ = nullptr;
  wp_viewport* viewport_ = nullptr;
  wl_callback* frame_ = nullptr;
  bool redraw_after_frame_ = false;
  // The activation token asked for and not answered yet: a compositor that goes
  // away first never answers, and the window destroys it.
  xdg_activation_token_v1* asked_token_ = nullptr;

  std::string title_;
  std::string app_id_;
  std::optional<std::string> activation_token_;
  std::optional<Size> min_, max_;
  bool resizable_ = true;
  bool decorations_ = true;
  bool transparent_ = false;
  WindowButtons buttons_;

  // Size in points and the scale; the compositor's last suggestion (0: ours to choose).
  double width_ = 800, height_ = 600;
  double scale_ = 1.0;
  bool fractional_scale_known_ = false;
  std::int32_t pending_width_ = 0, pending_height_ = 0;
  bool pending_maximized_ = false, pending_fullscreen_ = false;
  // Tiled on some edge, or resized by the user: the configured size is the one to take.
  bool pending_bound_ = false;
  bool compositor_sized_ = false;
  std::set<wl_output*> outputs_;

  bool mapped_ = false;
  bool configured_ = false;
  bool focused_ = false;
  bool maximized_ = false;
  bool fullscreen_ = false;

  std::optional<std::string> cursor_icon_;
  el::cursor::CursorHandle custom_cursor_;

  bool ime_allowed_ = false;
  bool ime_enabled_ = false;
  PhysicalPosition ime_position_;
  PhysicalSize ime_size_;
  std::optional<std::string> pending_preedit_;
  std::optional<std::pair<std::int32_t, std::int32_t>> pending_preedit_cursor_;
  std::optional<std::string> pending_commit_;
  bool preedit_shown_ = false;
};

}  // namespace kelp::platform::wayland
