#pragma once
// A platform window on X11: an xcb window with its ICCCM/EWMH properties.

#include <xcb/xcb.h>

#include <array>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "kelp/platform/window.h"
#include "kelp/platform/x11/connection.h"

namespace kelp::platform::x11 {

// A Vulkan surface for an X11 window on `connection`.
std::expected<VkSurfaceKHR, base::Error> vulkan_surface_of(VkInstance instance, xcb_connection_t* connection,
                                                          xcb_window_t window);

class X11Window final : public PlatformWindow {
  struct Key {};

 public:
  X11Window(Key, std::shared_ptr<Connection> connection, const WindowAttributes& attributes);
  ~X11Window() override;
  X11Window(const X11Window&) = delete;
  X11Window& operator=(const X11Window&) = delete;

  static std::expected<std::shared_ptr<X11Window>, base::Error> create(std::shared_ptr<Connection> connection,
                                                                      const WindowAttributes& attributes);

  xcb_window_t xid() const { return window_; }

  WindowId id() const override { return window_; }
  NativeWindowHandle native_handle() const override;
  void request_redraw() override;
  void pre_present_notify() override {}
  void set_visible(bool visible) override;
  std::optional<bool> is_visible() const override { return visible_; }
  void focus_window() override;
  void request_user_attention(bool urgent) override;
  void activate_with_token(std::string_view token) override;
  bool has_focus() const override { return focused_; }
  void set_minimized(bool minimized) override;
  std::optional<bool> is_minimized() const override;
  void set_maximized(bool maximized) override;
  bool is_maximized() const override;
  void set_fullscreen(bool fullscreen) override;
  bool is_fullscreen() const override;
  std::expected<void, base::Error> drag_window() override;
  std::optional<PhysicalPosition> inner_position() const override;
  std::optional<PhysicalPosition> outer_position() const override;
  void set_outer_position(PhysicalPosition position) override;
  PhysicalSize inner_size() const override { return size_; }
  PhysicalSize outer_size() const override;
  std::optional<PhysicalSize> request_inner_size(Size size) override;
  void set_min_inner_size(std::optional<Size> size) override;
  void set_max_inner_size(std::optional<Size> size) override;
  void set_resizable(bool resizable) override;
  WindowButtons enabled_buttons() const override { return buttons_; }
  void set_decorations(bool decorations) override;
  void set_window_level(WindowLevel level) override;
  void set_title(std::string_view title) override;
  float scale_factor() const override { return static_cast<float>(connection_->scale()); }
  std::optional<Theme> theme() const override { return std::nullopt; }
  std::optional<Display> current_display() const override;
  bool transparent() const override { return depth_ == 32; }
  bool take_exposed() override { return std::exchange(exposed_, false); }
  void note_exposed() { exposed_ = true; }
  void set_cursor_icon(std::string_view css_name) override;
  void set_custom_cursor(const el::cursor::CursorHandle& cursor) override;
  void set_ime_allowed(bool allowed) override { ime_allowed_ = allowed; }
  // Whether the host takes composed text: compose sequences become pre-edits then.
  bool ime_allowed() const { return ime_allowed_; }
  void set_ime_cursor_area(PhysicalPosition, PhysicalSize) override {}
  std::expected<void, base::Error> set_cursor_hittest(bool hittest) override;
  std::expected<VkSurfaceKHR, base::Error> create_vulkan_surface(VkInstance instance) const override;

  // What the event loop learns from the server's events; each answers
  // whether the value changed.
  bool note_size(PhysicalSize size);
  bool note_focus(bool focused);
  bool note_mapped(bool mapped);
  bool note_obscured(bool obscured);
  // The modifiers last reported to the window's handler.
  bool note_modifiers(Modifiers modifiers);
  bool mapped() const { return mapped_; }
  std::optional<PhysicalPosition> last_position() const { return last_position_; }
  void note_position(PhysicalPosition position) { last_position_ = position; }
  // The desktop's scale went from `from` to `to`: the window keeps its size in
  // points, so its pixels and its size limits follow the new scale. The
  // server's configure notify then reports the new size.
  void rescale(double from, double to);

 private:
  std::expected<void, base::Error> build(const WindowAttributes& attributes);
  void write_size_hints();
  void write_motif_hints();
  void write_title(std::string_view title);
  // Adds or removes _NET_WM_STATE atoms: the property before mapping, a
  // message to the window manager afterwards.
  void change_state(bool add, xcb_atom_t first, xcb_atom_t second = XCB_ATOM_NONE);
  bool has_state(xcb_atom_t atom) const;
  void send_to_root(xcb_atom_t type, std::array<std::uint32_t, 5> data);
  std::optional<Size> min_, max_;

  std::shared_ptr<Connection> connection_;
  xcb_window_t window_ = XCB_NONE;
  xcb_colormap_t colormap_ = XCB_NONE;
  std::uint8_t depth_ = 0;
  PhysicalSize size_;
  std::optional<PhysicalPosition> requested_position_;
  std::optional<PhysicalPosition> last_position_;
  bool resizable_ = true;
  bool decorations_ = true;
  WindowButtons buttons_;
  bool visible_ = false;       // as asked
  bool mapped_ = false;        // as the server reports
  bool mapped_once_ = false;   // _NET_WM_STATE belongs to the window manager from then on
  bool focused_ = false;
  Modifiers modifiers_;
  bool obscured_ = false;
  bool ime_allowed_ = false;
  el::cursor::CursorHandle custom_cursor_;  // kept while applied
  bool exposed_ = false;
};

}  // namespace kelp::platform::x11
