#include "kelp/windows/overlay/xwayland.h"

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <utility>

#include "kelp/platform/x11/properties.h"

namespace kelp::windows::overlay::xwayland {
namespace {

// Button press and release, enter, leave and pointer motion.
constexpr std::uint32_t kPointerEvents = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                         XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW |
                                         XCB_EVENT_MASK_POINTER_MOTION;

std::uint32_t event_mask(InputMode mode) { return mode == InputMode::PassThrough ? 0 : kPointerEvents; }

std::expected<void, base::Error> checked(xcb_connection_t* c, xcb_void_cookie_t cookie, const char* what) {
  if (xcb_generic_error_t* e = xcb_request_check(c, cookie)) {
    const int code = e->error_code;
    std::free(e);
    return std::unexpected(base::Error(std::string(what) + " failed with X error " + std::to_string(code)));
  }
  return {};
}

std::optional<PointerPosition> pointer_on_root(const platform::x11::Connection& connection) {
  xcb_connection_t* c = connection.xcb();
  auto* reply = xcb_query_pointer_reply(c, xcb_query_pointer(c, connection.root()), nullptr);
  if (reply == nullptr) return std::nullopt;
  const bool same = reply->same_screen != 0;
  const PointerPosition p{.x = static_cast<double>(reply->root_x), .y = static_cast<double>(reply->root_y)};
  std::free(reply);
  return same ? std::optional(p) : std::nullopt;
}

xcb_void_cookie_t set_string(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, const std::string& value) {
  return xcb_change_property_checked(c, XCB_PROP_MODE_REPLACE, w, property, XCB_ATOM_STRING, 8,
                                     static_cast<std::uint32_t>(value.size()), value.data());
}

}  // namespace

std::vector<Monitor> monitors(const platform::x11::Connection& connection) {
  std::vector<Monitor> out;
  for (const auto& d : connection.displays()) {
    out.push_back({.x = d.position.x,
                   .y = d.position.y,
                   .width = static_cast<std::int32_t>(d.size.width),
                   .height = static_cast<std::int32_t>(d.size.height),
                   .primary = d.primary});
  }
  return out;
}

std::optional<X11Geometry> geometry(const platform::x11::Connection& connection, const XPlacement& placement) {
  const std::vector<Monitor> list = monitors(connection);
  const bool wants_pointer = std::holds_alternative<UnderPointer>(placement.choice);
  const auto pointer = wants_pointer ? pointer_on_root(connection) : std::nullopt;
  return x11_geometry(list, placement.choice, pointer, static_cast<float>(connection.scale()), placement.size,
                      placement.declared, placement.mode);
}

XWaylandWindow::XWaylandWindow(Key, std::shared_ptr<platform::x11::Connection> connection)
    : connection_(std::move(connection)) {}

XWaylandWindow::~XWaylandWindow() {
  watch_.reset();
  xcb_connection_t* c = connection_->xcb();
  if (window_ != XCB_NONE) xcb_destroy_window(c, window_);
  if (colormap_ != XCB_NONE) xcb_free_colormap(c, colormap_);
  xcb_flush(c);
}

std::expected<std::unique_ptr<XWaylandWindow>, base::Error> XWaylandWindow::create(const XWaylandSpec& spec) {
  auto connection = platform::x11::Connection::open();
  if (!connection) return std::unexpected(connection.error());
  if (!(*connection)->has_shape()) return std::unexpected(base::Error("the X server has no Shape extension"));
  const auto visual = (*connection)->argb_visual();
  if (!visual) return std::unexpected(base::Error("the X server has no 32-bit TrueColor visual"));
  const auto g = geometry(**connection, spec.placement);
  if (!g) return std::unexpected(base::Error("the X server reports no monitor"));
  auto self = std::make_unique<XWaylandWindow>(Key{}, std::move(*connection));
  if (auto built = self->build(spec, *visual, *g); !built) return std::unexpected(built.error());
  return self;
}

std::expected<void, base::Error> XWaylandWindow::build(const XWaylandSpec& spec, xcb_visualid_t visual,
                                                       X11Geometry g) {
  xcb_connection_t* c = connection_->xcb();
  const xcb_window_t root = connection_->root();
  scale_ = static_cast<float>(connection_->scale());
  x_ = g.x;
  y_ = g.y;
  width_ = g.width;
  height_ = g.height;
  // Without a watcher nobody reads the connection, so the window takes no input.
  input_ = spec.waker ? spec.input : InputMode::PassThrough;

  colormap_ = xcb_generate_id(c);
  if (auto r = checked(c, xcb_create_colormap_checked(c, XCB_COLORMAP_ALLOC_NONE, colormap_, root, visual),
                       "CreateColormap");
      !r) {
    colormap_ = XCB_NONE;
    return r;
  }
  window_ = xcb_generate_id(c);
  const std::uint32_t values[] = {0, 0, 1, event_mask(input_), colormap_};
  const std::uint32_t mask =
      XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK | XCB_CW_COLORMAP;
  if (auto r = checked(c,
                       xcb_create_window_checked(c, 32, window_, root, g.x, g.y, g.width, g.height, 0,
                                                 XCB_WINDOW_CLASS_INPUT_OUTPUT, visual, mask, values),
                       "CreateWindow");
      !r) {
    window_ = XCB_NONE;
    return r;
  }
  const auto& atoms = connection_->atoms();
  const xcb_atom_t notification = atoms[platform::x11::Atom::_NET_WM_WINDOW_TYPE_NOTIFICATION];
  const std::string& cls = spec.app_id.empty() ? spec.name : spec.app_id;
  const std::uint32_t above = XCB_STACK_MODE_ABOVE;
  const std::pair<xcb_void_cookie_t, const char*> requests[] = {
      {xcb_change_property_checked(c, XCB_PROP_MODE_REPLACE, window_, atoms[platform::x11::Atom::_NET_WM_WINDOW_TYPE], XCB_ATOM_ATOM, 32,
                                   1, &notification),
       "setting the window type"},
      {set_string(c, window_, XCB_ATOM_WM_NAME, spec.name), "setting WM_NAME"},
      {set_string(c, window_, XCB_ATOM_WM_CLASS, platform::x11::wm_class(cls, cls)), "setting WM_CLASS"},
      {input_ == InputMode::Whole
           ? xcb_shape_mask_checked(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, window_, 0, 0, XCB_NONE)
           : xcb_shape_rectangles_checked(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED,
                                          window_, 0, 0, 0, nullptr),
       "setting the input shape"},
      {xcb_map_window_checked(c, window_), "mapping the window"},
      {xcb_configure_window_checked(c, window_, XCB_CONFIG_WINDOW_STACK_MODE, &above), "raising the window"},
  };
  for (const auto& [cookie, what] : requests) {
    if (auto r = checked(c, cookie, what); !r) return r;
  }
  if (input_ != InputMode::PassThrough) {
    watch_ = std::make_unique<LayerWatch>(xcb_get_file_descriptor(c), spec.waker);
  }
  return {};
}

void XWaylandWindow::apply_shape(InputMode mode) {
  xcb_connection_t* c = connection_->xcb();
  // Regions mode starts empty: input passes through until its rectangles arrive.
  if (mode == InputMode::Whole) {
    shape_.set_whole(c, window_);
  } else {
    shape_.set_empty(c, window_);
  }
  xcb_flush(c);
}

void XWaylandWindow::reconfigure(const XPlacement& placement) {
  const auto g = geometry(*connection_, placement);
  if (!g) return;
  x_ = g->x;
  y_ = g->y;
  width_ = g->width;
  height_ = g->height;
  const std::uint32_t values[] = {static_cast<std::uint32_t>(static_cast<std::int32_t>(g->x)),
                                  static_cast<std::uint32_t>(static_cast<std::int32_t>(g->y)), g->width, g->height};
  xcb_configure_window(connection_->xcb(), window_,
                       XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                       values);
  xcb_flush(connection_->xcb());
}

void XWaylandWindow::set_input(InputMode mode) {
  const InputMode m = watch_ ? mode : InputMode::PassThrough;
  if (m == input_) return;
  input_ = m;
  const std::uint32_t events = event_mask(m);
  xcb_change_window_attributes(connection_->xcb(), window_, XCB_CW_EVENT_MASK, &events);
  apply_shape(m);
}

void XWaylandWindow::set_input_rects(std::span<const PointRect> rects) {
  if (input_ != InputMode::Regions) return;
  if (shape_.set_rects(connection_->xcb(), window_, shape_rects(rects, scale_))) xcb_flush(connection_->xcb());
}

std::vector<OverlayInputEvent> XWaylandWindow::pump() {
  std::vector<OverlayInputEvent> events;
  const PointerFrame frame{.width = width_, .height = height_, .scale = scale_, .mode = input_};
  while (xcb_generic_event_t* e = xcb_poll_for_event(connection_->xcb())) {
    translate(*e, frame, events);
    std::free(e);
  }
  if (watch_) watch_->ack();
  return events;
}

}  // namespace kelp::windows::overlay::xwayland
