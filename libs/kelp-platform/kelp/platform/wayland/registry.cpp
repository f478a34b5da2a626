// Connecting, the registry's globals and the outputs.
#include <algorithm>
#include <cstring>

#include <cursor-shape-v1-client-protocol.h>
#include <fractional-scale-v1-client-protocol.h>
#include <pointer-gestures-unstable-v1-client-protocol.h>
#include <text-input-unstable-v3-client-protocol.h>
#include <viewporter-client-protocol.h>
#include <xdg-activation-v1-client-protocol.h>
#include <xdg-decoration-unstable-v1-client-protocol.h>
#include <xdg-shell-client-protocol.h>

#include "kelp/gpu/wayland_messages.h"
#include "kelp/platform/wayland/connection.h"
#include "kelp/platform/wayland/window.h"

namespace kelp::platform::wayland {
namespace {

// Binds the lower of what the compositor offers and what this code knows: offered 6 with highest 5
// binds 5. Asking for more than was offered is a protocol error that ends the connection.
template <class T>
T* bind(wl_registry* registry, std::uint32_t name, const wl_interface& interface, std::uint32_t version,
        std::uint32_t highest) {
  return static_cast<T*>(wl_registry_bind(registry, name, &interface, std::min(version, highest)));
}

void on_global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
  static_cast<Connection*>(data)->on_global(registry, name, interface, version);
}
void on_global_remove(void* data, wl_registry*, std::uint32_t name) {
  static_cast<Connection*>(data)->on_global_remove(name);
}
// Listeners have static storage because libwayland keeps the pointer and does not copy the table.
const wl_registry_listener registry_listener{.global = on_global, .global_remove = on_global_remove};

// A compositor may treat a client that leaves pings unanswered as hung.
void on_ping(void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); }
const xdg_wm_base_listener wm_base_listener{.ping = on_ping};

// The data pointer is the address of the Output itself, which on_global holds in a unique_ptr so
// that it stays put when the vector grows.
Output& output_of(void* data) { return *static_cast<Output*>(data); }
void on_geometry(void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t, std::int32_t,
                 const char*, const char*, std::int32_t) {
  output_of(data).pending.position = {.x = x, .y = y};
}
void on_mode(void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height,
             std::int32_t refresh) {
  // An output may list several modes; only the current one describes the display.
  if ((flags & WL_OUTPUT_MODE_CURRENT) == 0) return;
  Output& o = output_of(data);
  o.pending.size = {.width = static_cast<std::uint32_t>(std::max(width, 0)),
                    .height = static_cast<std::uint32_t>(std::max(height, 0))};
  // The rate is in millihertz, so 59940 is 59.94 Hz. Zero means unknown and becomes an empty
  // optional.
  o.pending.refresh_millihertz =
      refresh > 0 ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(refresh)) : std::nullopt;
}
// Properties arrive one event at a time and gather in pending; done publishes them together, so
// displays() does not show a new position with an old size. pending keeps its values, as a later
// change may resend only some of them.
void on_done(void* data, wl_output*) {
  Output& o = output_of(data);
  o.display = o.pending;
  o.connection->on_output_done(o.output);
}
void on_scale(void* data, wl_output*, std::int32_t factor) {
  // The factor reaches display with the next done, while scale changes at once.
  output_of(data).pending.scale_factor = factor;
  output_of(data).scale = factor;
}
void on_name(void* data, wl_output*, const char* name) { output_of(data).pending.name = name; }
void on_description(void*, wl_output*, const char*) {}
const wl_output_listener output_listener{
    .geometry = on_geometry,
    .mode = on_mode,
    .done = on_done,
    .scale = on_scale,
    .name = on_name,
    .description = on_description,
};

}  // namespace

// A failure at any step returns and drops the half-built connection; the destructor copes with
// that because it tests each object for null.
std::expected<std::shared_ptr<Connection>, base::Error> Connection::open(const char* name) {
  std::shared_ptr<Connection> c(new Connection());
  // Done before connecting, so that messages from the connection attempt onwards are already
  // routed.
  gpu::route_wayland_messages();
  c->display_ = wl_display_connect(name);
  if (c->display_ == nullptr) return std::unexpected(base::Error("could not connect to the Wayland compositor"));
  c->registry_ = wl_display_get_registry(c->display_);
  wl_registry_add_listener(c->registry_, &registry_listener, c.get());
  // The globals, then the first events of what was bound (outputs, seat).
  if (wl_display_roundtrip(c->display_) < 0 || wl_display_roundtrip(c->display_) < 0) {
    return std::unexpected(base::Error("the Wayland compositor broke the connection"));
  }
  // Only these three are required. The other globals stay null when they are not offered, and code
  // that uses them has to check.
  if (c->compositor == nullptr || c->shm == nullptr || c->wm_base == nullptr) {
    return std::unexpected(base::Error("the Wayland compositor offers no desktop windows (xdg_wm_base)"));
  }
  return c;
}

// Objects made from others go before their makers: the shape device and the pinch before the
// pointer, the pointer and keyboard before the seat. The display goes last, since each destroy
// call needs it.
Connection::~Connection() {
  // The connect failed, so nothing else was created.
  if (display_ == nullptr) return;
  if (text_input != nullptr) zwp_text_input_v3_destroy(text_input);
  if (pointer.shape_device != nullptr) wp_cursor_shape_device_v1_destroy(pointer.shape_device);
  release_pinch();
  if (pointer.pointer != nullptr) wl_pointer_destroy(pointer.pointer);
  if (keyboard_ != nullptr) wl_keyboard_destroy(keyboard_);
  for (const auto& o : outputs) wl_output_destroy(o->output);
  if (seat != nullptr) wl_seat_destroy(seat);
  if (cursor_shapes != nullptr) wp_cursor_shape_manager_v1_destroy(cursor_shapes);
  if (pointer_gestures != nullptr) zwp_pointer_gestures_v1_destroy(pointer_gestures);
  if (text_input_manager != nullptr) zwp_text_input_manager_v3_destroy(text_input_manager);
  if (viewporter != nullptr) wp_viewporter_destroy(viewporter);
  if (fractional_scale != nullptr) wp_fractional_scale_manager_v1_destroy(fractional_scale);
  if (activation != nullptr) xdg_activation_v1_destroy(activation);
  if (decorations != nullptr) zxdg_decoration_manager_v1_destroy(decorations);
  if (wm_base != nullptr) xdg_wm_base_destroy(wm_base);
  if (shm != nullptr) wl_shm_destroy(shm);
  if (compositor != nullptr) wl_compositor_destroy(compositor);
  if (registry_ != nullptr) wl_registry_destroy(registry_);
  wl_display_disconnect(display_);
}

// The null tests make the first global of a kind win and later ones be ignored. Outputs are the
// exception: each one announced gets its own entry.
void Connection::on_global(wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
  // Records each interface announced, also those that are not bound below.
  announced_.insert(interface);
  const std::string_view i(interface);
  if (i == wl_compositor_interface.name && compositor == nullptr) {
    compositor = bind<wl_compositor>(registry, name, wl_compositor_interface, version, 5);
    // The version really in use, not the one offered; requests newer than it must not be sent.
    compositor_version = std::min(version, 5u);
  } else if (i == wl_shm_interface.name && shm == nullptr) {
    shm = bind<wl_shm>(registry, name, wl_shm_interface, version, 1);
  } else if (i == xdg_wm_base_interface.name && wm_base == nullptr) {
    wm_base = bind<xdg_wm_base>(registry, name, xdg_wm_base_interface, version, 5);
    xdg_wm_base_add_listener(wm_base, &wm_base_listener, this);
  } else if (i == zxdg_decoration_manager_v1_interface.name && decorations == nullptr) {
    decorations = bind<zxdg_decoration_manager_v1>(registry, name, zxdg_decoration_manager_v1_interface, version, 1);
  } else if (i == xdg_activation_v1_interface.name && activation == nullptr) {
    activation = bind<xdg_activation_v1>(registry, name, xdg_activation_v1_interface, version, 1);
  } else if (i == wp_fractional_scale_manager_v1_interface.name && fractional_scale == nullptr) {
    fractional_scale =
        bind<wp_fractional_scale_manager_v1>(registry, name, wp_fractional_scale_manager_v1_interface, version, 1);
  } else if (i == wp_viewporter_interface.name && viewporter == nullptr) {
    viewporter = bind<wp_viewporter>(registry, name, wp_viewporter_interface, version, 1);
  } else if (i == zwp_text_input_manager_v3_interface.name && text_input_manager == nullptr) {
    text_input_manager = bind<zwp_text_input_manager_v3>(registry, name, zwp_text_input_manager_v3_interface, version, 1);
  } else if (i == wp_cursor_shape_manager_v1_interface.name && cursor_shapes == nullptr) {
    cursor_shapes = bind<wp_cursor_shape_manager_v1>(registry, name, wp_cursor_shape_manager_v1_interface, version, 1);
  } else if (i == zwp_pointer_gestures_v1_interface.name && pointer_gestures == nullptr) {
    pointer_gestures = bind<zwp_pointer_gestures_v1>(registry, name, zwp_pointer_gestures_v1_interface, version, 1);
    // The pointer may already exist when this global arrives.
    ensure_pinch();
  } else if (i == wl_seat_interface.name && seat == nullptr) {
    // Version 7: the keymap descriptor must be mapped privately; newer axis
    // events are not needed.
    seat = bind<wl_seat>(registry, name, wl_seat_interface, version, 7);
    static const wl_seat_listener seat_listener{
        .capabilities = [](void* data, wl_seat*, std::uint32_t caps) {
          static_cast<Connection*>(data)->on_seat_capabilities(caps);
        },
        .name = [](void*, wl_seat*, const char*) {},
    };
    wl_seat_add_listener(seat, &seat_listener, this);
  } else if (i == wl_output_interface.name) {
    // On the heap, because its address is given to the listener as data.
    auto o = std::make_unique<Output>();
    o->connection = this;
    o->name = name;
    // The registry name serves as the display id. It becomes visible with the first done, which
    // copies pending.
    o->pending.id = name;
    o->output = bind<wl_output>(registry, name, wl_output_interface, version, 4);
    wl_output_add_listener(o->output, &output_listener, o.get());
    outputs.push_back(std::move(o));
  }
}

// Only outputs are looked up, so the removal of any other global has no effect here.
void Connection::on_global_remove(std::uint32_t name) {
  const auto it = std::find_if(outputs.begin(), outputs.end(), [&](const auto& o) { return o->name == name; });
  if (it == outputs.end()) return;
  // The windows are told while the wl_output is still valid, so they can compare it with those
  // they hold before it is destroyed.
  for (const auto& [surface, window] : windows_) window->output_gone((*it)->output);
  wl_output_destroy((*it)->output);
  outputs.erase(it);
}

void Connection::on_output_done(wl_output* output) {
  for (const auto& [surface, window] : windows_) window->output_changed(output);
}

std::vector<Display> Connection::displays() const {
  std::vector<Display> out;
  for (const auto& o : outputs) {
    Display d = o->display;
    // out is empty only on the first pass, so exactly one display is marked, and it is the front
    // one that the event loop's primary_display returns.
    d.primary = out.empty();  // Wayland has no primary output: the first announced stands for it
    out.push_back(std::move(d));
  }
  return out;
}

const Output* Connection::output(const wl_output* output) const {
  for (const auto& o : outputs) {
    if (o->output == output) return o.get();
  }
  return nullptr;
}

// Clears the pointers to the window before its entry goes. A surface that is not registered is
// ignored, so a second call does no harm.
void Connection::remove_window(wl_surface* surface) {
  const auto it = windows_.find(surface);
  if (it == windows_.end()) return;
  forget(it->second);
  windows_.erase(it);
}

// Null for a surface that is not one of our windows, which callers have to expect.
WaylandWindow* Connection::window(wl_surface* surface) const {
  const auto it = windows_.find(surface);
  return it != windows_.end() ? it->second : nullptr;
}

// The map is keyed by surface, so an id is found by walking it.
WaylandWindow* Connection::window(WindowId id) const {
  for (const auto& [surface, window] : windows_) {
    if (window->id() == id) return window;
  }
  return nullptr;
}

// Focus is held as plain pointers, which would dangle once the window is gone. The repeating key
// stops with the keyboard focus, or it would go on producing presses for a closed window.
void Connection::forget(WaylandWindow* window) {
  if (pointer.focus == window) pointer.focus = nullptr;
  if (keyboard_focus == window) {
    keyboard_focus = nullptr;
    repeat.key.reset();
  }
  if (text_input_focus == window) text_input_focus = nullptr;
}

}  // namespace kelp::platform::wayland
