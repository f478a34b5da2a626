/*
 * Puts an overlay on screen as a wlr-layer-shell surface on the overlay layer of a Wayland
 * desktop. LayerSurface::create binds the globals, makes the surface, and blocks until the
 * compositor answers the first commit. The objects it makes sit on a private event queue, so their
 * events reach the callbacks only when create or pump dispatches that queue. Placement, input
 * region and keyboard settings are pending state until a commit sends them into effect.
 */
#include "kelp/windows/overlay/layer_shell.h"

#include <wayland-client.h>
#include <wlr-layer-shell-unstable-v1-client-protocol.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace kelp::windows::overlay {

namespace {

// Clamps before the cast, since converting an out-of-range double to an integer is undefined. NaN
// becomes 0 because clamping does not remove it.
std::int32_t saturate(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<std::int32_t>(std::clamp(v, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                                              static_cast<double>(std::numeric_limits<std::int32_t>::max())));
}

}  // namespace

// Whole, or Automatic on an interactive overlay, takes input everywhere. Regions takes the given
// rectangles, and the remaining cases yield an empty list, which means no input at all.
InputRegion input_region(InputMode input, bool interactive, std::span<const PointRect> rects) {
  if ((input == InputMode::Automatic && interactive) || input == InputMode::Whole) return WholeSurface{};
  std::vector<RegionRect> out;
  if (input != InputMode::Regions) return out;
  for (const PointRect& r : rects) {
    // Edges are rounded outwards so that a partly covered point still takes input: x0 = 10.4 and
    // x1 = 20.2 give x = 10 and width = 21 - 10 = 11.
    const std::int32_t x = saturate(std::floor(r.x0)), y = saturate(std::floor(r.y0));
    // The subtraction happens in double and is saturated afterwards, so extreme edges cannot
    // overflow an integer.
    const std::int32_t width = saturate(std::ceil(static_cast<double>(r.x1)) - x);
    const std::int32_t height = saturate(std::ceil(static_cast<double>(r.y1)) - y);
    // Empty, inverted and NaN-sized rectangles are dropped here.
    if (width > 0 && height > 0) out.push_back({x, y, width, height});
  }
  return out;
}

// Callbacks for the C listener tables. The data pointer is the LayerSurface given when the
// listener was added, so that object must keep its address while the proxies live.
struct LayerListeners {
  static void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                     std::uint32_t version) {
    auto* s = static_cast<LayerSurface*>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
      s->compositor_ = static_cast<wl_compositor*>(
          wl_registry_bind(registry, name, &wl_compositor_interface, std::min(version, 6u)));
    } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0) {
      // Binding above the advertised version is a protocol error, hence the minimum. The bound
      // version is kept for request_keyboard: a compositor offering 3 is bound at 3, one offering
      // 5 at 4.
      s->shell_version_ = std::min(version, 4u);
      s->shell_ = static_cast<zwlr_layer_shell_v1*>(
          wl_registry_bind(registry, name, &zwlr_layer_shell_v1_interface, s->shell_version_));
    }
  }
  static void global_remove(void*, wl_registry*, std::uint32_t) {}
  static void configure(void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial, std::uint32_t width,
                        std::uint32_t height) {
    auto* s = static_cast<LayerSurface*>(data);
    // The protocol wants a configure acknowledged before the commit that responds to it, so this
    // is done at once. A width or height of 0 leaves that dimension to the client and is stored
    // unchanged.
    zwlr_layer_surface_v1_ack_configure(layer, serial);
    s->configured_ = true;
    s->width_ = width;
    s->height_ = height;
  }
  // Only records the fact; create checks the flag after its wait, and the proxies stay alive until
  // the destructor.
  static void closed(void* data, zwlr_layer_surface_v1*) { static_cast<LayerSurface*>(data)->closed_ = true; }
};

namespace {

constexpr wl_registry_listener kRegistry{.global = LayerListeners::global,
                                         .global_remove = LayerListeners::global_remove};
constexpr zwlr_layer_surface_v1_listener kLayer{.configure = LayerListeners::configure,
                                                .closed = LayerListeners::closed};

}  // namespace

// Every early return drops the half-built object, and the destructor copes with that by testing
// each pointer. The display is borrowed: it is neither connected nor disconnected here.
std::expected<std::unique_ptr<LayerSurface>, base::Error> LayerSurface::create(wl_display* display,
                                                                                const LayerSpec& spec) {
  if (display == nullptr) return std::unexpected(base::Error("not a Wayland display"));
  auto s = std::make_unique<LayerSurface>(Key{});
  s->display_ = display;
  s->input_ = spec.input;
  s->interactive_ = spec.interactive;
  s->queue_ = wl_display_create_queue(display);
  // Objects made through the wrapper inherit its queue from birth. Setting the queue on the
  // registry after creating it would leave a gap in which its events could land on the default
  // queue.
  s->wrapper_ = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(s->wrapper_), s->queue_);
  s->registry_ = wl_display_get_registry(s->wrapper_);
  wl_registry_add_listener(s->registry_, &kRegistry, s.get());
  // The round trip returns after the registry has announced its globals, so a pointer still null
  // below means the compositor does not offer that interface.
  if (wl_display_roundtrip_queue(display, s->queue_) < 0) return std::unexpected(base::Error("the compositor hung up"));
  if (s->compositor_ == nullptr || s->shell_ == nullptr) {
    return std::unexpected(base::Error("the compositor has no layer shell"));
  }
  s->surface_ = wl_compositor_create_surface(s->compositor_);
  // Pointer input passes through until the input region is applied.
  wl_region* empty = wl_compositor_create_region(s->compositor_);
  wl_surface_set_input_region(s->surface_, empty);
  // The surface takes a copy of the region, so the region object can go immediately.
  wl_region_destroy(empty);
  s->layer_ = zwlr_layer_shell_v1_get_layer_surface(s->shell_, s->surface_, nullptr,
                                                    ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, spec.name.c_str());
  zwlr_layer_surface_v1_add_listener(s->layer_, &kLayer, s.get());
  zwlr_layer_surface_v1_set_keyboard_interactivity(s->layer_, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
  zwlr_layer_surface_v1_set_exclusive_zone(s->layer_, 0);
  if (spec.waker) s->watch_ = std::make_unique<LayerWatch>(wl_display_get_fd(display), spec.waker);
  s->place(spec.size, spec.declared, spec.mode);
  // The first commit carries no buffer. The layer shell requires it to provoke the initial
  // configure, and a buffer may be attached only after that one is acknowledged.
  s->commit();
  // Blocks until one of the two flags is set by a callback. Testing closed_ as well keeps a
  // refused surface from waiting for a configure that will not come.
  while (!s->configured_ && !s->closed_) {
    if (wl_display_dispatch_queue(display, s->queue_) < 0) return std::unexpected(base::Error("the compositor hung up"));
  }
  if (s->closed_) return std::unexpected(base::Error("the compositor closed the layer surface"));
  return s;
}

// The watch goes first, as it was built on the display's file descriptor. The layer role is
// destroyed before its wl_surface, the flush sends the destroy requests, and the queue goes last
// because the proxies were attached to it.
LayerSurface::~LayerSurface() {
  watch_.reset();
  if (layer_ != nullptr) zwlr_layer_surface_v1_destroy(layer_);
  if (surface_ != nullptr) wl_surface_destroy(surface_);
  if (shell_ != nullptr) zwlr_layer_shell_v1_destroy(shell_);
  if (compositor_ != nullptr) wl_compositor_destroy(compositor_);
  if (registry_ != nullptr) wl_registry_destroy(registry_);
  if (wrapper_ != nullptr) wl_proxy_wrapper_destroy(wrapper_);
  if (display_ != nullptr) wl_display_flush(display_);
  if (queue_ != nullptr) wl_event_queue_destroy(queue_);
}

// Sets pending state only; create follows it with commit, and other callers need a commit too.
void LayerSurface::place(Size size, const Declared& declared, const std::optional<PositionMode>& mode) {
  const LayerPlacement p = layer_placement(size, declared, mode);
  zwlr_layer_surface_v1_set_size(layer_, p.width, p.height);
  zwlr_layer_surface_v1_set_anchor(layer_, p.anchor);
  zwlr_layer_surface_v1_set_margin(layer_, p.margin_top, p.margin_right, p.margin_bottom, p.margin_left);
}

// Returns true when a new region was sent. It becomes effective with the next surface commit,
// which this method leaves to the caller; an unchanged region costs no request.
bool LayerSurface::set_input_region(std::span<const PointRect> rects) {
  InputRegion region = input_region(input_, interactive_, rects);
  if (applied_ == region) return false;
  if (std::holds_alternative<WholeSurface>(region)) {
    // A null region is the protocol's way to say the whole surface, whereas a region without
    // rectangles accepts nothing.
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

// On-demand interactivity exists from version 4 of the layer shell, so an older compositor gets no
// request and the caller gets false.
bool LayerSurface::request_keyboard() {
  if (shell_version_ < 4) return false;
  zwlr_layer_surface_v1_set_keyboard_interactivity(layer_, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_ON_DEMAND);
  commit();
  return true;
}

// Dispatches only events already queued and does not read the socket or block. Requests made by
// callbacks, such as the configure acknowledgement, leave with the flush.
void LayerSurface::pump() {
  wl_display_dispatch_queue_pending(display_, queue_);
  wl_display_flush(display_);
  if (watch_) watch_->ack();
}

void LayerSurface::commit() {
  wl_surface_commit(surface_);
  wl_display_flush(display_);
}

}  // namespace kelp::windows::overlay
