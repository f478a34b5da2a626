/*
 * Puts the overlay on a Wayland layer surface and passes its seat events on to the LayerSeat.
 * LayerSurface::create sets up a private event queue, finds the globals, stages the surface's
 * state and waits until the compositor configures or closes it. From then on pump reads and
 * dispatches that queue. The callbacks in LayerListeners recover the LayerSurface from their data
 * pointer and store what arrived or hand it to input_seat_. Pointer, touch and keyboard objects
 * come and go with the seat's capabilities and the input wanted. Size, anchor, margin and input
 * region are only staged until a commit.
 */
#include "kelp/windows/overlay/layer_shell.h"


#include <wayland-client.h>
#include <cursor-shape-v1-client-protocol.h>
#include <wlr-layer-shell-unstable-v1-client-protocol.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <poll.h>
#include <limits>

#include "base/saturating.h"


namespace kelp::windows::overlay {

namespace {

std::int32_t saturate(double v) { return base::saturate_cast<std::int32_t>(v); }

}  // namespace

// Decides where the surface takes pointer input. Only Regions mode looks at the rectangles;
// PassThrough, and Automatic on a surface that is not interactive, give an empty list, which means
// no input anywhere. WholeSurface is a separate value so that it cannot be mistaken for that empty
// list.
InputRegion input_region(InputMode input, bool interactive, std::span<const PointRect> rects) {
  if ((input == InputMode::Automatic && interactive) || input == InputMode::Whole) return WholeSurface{};
  std::vector<RegionRect> out;
  if (input != InputMode::Regions) return out;
  // Rectangles grow outward to whole units so that partly covered edges still take input. From
  // (10.2, 5.5) to (20.1, 9) gives x 10, y 5, width 21 - 10 = 11 and height 9 - 5 = 4. Empty or
  // inverted ones that come out at zero or less are dropped.
  for (const PointRect& r : rects) {
    const std::int32_t x = saturate(std::floor(r.x0)), y = saturate(std::floor(r.y0));
    // The subtraction runs in double, because a float cannot hold every 32-bit integer exactly;
    // the result is then clamped to the int32 range the protocol takes.
    const std::int32_t width = saturate(std::ceil(static_cast<double>(r.x1)) - x);
    const std::int32_t height = saturate(std::ceil(static_cast<double>(r.y1)) - y);
    if (width > 0 && height > 0) out.push_back({x, y, width, height});
  }
  return out;
}

// The callbacks libwayland calls while this surface's queue is dispatched. The data pointer is the
// LayerSurface given when the listener was added, so the object must stay at one address for as
// long as its proxies exist.
struct LayerListeners {
  // Binds what create needs as the registry announces it. Versions are capped at what the code
  // uses and never exceed what is advertised, since asking for more is a protocol error: a
  // compositor at version 3 is bound at 3, one at 9 at 6.
  static void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                     std::uint32_t version) {
    auto* s = static_cast<LayerSurface*>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
      s->compositor_ = static_cast<wl_compositor*>(
          wl_registry_bind(registry, name, &wl_compositor_interface, std::min(version, 6u)));
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && s->seat_name_ == 0) {
      // The seat is only noted here and bound later by bind_seat, if input is wanted at all. Name
      // 0 stands for no seat, so the first one announced is kept and further seats are ignored.
      s->seat_name_ = name;
      s->seat_version_ = version;
    } else if (std::strcmp(interface, wp_cursor_shape_manager_v1_interface.name) == 0 && s->shapes_ == nullptr) {
      s->shapes_ = static_cast<wp_cursor_shape_manager_v1*>(
          wl_registry_bind(registry, name, &wp_cursor_shape_manager_v1_interface, 1));
    } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0) {
      // Kept because request_keyboard depends on the version that was really bound.
      s->shell_version_ = std::min(version, 4u);
      s->shell_ = static_cast<zwlr_layer_shell_v1*>(
          wl_registry_bind(registry, name, &zwlr_layer_shell_v1_interface, s->shell_version_));
    }
  }
  static void global_remove(void*, wl_registry*, std::uint32_t) {}
  static void configure(void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial, std::uint32_t width,
                        std::uint32_t height) {
    auto* s = static_cast<LayerSurface*>(data);
    // The compositor expects each configure to be acknowledged before the commit that responds to
    // it.
    zwlr_layer_surface_v1_ack_configure(layer, serial);
    s->configured_ = true;
    s->width_ = width;
    s->height_ = height;
  }
  static void closed(void* data, zwlr_layer_surface_v1*) { static_cast<LayerSurface*>(data)->closed_ = true; }

  // Arrives after the seat is bound and again whenever a device type appears or goes. The bits are
  // stored so that set_input_mode can apply them again without waiting for a new event.
  static void capabilities(void* data, wl_seat*, std::uint32_t caps) {
    auto* s = static_cast<LayerSurface*>(data);
    s->capabilities_ = caps;
    s->apply_capabilities();
  }
  static void seat_name(void*, wl_seat*, const char*) {}

  static LayerSurface& of(void* data) { return *static_cast<LayerSurface*>(data); }
  // wl_fixed_t is a signed number with 8 fraction bits, so 2624 is 2624 / 256 = 10.25.
  static float at(wl_fixed_t v) { return static_cast<float>(wl_fixed_to_double(v)); }

  static void enter(void* data, wl_pointer*, std::uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
    of(data).input_seat_.pointer_enter(serial, surface == of(data).surface_, at(x), at(y));
  }
  static void leave(void* data, wl_pointer*, std::uint32_t, wl_surface* surface) {
    of(data).input_seat_.pointer_leave(surface == of(data).surface_);
  }
  static void motion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
    of(data).input_seat_.pointer_motion(at(x), at(y));
  }
  static void button(void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t code, std::uint32_t state) {
    of(data).input_seat_.pointer_button(code, state);
  }
  // Events without meaning for the overlay still need a handler, because libwayland aborts the
  // program when an event arrives whose listener entry is null.
  static void axis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}
  static void frame(void*, wl_pointer*) {}
  static void axis_source(void*, wl_pointer*, std::uint32_t) {}
  static void axis_stop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
  static void axis_discrete(void*, wl_pointer*, std::uint32_t, std::int32_t) {}
  static void axis_value120(void*, wl_pointer*, std::uint32_t, std::int32_t) {}

  static void touch_down(void* data, wl_touch*, std::uint32_t, std::uint32_t, wl_surface* surface, std::int32_t id,
                         wl_fixed_t x, wl_fixed_t y) {
    of(data).input_seat_.touch_down(surface == of(data).surface_, id, at(x), at(y));
  }
  static void touch_up(void* data, wl_touch*, std::uint32_t, std::uint32_t, std::int32_t id) {
    of(data).input_seat_.touch_up(id);
  }
  static void touch_motion(void* data, wl_touch*, std::uint32_t, std::int32_t id, wl_fixed_t x, wl_fixed_t y) {
    of(data).input_seat_.touch_motion(id, at(x), at(y));
  }
  static void touch_cancel(void* data, wl_touch*) { of(data).input_seat_.touch_cancel(); }
  static void touch_frame(void*, wl_touch*) {}
  static void touch_shape(void*, wl_touch*, std::int32_t, wl_fixed_t, wl_fixed_t) {}
  static void touch_orientation(void*, wl_touch*, std::int32_t, wl_fixed_t) {}

  static void keymap(void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd, std::uint32_t size) {
    // The descriptor received with the event belongs to the client, so it is wrapped at once and
    // gets closed whatever becomes of the keymap.
    of(data).input_seat_.keymap(format, base::UniqueFd(fd), size);
  }
  static void keyboard_enter(void* data, wl_keyboard*, std::uint32_t, wl_surface* surface, wl_array*) {
    // An enter on any other surface clears the focus. The list of keys already held down is not
    // used, so they produce no presses.
    of(data).input_seat_.keyboard_enter(surface == of(data).surface_);
  }
  static void keyboard_leave(void* data, wl_keyboard*, std::uint32_t, wl_surface* surface) {
    of(data).input_seat_.keyboard_leave(surface == of(data).surface_);
  }
  static void key(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key, std::uint32_t state) {
    of(data).input_seat_.key(key, state);
  }
  static void modifiers(void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed, std::uint32_t latched,
                        std::uint32_t locked, std::uint32_t group) {
    of(data).input_seat_.modifiers(depressed, latched, locked, group);
  }
  // The overlay makes no key repeats of its own.
  static void repeat_info(void*, wl_keyboard*, std::int32_t, std::int32_t) {}
};

namespace {

// libwayland keeps a pointer to the listener and does not copy it, so these tables need static
// storage.
constexpr wl_registry_listener kRegistry{.global = LayerListeners::global,
                                         .global_remove = LayerListeners::global_remove};
constexpr zwlr_layer_surface_v1_listener kLayer{.configure = LayerListeners::configure,
                                                .closed = LayerListeners::closed};
constexpr wl_seat_listener kSeat{.capabilities = LayerListeners::capabilities, .name = LayerListeners::seat_name};
constexpr wl_pointer_listener kPointer{.enter = LayerListeners::enter,
                                       .leave = LayerListeners::leave,
                                       .motion = LayerListeners::motion,
                                       .button = LayerListeners::button,
                                       .axis = LayerListeners::axis,
                                       .frame = LayerListeners::frame,
                                       .axis_source = LayerListeners::axis_source,
                                       .axis_stop = LayerListeners::axis_stop,
                                       .axis_discrete = LayerListeners::axis_discrete,
                                       .axis_value120 = LayerListeners::axis_value120};
constexpr wl_touch_listener kTouch{.down = LayerListeners::touch_down,
                                   .up = LayerListeners::touch_up,
                                   .motion = LayerListeners::touch_motion,
                                   .frame = LayerListeners::touch_frame,
                                   .cancel = LayerListeners::touch_cancel,
                                   .shape = LayerListeners::touch_shape,
                                   .orientation = LayerListeners::touch_orientation};
constexpr wl_keyboard_listener kKeyboard{.keymap = LayerListeners::keymap,
                                         .enter = LayerListeners::keyboard_enter,
                                         .leave = LayerListeners::keyboard_leave,
                                         .key = LayerListeners::key,
                                         .modifiers = LayerListeners::modifiers,
                                         .repeat_info = LayerListeners::repeat_info};
// The highest seat version whose events are all handled above.
constexpr std::uint32_t kSeatVersion = 8;

}  // namespace

// Blocks until the surface is configured. On each error return the unique_ptr runs the destructor
// on a partly built object, which is why the destructor checks every pointer.
std::expected<std::unique_ptr<LayerSurface>, base::Error> LayerSurface::create(wl_display* display,
                                                                                const LayerSpec& spec) {
  if (display == nullptr) return std::unexpected(base::Error("not a Wayland display"));
  auto s = std::make_unique<LayerSurface>(Key{});
  s->display_ = display;
  s->input_ = spec.input;
  s->interactive_ = spec.interactive;
  s->queue_ = wl_display_create_queue(display);
  // Objects inherit the queue of the proxy that creates them. Making the registry through a
  // wrapper already on the private queue keeps its events off the default queue, where another
  // dispatcher could take them before the queue was changed.
  s->wrapper_ = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(s->wrapper_), s->queue_);
  s->registry_ = wl_display_get_registry(s->wrapper_);
  wl_registry_add_listener(s->registry_, &kRegistry, s.get());
  // When the roundtrip returns, the compositor has announced its globals and the global callback
  // has seen them, so a pointer that is still null means the interface is missing.
  if (wl_display_roundtrip_queue(display, s->queue_) < 0) return std::unexpected(base::Error("the compositor hung up"));
  if (s->compositor_ == nullptr || s->shell_ == nullptr) {
    return std::unexpected(base::Error("the compositor has no layer shell"));
  }
  s->surface_ = wl_compositor_create_surface(s->compositor_);
  // Pointer input passes through until the input region is applied.
  wl_region* empty = wl_compositor_create_region(s->compositor_);
  // A surface with no region set takes input everywhere, so an empty one is needed to let input
  // through. The region's content is copied by the request, and the object can be destroyed right
  // away.
  wl_surface_set_input_region(s->surface_, empty);
  wl_region_destroy(empty);
  s->layer_ = zwlr_layer_shell_v1_get_layer_surface(s->shell_, s->surface_, nullptr,
                                                    ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, spec.name.c_str());
  zwlr_layer_surface_v1_add_listener(s->layer_, &kLayer, s.get());
  zwlr_layer_surface_v1_set_keyboard_interactivity(s->layer_, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
  // Zero reserves no screen space, and the compositor keeps the surface clear of areas that other
  // surfaces, such as panels, have reserved.
  zwlr_layer_surface_v1_set_exclusive_zone(s->layer_, 0);
  s->wants_pointer_ = resolve_input(spec.input, spec.interactive) != InputMode::PassThrough;
  s->wants_keyboard_ = spec.keyboard;
  if (s->wants_pointer_ || s->wants_keyboard_) s->bind_seat();
  if (spec.waker) s->watch_ = std::make_unique<LayerWatch>(wl_display_get_fd(display), spec.waker);
  s->place(spec.size, spec.declared, spec.mode);
  // The first commit carries no buffer. It tells the compositor that the initial state is complete
  // and makes it send the configure awaited below.
  s->commit();
  // Either event ends the wait. Without the closed_ check, a compositor that turns the surface
  // down would leave this loop blocked for good.
  while (!s->configured_ && !s->closed_) {
    if (wl_display_dispatch_queue(display, s->queue_) < 0) return std::unexpected(base::Error("the compositor hung up"));
  }
  if (s->closed_) return std::unexpected(base::Error("the compositor closed the layer surface"));
  return s;
}

// Goes from the dependent objects to those they came from: devices before the seat, the layer role
// before its wl_surface. The queue goes last, since proxies must not outlive the queue they are
// attached to. The flush sends out the destroy requests, as the connection itself is not closed
// here.
LayerSurface::~LayerSurface() {
  watch_.reset();
  release_pointer();
  release_touch();
  release_keyboard();
  if (shapes_ != nullptr) wp_cursor_shape_manager_v1_destroy(shapes_);
  if (seat_ != nullptr) wl_seat_destroy(seat_);
  if (layer_ != nullptr) zwlr_layer_surface_v1_destroy(layer_);
  if (surface_ != nullptr) wl_surface_destroy(surface_);
  if (shell_ != nullptr) zwlr_layer_shell_v1_destroy(shell_);
  if (compositor_ != nullptr) wl_compositor_destroy(compositor_);
  if (registry_ != nullptr) wl_registry_destroy(registry_);
  if (wrapper_ != nullptr) wl_proxy_wrapper_destroy(wrapper_);
  if (display_ != nullptr) wl_display_flush(display_);
  if (queue_ != nullptr) wl_event_queue_destroy(queue_);
}

// Only stages the placement, so the caller has to commit. The margins go in the protocol's order:
// top, right, bottom, left.
void LayerSurface::place(Size size, const Declared& declared, const std::optional<PositionMode>& mode) {
  const LayerPlacement p = layer_placement(size, declared, mode);
  zwlr_layer_surface_v1_set_size(layer_, p.width, p.height);
  zwlr_layer_surface_v1_set_anchor(layer_, p.anchor);
  zwlr_layer_surface_v1_set_margin(layer_, p.margin_top, p.margin_right, p.margin_bottom, p.margin_left);
}

// Returns true when a new region was staged, which then needs a commit to take effect. An
// unchanged region sends nothing and returns false.
bool LayerSurface::set_input_region(std::span<const PointRect> rects) {
  InputRegion region = input_region(input_, interactive_, rects);
  if (applied_ == region) return false;
  if (std::holds_alternative<WholeSurface>(region)) {
    // A null region means the whole surface, however large it becomes, so it need not be set again
    // after a resize.
    wl_surface_set_input_region(surface_, nullptr);
  } else {
    wl_region* r = wl_compositor_create_region(compositor_);
    for (const RegionRect& rect : std::get<std::vector<RegionRect>>(region)) {
      wl_region_add(r, rect.x, rect.y, rect.width, rect.height);
    }
    wl_surface_set_input_region(surface_, r);
    wl_region_destroy(r);
  }
  applied_ = std::move(region);
  return true;
}

// Does nothing if the seat is already bound or none was announced, so it can be called whenever
// input may be wanted. The cap at kSeatVersion keeps out newer events that have no handler in the
// listener tables.
void LayerSurface::bind_seat() {
  if (seat_ != nullptr || seat_name_ == 0) return;
  seat_ = static_cast<wl_seat*>(
      wl_registry_bind(registry_, seat_name_, &wl_seat_interface, std::min(seat_version_, kSeatVersion)));
  wl_seat_add_listener(seat_, &kSeat, this);
}

namespace {

// Seat objects from version 3 on are released with a request; older ones are only destroyed here.
template <class T>
void release(T*& object, void (*release_request)(T*), void (*destroy)(T*)) {
  if (object == nullptr) return;
  // The object has the version its seat was bound with. Sending a release request to one older
  // than 3 would be a protocol error, which ends the connection.
  if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(object)) >= 3) {
    release_request(object);
  } else {
    destroy(object);
  }
  // The caller's own pointer is cleared through the reference. A second release then does nothing,
  // and apply_capabilities sees that it may create the object anew.
  object = nullptr;
}

}  // namespace

// The shape device belongs to the pointer and goes first. pointer_gone also drops the enter
// serial, so no cursor request is made until a new pointer enters.
void LayerSurface::release_pointer() {
  if (shape_device_ != nullptr) wp_cursor_shape_device_v1_destroy(shape_device_);
  shape_device_ = nullptr;
  release(pointer_, wl_pointer_release, wl_pointer_destroy);
  input_seat_.pointer_gone();
}

void LayerSurface::release_touch() {
  release(touch_, wl_touch_release, wl_touch_destroy);
  input_seat_.touch_gone();
}

// keyboard_gone discards the keymap with the focus; a new wl_keyboard starts with a keymap event
// of its own.
void LayerSurface::release_keyboard() {
  release(keyboard_, wl_keyboard_release, wl_keyboard_destroy);
  input_seat_.keyboard_gone();
}

// Brings the device objects in line with two conditions, that the seat has the device and that the
// overlay wants it. Objects that already exist are kept, so running it again is harmless to them.
// Pointer and touch share wants_pointer_, as a touch is reported as pointer input.
void LayerSurface::apply_capabilities() {
  const bool has_pointer = (capabilities_ & WL_SEAT_CAPABILITY_POINTER) != 0;
  const bool has_touch = (capabilities_ & WL_SEAT_CAPABILITY_TOUCH) != 0;
  const bool has_keyboard = (capabilities_ & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
  if (has_pointer && wants_pointer_ && pointer_ == nullptr) {
    pointer_ = wl_seat_get_pointer(seat_);
    wl_pointer_add_listener(pointer_, &kPointer, this);
    if (shapes_ != nullptr) {
      if (shape_device_ != nullptr) wp_cursor_shape_device_v1_destroy(shape_device_);
      shape_device_ = wp_cursor_shape_manager_v1_get_pointer(shapes_, pointer_);
    }
  }
  if (has_touch && wants_pointer_ && touch_ == nullptr) {
    touch_ = wl_seat_get_touch(seat_);
    wl_touch_add_listener(touch_, &kTouch, this);
  }
  if (has_keyboard && wants_keyboard_ && keyboard_ == nullptr) {
    keyboard_ = wl_seat_get_keyboard(seat_);
    wl_keyboard_add_listener(keyboard_, &kKeyboard, this);
  }
  if (!has_pointer || !wants_pointer_) release_pointer();
  if (!has_touch || !wants_pointer_) release_touch();
  if (!has_keyboard || !wants_keyboard_) release_keyboard();
}

void LayerSurface::set_cursor(const el::Cursor& cursor) {
  if (pointer_ == nullptr) return;
  const std::optional<CursorRequest> request = input_seat_.cursor_request(cursor, shape_device_ != nullptr);
  if (!request) return;
  // cursor_request answers with a shape only if told there is a shape device, and answers at all
  // only if there is an enter serial. Both dereferences below rely on that.
  if (const auto* shape = std::get_if<CursorShape>(&*request)) {
    wp_cursor_shape_device_v1_set_shape(shape_device_, *input_seat_.enter_serial(), shape->shape);
  } else {
    // A null surface hides the cursor.
    wl_pointer_set_cursor(pointer_, *input_seat_.enter_serial(), nullptr, 0, 0);
  }
  // Recorded only once the request is made, so asking for the same cursor again sends nothing
  // until the next enter.
  input_seat_.cursor_sent(cursor);
  wl_display_flush(display_);
}

// Changing to PassThrough releases the pointer and touch objects through apply_capabilities. A
// seat bound only now reports its capabilities later, and that event runs apply_capabilities
// again. The input region is not touched here; set_input_region works it out from the new mode at
// its next call.
void LayerSurface::set_input_mode(InputMode mode) {
  input_ = mode;
  wants_pointer_ = mode != InputMode::PassThrough;
  if (wants_pointer_ || wants_keyboard_) bind_seat();
  if (seat_ != nullptr) apply_capabilities();
}

bool LayerSurface::request_keyboard() {
  // On-demand interactivity exists only from version 4 of the layer shell, and sending it to an
  // older one is a protocol error.
  if (shell_version_ < 4) return false;
  zwlr_layer_surface_v1_set_keyboard_interactivity(layer_, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_ON_DEMAND);
  commit();
  return true;
}

void LayerSurface::pump() {
  // Reads what the socket holds without waiting (the windowing layer's loop
  // may not have read it), then dispatches this queue's events.
  wl_display_flush(display_);
  // A nonzero result means this queue already holds undispatched events; they are handled below
  // without reading. After a zero, the read must be either carried out or cancelled, or other
  // threads reading the same display would wait for this one.
  if (wl_display_prepare_read_queue(display_, queue_) == 0) {
    pollfd p{wl_display_get_fd(display_), POLLIN, 0};
    if (poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0) {
      wl_display_read_events(display_);
    } else {
      wl_display_cancel_read(display_);
    }
  }
  // Only runs handlers for events already queued and never blocks. The flush after it sends what
  // those handlers requested, such as the acknowledgement of a configure.
  wl_display_dispatch_queue_pending(display_, queue_);
  wl_display_flush(display_);
  if (watch_) watch_->ack();
}

// Applies the staged state in one step. The flush matters because requests otherwise stay in the
// client's buffer until something else sends them.
void LayerSurface::commit() {
  wl_surface_commit(surface_);
  wl_display_flush(display_);
}

}  // namespace kelp::windows::overlay
