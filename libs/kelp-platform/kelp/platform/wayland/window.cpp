/*
 * Implements a toplevel window on Wayland: its surface, size, scale, redraw pacing, activation,
 * cursor and text input. Compositor events come in through static listeners that forward to on_
 * methods, which update the state and hand events to the shared Connection for delivery. The
 * surface lasts as long as the window, while the xdg role objects exist just between map() and
 * unmap(), so settings are stored in members and sent again on each map. Sizes are held in logical
 * points and become pixels through the current scale. Connection also holds the seat, pointer and
 * text input that windows share.
 */
#include "kelp/platform/wayland/window.h"

#include <vulkan/vulkan.h>
#include <vulkan/vulkan_wayland.h>

#include <atomic>
#include <cmath>
#include <utility>

#include <cursor-shape-v1-client-protocol.h>
#include <fractional-scale-v1-client-protocol.h>
#include <text-input-unstable-v3-client-protocol.h>
#include <viewporter-client-protocol.h>
#include <xdg-activation-v1-client-protocol.h>
#include <xdg-decoration-unstable-v1-client-protocol.h>
#include <xdg-shell-client-protocol.h>

#include "kelp/platform/wayland/cursor.h"

namespace kelp::platform::wayland {
namespace {

// The user data is a raw pointer, which is why the destructor must destroy the proxies that carry
// it.
WaylandWindow& win(void* data) { return *static_cast<WaylandWindow*>(data); }

const xdg_surface_listener xdg_surface_listener_{
    .configure = [](void* data, xdg_surface*, std::uint32_t serial) { win(data).on_surface_configure(serial); },
};
const xdg_toplevel_listener toplevel_listener{
    .configure = [](void* data, xdg_toplevel*, std::int32_t w, std::int32_t h,
                    wl_array* states) { win(data).on_toplevel_configure(w, h, states); },
    .close = [](void* data, xdg_toplevel*) { win(data).on_close(); },
    .configure_bounds = [](void*, xdg_toplevel*, std::int32_t, std::int32_t) {},
    .wm_capabilities = [](void*, xdg_toplevel*, wl_array*) {},
};
const wl_surface_listener surface_listener{
    .enter = [](void* data, wl_surface*, wl_output* output) { win(data).on_output_enter(output); },
    .leave = [](void* data, wl_surface*, wl_output* output) { win(data).on_output_leave(output); },
};
const wl_callback_listener frame_listener{
    .done = [](void* data, wl_callback*, std::uint32_t) { win(data).on_frame_done(); },
};
const wp_fractional_scale_v1_listener fractional_listener{
    .preferred_scale = [](void* data, wp_fractional_scale_v1*,
                          std::uint32_t scale) { win(data).on_preferred_scale(scale); },
};
const xdg_activation_token_v1_listener token_listener{
    .done = [](void* data, xdg_activation_token_v1*, const char* text) { win(data).on_activation_token(text); },
};

// Ids start at 1, and the atomic counter keeps them distinct even when windows are made on
// different threads.
WindowId next_id() {
  static std::atomic<WindowId> next{1};
  return next++;
}

// Negative results are clipped to 0 before the cast, since a negative double has no defined
// unsigned value. 333 points at scale 1.25 are 416.25, giving 416 pixels.
std::uint32_t to_pixels(double points, double scale) {
  return static_cast<std::uint32_t>(std::max(0.0, std::round(points * scale)));
}

}  // namespace

// Stores the attributes without talking to the compositor; create() makes the surface and map()
// sends the stored values. The app id falls back to app_instance when app_class is empty.
WaylandWindow::WaylandWindow(Key, std::shared_ptr<Connection> connection, const WindowAttributes& attributes)
    : connection_(std::move(connection)),
      id_(next_id()),
      title_(attributes.title),
      app_id_(!attributes.app_class.empty() ? attributes.app_class : attributes.app_instance),
      activation_token_(attributes.activation_token),
      min_(attributes.min_inner_size),
      max_(attributes.max_inner_size),
      resizable_(attributes.resizable),
      decorations_(attributes.decorations),
      transparent_(attributes.transparent),
      buttons_(attributes.buttons) {}

// Builds the window in dependency order: the surface first, then its registration with the
// connection, then the scale objects, and the role last. The registration must come before map(),
// which dispatches events that may need to find the window by its surface. If a step fails, the
// shared pointer's destructor releases what was made so far.
std::expected<std::shared_ptr<WaylandWindow>, base::Error> WaylandWindow::create(
    std::shared_ptr<Connection> connection, const WindowAttributes& attributes) {
  Connection& c = *connection;
  auto w = std::make_shared<WaylandWindow>(Key{}, std::move(connection), attributes);
  // Scale before size: a physical size asked for is turned into points at the
  // scale of the outputs the compositor reports later, so it is taken at 1 here.
  if (attributes.inner_size) {
    w->width_ = w->logical(*attributes.inner_size, true);
    w->height_ = w->logical(*attributes.inner_size, false);
  }
  w->surface_ = wl_compositor_create_surface(c.compositor);
  if (w->surface_ == nullptr) return std::unexpected(base::Error("the compositor made no surface"));
  wl_surface_add_listener(w->surface_, &surface_listener, w.get());
  c.add_window(w->surface_, w.get());
  // Both protocols are needed together: one reports scales such as 1.5, the other shows a buffer
  // of that many pixels at the size in points. With either missing, the window uses whole-number
  // buffer scales from its outputs.
  if (c.fractional_scale != nullptr && c.viewporter != nullptr) {
    w->fractional_ = wp_fractional_scale_manager_v1_get_fractional_scale(c.fractional_scale, w->surface_);
    wp_fractional_scale_v1_add_listener(w->fractional_, &fractional_listener, w.get());
    w->viewport_ = wp_viewporter_get_viewport(c.viewporter, w->surface_);
  }
  if (attributes.visible && !w->map()) {
    return std::unexpected(base::Error("the Wayland compositor broke the connection"));
  }
  return w;
}

// The role objects go first through unmap(), which also delivers the hidden event while the window
// is still registered. The surface goes last, after the viewport and scale objects attached to it.
// The frame callback is checked again because unmap() returns early for a window that has no role.
WaylandWindow::~WaylandWindow() {
  unmap();
  connection_->remove_window(surface_);
  if (frame_ != nullptr) wl_callback_destroy(frame_);
  if (asked_token_ != nullptr) xdg_activation_token_v1_destroy(asked_token_);
  if (viewport_ != nullptr) wp_viewport_destroy(viewport_);
  if (fractional_ != nullptr) wp_fractional_scale_v1_destroy(fractional_);
  if (surface_ != nullptr) wl_surface_destroy(surface_);
  wl_display_flush(connection_->display());
}

NativeWindowHandle WaylandWindow::native_handle() const {
  return WaylandWindowHandle{.display = connection_->display(), .surface = surface_};
}

// Gives the surface its toplevel role and blocks until the first configure. Returns true at once
// when the role exists, and false when the connection fails while waiting.
bool WaylandWindow::map() {
  if (toplevel_ != nullptr) return true;
  Connection& c = *connection_;
  xdg_surface_ = xdg_wm_base_get_xdg_surface(c.wm_base, surface_);
  xdg_surface_add_listener(xdg_surface_, &xdg_surface_listener_, this);
  toplevel_ = xdg_surface_get_toplevel(xdg_surface_);
  xdg_toplevel_add_listener(toplevel_, &toplevel_listener, this);
  if (!title_.empty()) xdg_toplevel_set_title(toplevel_, title_.c_str());
  if (!app_id_.empty()) xdg_toplevel_set_app_id(toplevel_, app_id_.c_str());
  apply_size_limits();
  apply_decorations();
  configured_ = false;
  // This commit carries no buffer; xdg-shell requires it to start the configure exchange.
  wl_surface_commit(surface_);
  // Until the compositor has configured the new role, the surface may take
  // no buffer: its first configuration (its size) comes before any frame.
  while (!configured_) {
    // Dispatching runs listeners for the whole connection, so other windows' events may be handled
    // here too. Ours reaches on_surface_configure, which sets configured_ and ends the loop.
    if (wl_display_dispatch(c.display()) < 0) return false;
  }
  return true;
}

// Undoes map() but keeps the surface, so the window can be shown again. The order is required:
// decoration before toplevel, toplevel before xdg_surface. Nothing happens when the window has no
// role.
void WaylandWindow::unmap() {
  if (toplevel_ == nullptr) return;
  if (decoration_ != nullptr) zxdg_toplevel_decoration_v1_destroy(decoration_);
  decoration_ = nullptr;
  xdg_toplevel_destroy(toplevel_);
  toplevel_ = nullptr;
  xdg_surface_destroy(xdg_surface_);
  xdg_surface_ = nullptr;
  // The compositor answers no frame of a surface it does not show: a frame
  // still waiting would hold back every redraw of the window shown again.
  if (frame_ != nullptr) wl_callback_destroy(frame_);
  frame_ = nullptr;
  redraw_after_frame_ = false;
  // Without a buffer the surface is unmapped, and may take the role again.
  wl_surface_attach(surface_, nullptr, 0, 0);
  wl_surface_commit(surface_);
  configured_ = false;
  // Hiding is reported just when showing was, so the two events stay paired.
  if (mapped_) {
    mapped_ = false;
    connection_->deliver(id_, VisibilityChanged{false});
  }
  wl_display_flush(connection_->display());
}

void WaylandWindow::set_visible(bool visible) {
  if (visible) {
    map();
  } else {
    unmap();
  }
}

// Only collects the proposed size and states. They take effect together in on_surface_configure,
// whose event closes the sequence. The states are cleared first because each configure lists the
// full set, and one left out no longer holds.
void WaylandWindow::on_toplevel_configure(std::int32_t width, std::int32_t height, wl_array* states) {
  pending_width_ = width;
  pending_height_ = height;
  pending_maximized_ = pending_fullscreen_ = pending_bound_ = false;
  const auto* s = static_cast<const std::uint32_t*>(states->data);
  for (std::size_t i = 0; i < states->size / sizeof(std::uint32_t); ++i) {
    if (s[i] == XDG_TOPLEVEL_STATE_MAXIMIZED) pending_maximized_ = true;
    if (s[i] == XDG_TOPLEVEL_STATE_FULLSCREEN) pending_fullscreen_ = true;
    if (s[i] == XDG_TOPLEVEL_STATE_RESIZING || s[i] == XDG_TOPLEVEL_STATE_TILED_LEFT ||
        s[i] == XDG_TOPLEVEL_STATE_TILED_RIGHT || s[i] == XDG_TOPLEVEL_STATE_TILED_TOP ||
        s[i] == XDG_TOPLEVEL_STATE_TILED_BOTTOM)
      pending_bound_ = true;
  }
}

// Applies the collected configuration. The acknowledgement goes out before any commit that answers
// it, and the old pixel size is taken before the members change so that a real resize can be told
// from a repeat.
void WaylandWindow::on_surface_configure(std::uint32_t serial) {
  xdg_surface_ack_configure(xdg_surface_, serial);
  const PhysicalSize before = inner_size();
  // 0 leaves the size to the window. Of a floating window the compositor's
  // size is a suggestion the window may answer with one of its own; a tiled,
  // maximised, full-screen or interactively resized one must take it.
  compositor_sized_ = pending_width_ > 0 && pending_height_ > 0 &&
                      (pending_maximized_ || pending_fullscreen_ || pending_bound_);
  // The axes are taken separately: a proposal of 0 x 600 keeps the current width and sets the
  // height to 600.
  if (pending_width_ > 0) width_ = pending_width_;
  if (pending_height_ > 0) height_ = pending_height_;
  maximized_ = pending_maximized_;
  fullscreen_ = pending_fullscreen_;
  apply_viewport();
  const bool first = !configured_;
  configured_ = true;
  // Runs once per showing, since unmap() clears both flags. The launch token is used up here, once
  // the window has been configured, and does not activate it again on a later showing.
  if (first && !mapped_) {
    mapped_ = true;
    connection_->deliver(id_, VisibilityChanged{true});
    if (activation_token_) {
      activate_with_token(*activation_token_);
      activation_token_.reset();
    }
  }
  // The first configure reports a size even if it is unchanged, so the receiver has one to draw
  // at. The redraw below is asked for in any case, because the acknowledged state takes effect
  // with the next commit.
  if (first || inner_size() != before) connection_->deliver(id_, Resized{inner_size()});
  connection_->request_redraw(id_);
}

// Derived on each call from points and scale: 400 x 300 at 1.5 is 600 x 450.
PhysicalSize WaylandWindow::inner_size() const {
  return {.width = to_pixels(width_, scale_), .height = to_pixels(height_, scale_)};
}

// Tells the compositor how buffer pixels map to points. A viewport takes the size in points, so
// the buffer may have any scale; otherwise a whole buffer scale is set, which wl_surface has from
// version 3. Both are pending state that waits for the next commit, so new size and new buffer can
// appear together.
void WaylandWindow::apply_viewport() {
  if (viewport_ != nullptr) {
    wp_viewport_set_destination(viewport_, static_cast<std::int32_t>(std::lround(width_)),
                                static_cast<std::int32_t>(std::lround(height_)));
  } else if (connection_->compositor_version >= 3) {
    wl_surface_set_buffer_scale(surface_, static_cast<std::int32_t>(std::lround(scale_)));
  }
}

// The size in points stays and the pixel size follows: 400 points go from 400 to 800 pixels when
// the scale goes from 1 to 2. The scale event comes before the resize, so a receiver knows the new
// scale when it handles the new size. Returns false, with no events, for an unchanged or
// non-positive scale.
bool WaylandWindow::set_scale(double scale) {
  if (scale <= 0 || scale == scale_) return false;
  scale_ = scale;
  apply_viewport();
  connection_->deliver(id_, ScaleFactorChanged{scale_});
  connection_->deliver(id_, Resized{inner_size()});
  connection_->request_redraw(id_);
  return true;
}

// The protocol sends the scale in 120ths, so 180 means 1.5. From the first such event on, output
// scales are ignored.
void WaylandWindow::on_preferred_scale(std::uint32_t scale120) {
  fractional_scale_known_ = true;
  set_scale(scale120 / 120.0);
}

void WaylandWindow::on_output_enter(wl_output* output) {
  outputs_.insert(output);
  refresh_output_scale();
}

void WaylandWindow::on_output_leave(wl_output* output) {
  outputs_.erase(output);
  refresh_output_scale();
}

// Leaves the scale as it is; the next enter, leave or change of an output works it out again.
void WaylandWindow::output_gone(wl_output* output) { outputs_.erase(output); }

void WaylandWindow::output_changed(wl_output* output) {
  if (outputs_.contains(output)) refresh_output_scale();
}

// The fallback when no fractional scale is in use. The largest scale among the window's outputs
// wins, so a window across outputs of scale 1 and 2 draws at 2 and stays sharp on both. With no
// outputs the last scale is kept, which avoids a resize while the window is on none.
void WaylandWindow::refresh_output_scale() {
  if (fractional_scale_known_ || viewport_ != nullptr || outputs_.empty()) return;
  double scale = 1;
  for (wl_output* o : outputs_) {
    if (const Output* known = connection_->output(o)) scale = std::max(scale, known->scale);
  }
  set_scale(scale);
}

// For a window on several outputs, the first in the set's order that the connection knows; this
// need not be the one showing most of it.
std::optional<Display> WaylandWindow::current_display() const {
  for (wl_output* o : outputs_) {
    if (const Output* known = connection_->output(o)) return known->display;
  }
  return std::nullopt;
}

void WaylandWindow::request_redraw() {
  // While a presented frame waits for the compositor, the next redraw waits for it.
  if (frame_ != nullptr) {
    // One flag holds however many requests arrive meanwhile, so they end in a single redraw.
    redraw_after_frame_ = true;
    return;
  }
  connection_->request_redraw(id_);
}

// Must run before the commit that presents the frame, because wl_surface_frame belongs to the
// surface's next commit. While a callback is outstanding no second one is requested.
void WaylandWindow::pre_present_notify() {
  if (frame_ != nullptr) return;
  frame_ = wl_surface_frame(surface_);
  wl_callback_add_listener(frame_, &frame_listener, this);
}

// The callback fires once, so its proxy is destroyed and cleared before the postponed redraw is
// passed on; otherwise request_redraw() would keep holding redraws back.
void WaylandWindow::on_frame_done() {
  wl_callback_destroy(frame_);
  frame_ = nullptr;
  if (redraw_after_frame_) {
    redraw_after_frame_ = false;
    connection_->request_redraw(id_);
  }
}

// Activation takes two steps: a token is requested here, and its answer arrives in
// on_activation_token, which uses it. Without the activation protocol the call does nothing.
void WaylandWindow::ask_activation() {
  Connection& c = *connection_;
  if (c.activation == nullptr) return;
  // A new request replaces one still unanswered.
  if (asked_token_ != nullptr) xdg_activation_token_v1_destroy(asked_token_);
  xdg_activation_token_v1* token = xdg_activation_v1_get_activation_token(c.activation);
  asked_token_ = token;
  xdg_activation_token_v1_add_listener(token, &token_listener, this);
  xdg_activation_token_v1_set_surface(token, surface_);
  // The serial of a recent input event lets the compositor judge whether the request follows from
  // the user's action. A last serial of 0 counts as no input yet and is left out.
  if (c.seat != nullptr && c.last_serial != 0) xdg_activation_token_v1_set_serial(token, c.last_serial, c.seat);
  if (!app_id_.empty()) xdg_activation_token_v1_set_app_id(token, app_id_.c_str());
  xdg_activation_token_v1_commit(token);
  wl_display_flush(c.display());
}

void WaylandWindow::on_activation_token(const char* token) {
  // The member is cleared as the proxy is taken out, so neither a new request nor the destructor
  // destroys it a second time.
  xdg_activation_token_v1_destroy(std::exchange(asked_token_, nullptr));
  if (token != nullptr) activate_with_token(token);
}

void WaylandWindow::focus_window() { ask_activation(); }
// Both calls go the same way, and the urgency argument has no effect here.
void WaylandWindow::request_user_attention(bool) { ask_activation(); }

void WaylandWindow::activate_with_token(std::string_view token) {
  if (connection_->activation == nullptr) return;
  // A string_view need not end in a null character, which the C call requires, hence the copy.
  const std::string text(token);
  xdg_activation_v1_activate(connection_->activation, text.c_str(), surface_);
  wl_display_flush(connection_->display());
}

void WaylandWindow::set_minimized(bool minimized) {
  // A minimised window cannot be restored by its client on Wayland.
  if (minimized && toplevel_ != nullptr) xdg_toplevel_set_minimized(toplevel_);
}

// This is a request. maximized_ changes when the compositor answers with a configure that lists
// the state, and full screen works the same way. A window without its role ignores the call.
void WaylandWindow::set_maximized(bool maximized) {
  if (toplevel_ == nullptr) return;
  if (maximized) {
    xdg_toplevel_set_maximized(toplevel_);
  } else {
    xdg_toplevel_unset_maximized(toplevel_);
  }
}

void WaylandWindow::set_fullscreen(bool fullscreen) {
  if (toplevel_ == nullptr) return;
  if (fullscreen) {
    // A null output leaves the choice of screen to the compositor.
    xdg_toplevel_set_fullscreen(toplevel_, nullptr);
  } else {
    xdg_toplevel_unset_fullscreen(toplevel_);
  }
}

// Starts a move that the compositor carries out, using the last input serial to tie it to a press.
// The request has no reply, so success means that it was queued, not that the window moves.
std::expected<void, base::Error> WaylandWindow::drag_window() {
  Connection& c = *connection_;
  if (toplevel_ == nullptr || c.seat == nullptr) return std::unexpected(base::Error("the window is not shown"));
  xdg_toplevel_move(toplevel_, c.seat, c.last_serial);
  return {};
}

// Returns one axis in points. A logical size passes through, while a physical width of 800 at
// scale 2 becomes 400.
double WaylandWindow::logical(const Size& size, bool width) const {
  if (const auto* l = std::get_if<LogicalSize>(&size)) return width ? l->width : l->height;
  const auto& p = std::get<PhysicalSize>(size);
  return (width ? p.width : p.height) / scale_;
}

std::optional<PhysicalSize> WaylandWindow::request_inner_size(Size size) {
  // A size the compositor dictates (tiled, maximised) stays; otherwise the
  // window chooses its own and it applies with the next frame.
  if (compositor_sized_) return std::nullopt;
  // The returned size is already in force here, so this path delivers no Resized event; callers
  // use the return value. nullopt means that the compositor's size stands.
  width_ = logical(size, true);
  height_ = logical(size, false);
  apply_viewport();
  connection_->request_redraw(id_);
  return inner_size();
}

// Sends the limits in whole points, where 0 means no limit. A fixed-size window is expressed as
// equal minimum and maximum: at 400 x 300 both become 400 x 300, whatever min_ and max_ hold. The
// limits are pending until a surface commit, which map() and the setters below make.
void WaylandWindow::apply_size_limits() {
  if (toplevel_ == nullptr) return;
  const auto ints = [&](const std::optional<Size>& s) -> std::pair<std::int32_t, std::int32_t> {
    if (!s) return {0, 0};
    return {static_cast<std::int32_t>(std::lround(logical(*s, true))),
            static_cast<std::int32_t>(std::lround(logical(*s, false)))};
  };
  auto [min_w, min_h] = ints(min_);
  auto [max_w, max_h] = ints(max_);
  if (!resizable_) {
    min_w = max_w = static_cast<std::int32_t>(std::lround(width_));
    min_h = max_h = static_cast<std::int32_t>(std::lround(height_));
  }
  xdg_toplevel_set_min_size(toplevel_, min_w, min_h);
  xdg_toplevel_set_max_size(toplevel_, max_w, max_h);
}

void WaylandWindow::set_min_inner_size(std::optional<Size> size) {
  min_ = size;
  apply_size_limits();
  if (toplevel_ != nullptr) wl_surface_commit(surface_);
}

void WaylandWindow::set_max_inner_size(std::optional<Size> size) {
  max_ = size;
  apply_size_limits();
  if (toplevel_ != nullptr) wl_surface_commit(surface_);
}

void WaylandWindow::set_resizable(bool resizable) {
  resizable_ = resizable;
  // The caption's maximise button follows the window's resizability.
  buttons_.maximize = resizable;
  apply_size_limits();
  if (toplevel_ != nullptr) wl_surface_commit(surface_);
}

void WaylandWindow::apply_decorations() {
  Connection& c = *connection_;
  if (toplevel_ == nullptr || c.decorations == nullptr) return;
  // The decoration object is made once per role and reused for later mode changes; unmap() drops
  // it with the toplevel.
  if (decoration_ == nullptr) decoration_ = zxdg_decoration_manager_v1_get_toplevel_decoration(c.decorations, toplevel_);
  // Without the compositor's frame the window draws its own caption, if any.
  zxdg_toplevel_decoration_v1_set_mode(decoration_, decorations_ ? ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE
                                                                 : ZXDG_TOPLEVEL_DECORATION_V1_MODE_CLIENT_SIDE);
}

void WaylandWindow::set_decorations(bool decorations) {
  decorations_ = decorations;
  apply_decorations();
}

// Stored even while hidden, since map() sends the title to each new toplevel.
void WaylandWindow::set_title(std::string_view title) {
  title_ = std::string(title);
  if (toplevel_ != nullptr) xdg_toplevel_set_title(toplevel_, title_.c_str());
}

void WaylandWindow::pointer_entered(std::uint32_t) { apply_cursor(); }

// Does nothing unless the pointer is over this window, because the cursor is set with the serial
// of the pointer's enter event. pointer_entered() therefore calls it again on each entry. A custom
// cursor takes precedence over a named one, and a name without a matching shape leaves the cursor
// as it is.
void WaylandWindow::apply_cursor() {
  Pointer& p = connection_->pointer;
  if (p.pointer == nullptr || p.focus != this) return;
  if (custom_cursor_) {
    static_cast<const WaylandCursor&>(*custom_cursor_).apply(p.pointer, p.enter_serial);
  } else if (cursor_icon_ && p.shape_device != nullptr) {
    if (const auto shape = cursor_shape(*cursor_icon_)) {
      wp_cursor_shape_device_v1_set_shape(p.shape_device, p.enter_serial, *shape);
    }
  }
}

void WaylandWindow::set_cursor_icon(std::string_view css_name) {
  cursor_icon_ = std::string(css_name);
  custom_cursor_.reset();
  apply_cursor();
}

// Handles that are empty or of another cursor class are ignored. This check is what allows the
// static_cast in apply_cursor().
void WaylandWindow::set_custom_cursor(const el::cursor::CursorHandle& cursor) {
  if (dynamic_cast<const WaylandCursor*>(cursor.get()) == nullptr) return;
  custom_cursor_ = cursor;
  apply_cursor();
}

// A null region means the whole surface takes input, an empty one that none of it does, so clicks
// go to what lies beneath. The surface copies the region, which can be destroyed at once, and the
// change needs the commit to take effect.
std::expected<void, base::Error> WaylandWindow::set_cursor_hittest(bool hittest) {
  if (hittest) {
    wl_surface_set_input_region(surface_, nullptr);
  } else {
    wl_region* empty = wl_compositor_create_region(connection_->compositor);
    wl_surface_set_input_region(surface_, empty);
    wl_region_destroy(empty);
  }
  wl_surface_commit(surface_);
  return {};
}

// The function is looked up at run time and is null when the instance was created without the
// Wayland surface extension. The window keeps no record of the new surface.
std::expected<VkSurfaceKHR, base::Error> WaylandWindow::create_vulkan_surface(VkInstance instance) const {
  const auto create = reinterpret_cast<PFN_vkCreateWaylandSurfaceKHR>(
      vkGetInstanceProcAddr(instance, "vkCreateWaylandSurfaceKHR"));
  if (create == nullptr) return std::unexpected(base::Error("the Vulkan instance has no Wayland surfaces"));
  const VkWaylandSurfaceCreateInfoKHR info{
      .sType = VK_STRUCTURE_TYPE_WAYLAND_SURFACE_CREATE_INFO_KHR,
      .display = connection_->display(),
      .surface = surface_,
  };
  VkSurfaceKHR surface = VK_NULL_HANDLE;
  if (create(instance, &info, nullptr, &surface) != VK_SUCCESS) {
    return std::unexpected(base::Error("could not create a Vulkan surface for the window"));
  }
  return surface;
}

// Text input: the compositor's composed text reaches the window while it has
// the text-input focus and allows an input method. Enabling resets the input
// method's state, so it is sent only when input becomes allowed; a moved
// cursor only sends its rectangle.
void WaylandWindow::send_text_input_state() {
  zwp_text_input_v3* ti = connection_->text_input;
  // The text input is shared through the connection, so a window without its focus must not change
  // it. What was set meanwhile is sent when text_input_entered() calls this again.
  if (ti == nullptr || connection_->text_input_focus != this) return;
  const bool enable = ime_allowed_;
  if (enable) {
    if (!ime_enabled_) {
      zwp_text_input_v3_enable(ti);
      zwp_text_input_v3_set_content_type(ti, ZWP_TEXT_INPUT_V3_CONTENT_HINT_NONE,
                                         ZWP_TEXT_INPUT_V3_CONTENT_PURPOSE_NORMAL);
    }
    // The rectangle is kept in pixels but sent in points: x 20 at scale 2 goes out as 10, with
    // fractions cut off.
    const double s = scale_;
    zwp_text_input_v3_set_cursor_rectangle(
        ti, static_cast<std::int32_t>(ime_position_.x / s), static_cast<std::int32_t>(ime_position_.y / s),
        static_cast<std::int32_t>(ime_size_.width / s), static_cast<std::int32_t>(ime_size_.height / s));
  } else {
    zwp_text_input_v3_disable(ti);
  }
  zwp_text_input_v3_commit(ti);
  // Events follow changes alone: entering focus with input not allowed sends a disable but
  // delivers nothing.
  if (enable != ime_enabled_) {
    ime_enabled_ = enable;
    connection_->deliver(id_, Ime{enable ? ImeEvent{ImeEnabled{}} : ImeEvent{ImeDisabled{}}});
  }
}

void WaylandWindow::set_ime_allowed(bool allowed) {
  if (allowed == ime_allowed_) return;
  ime_allowed_ = allowed;
  send_text_input_state();
}

void WaylandWindow::set_ime_cursor_area(PhysicalPosition position, PhysicalSize size) {
  ime_position_ = position;
  ime_size_ = size;
  // Before enabling there is nothing to update; the stored rectangle goes along when input is
  // enabled.
  if (ime_enabled_) send_text_input_state();
}

void WaylandWindow::text_input_entered() { send_text_input_state(); }

// ime_allowed_ is left alone, so input is enabled again when the focus returns.
void WaylandWindow::text_input_left() {
  if (!ime_enabled_) return;
  ime_enabled_ = false;
  if (connection_->text_input != nullptr) {
    zwp_text_input_v3_disable(connection_->text_input);
    zwp_text_input_v3_commit(connection_->text_input);
  }
  connection_->deliver(id_, Ime{ImeDisabled{}});
}

// Held until done arrives. Negative or reversed bounds mean no visible cursor, so -1, -1 is stored
// as none.
void WaylandWindow::text_input_preedit(std::string text, std::int32_t begin, std::int32_t end) {
  pending_preedit_ = std::move(text);
  pending_preedit_cursor_ = begin >= 0 && end >= begin ? std::optional(std::pair{begin, end}) : std::nullopt;
}

void WaylandWindow::text_input_commit(std::string text) { pending_commit_ = std::move(text); }

// Applies one batch of the compositor's text events. With "かな" showing and "仮名" committed, the
// window gets an empty pre-edit, then the commit, and nothing more as no new pre-edit is pending.
void WaylandWindow::text_input_done() {
  // The order the protocol asks for: the old pre-edit goes, committed text
  // arrives, then the new pre-edit shows.
  if (preedit_shown_ || pending_commit_) {
    connection_->deliver(id_, Ime{ImePreedit{}});
    preedit_shown_ = false;
  }
  if (pending_commit_) connection_->deliver(id_, Ime{ImeCommit{.text = std::move(*pending_commit_)}});
  if (pending_preedit_ && !pending_preedit_->empty()) {
    std::optional<std::pair<std::size_t, std::size_t>> cursor;
    if (pending_preedit_cursor_) {
      // Byte offsets past the end are cut to the text's length: 0 and 9 on the six bytes of "かな"
      // become 0 and 6.
      const auto size = static_cast<std::int32_t>(pending_preedit_->size());
      cursor = std::pair{static_cast<std::size_t>(std::min(pending_preedit_cursor_->first, size)),
                         static_cast<std::size_t>(std::min(pending_preedit_cursor_->second, size))};
    }
    connection_->deliver(id_, Ime{ImePreedit{.text = std::move(*pending_preedit_), .cursor = cursor}});
    preedit_shown_ = true;
  }
  // Each batch stands alone, so a later done without a pre-edit removes the one now shown.
  pending_commit_.reset();
  pending_preedit_.reset();
  pending_preedit_cursor_.reset();
}

}  // namespace kelp::platform::wayland
