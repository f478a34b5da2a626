#include "kelp/windows/overlay/x11_companion.h"

#include <poll.h>
#include <xcb/shape.h>
#include <xcb/xinput.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include <vector>

#include "kelp/platform/waker.h"
#include "kelp/platform/x11/displays.h"
#include "kelp/platform/x11/reply.h"

namespace kelp::windows::overlay {

using platform::x11::Reply;

namespace {

xcb_window_t root_of(xcb_connection_t* c) { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }

// The pointer on the root window, when it is on this screen.
std::optional<std::pair<std::int32_t, std::int32_t>> root_pointer(xcb_connection_t* c, xcb_window_t root) {
  const Reply<xcb_query_pointer_reply_t> reply(xcb_query_pointer_reply(c, xcb_query_pointer(c, root), nullptr));
  if (!reply || reply->same_screen == 0) return std::nullopt;
  return std::pair<std::int32_t, std::int32_t>{reply->root_x, reply->root_y};
}

// Asks for raw motion of every master device on the root window; false
// without the XInput extension in version 2.
bool select_raw_motion(xcb_connection_t* c, xcb_window_t root) {
  const xcb_query_extension_reply_t* xi = xcb_get_extension_data(c, &xcb_input_id);
  if (xi == nullptr || xi->present == 0) return false;
  const Reply<xcb_input_xi_query_version_reply_t> version(
      xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 0), nullptr));
  if (!version || version->major_version < 2) return false;
  struct {
    xcb_input_event_mask_t head;
    std::uint32_t bits;
  } mask{{.deviceid = XCB_INPUT_DEVICE_ALL_MASTER, .mask_len = 1}, XCB_INPUT_XI_EVENT_MASK_RAW_MOTION};
  const Reply<xcb_generic_error_t> error(xcb_request_check(c, xcb_input_xi_select_events_checked(c, root, 1, &mask.head)));
  return !error;
}

}  // namespace

class RawMotionWatcher {
 public:
  // Starts the worker on a connection of its own; none when the server has
  // no XInput 2.
  static std::unique_ptr<RawMotionWatcher> start(std::shared_ptr<input::PointerObserver> observer) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c) != 0 || !select_raw_motion(c, root_of(c))) {
      xcb_disconnect(c);
      return nullptr;
    }
    return std::unique_ptr<RawMotionWatcher>(new RawMotionWatcher(c, std::move(observer)));
  }

  // The stop signal ends the worker's wait at once; the worker is always
  // joined before the connection goes.
  ~RawMotionWatcher() {
    stop_signal_.signal();
    worker_.join();
    xcb_disconnect(connection_);
  }
  RawMotionWatcher(const RawMotionWatcher&) = delete;
  RawMotionWatcher& operator=(const RawMotionWatcher&) = delete;

  bool running() const { return running_; }

 private:
  RawMotionWatcher(xcb_connection_t* c, std::shared_ptr<input::PointerObserver> observer)
      : connection_(c), observer_(std::move(observer)), worker_([this] { run(); }) {}

  // Sleeps until the server sends something or the watcher stops: a pointer
  // that does not move costs no wake-up.
  void run() {
    const xcb_window_t root = root_of(connection_);
    std::array<pollfd, 2> fds{pollfd{.fd = xcb_get_file_descriptor(connection_), .events = POLLIN, .revents = 0},
                              pollfd{.fd = stop_signal_.fd(), .events = POLLIN, .revents = 0}};
    while (true) {
      if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) break;
      if (fds[1].revents != 0) break;
      bool moved = false;
      while (xcb_generic_event_t* e = xcb_poll_for_event(connection_)) {
        moved = moved || (e->response_type & 0x7f) == XCB_GE_GENERIC;
        std::free(e);
      }
      if (xcb_connection_has_error(connection_) != 0) break;
      // Raw motion carries no position: the server says where the pointer went.
      if (moved) {
        if (const auto at = root_pointer(connection_, root)) observer_->update(at->first, at->second);
      }
    }
    running_ = false;
  }

  xcb_connection_t* connection_;
  std::shared_ptr<input::PointerObserver> observer_;
  platform::WakeSignal stop_signal_;
  std::atomic<bool> running_{true};
  std::thread worker_;
};

X11Companion::X11Companion(Key, xcb_connection_t* connection, xcb_window_t window, xcb_atom_t compositor_selection,
                           InputMode input, bool observe_pointer, std::function<void()> wake)
    : connection_(connection),
      window_(window),
      compositor_selection_(compositor_selection),
      input_(input),
      observe_pointer_(observe_pointer),
      observer_(std::make_shared<input::PointerObserver>(std::move(wake))) {}

X11Companion::~X11Companion() {
  stop();
  xcb_disconnect(connection_);
}

std::expected<std::unique_ptr<X11Companion>, base::Error> X11Companion::connect(xcb_window_t window,
                                                                               InputMode input,
                                                                               bool observe_pointer,
                                                                               std::function<void()> wake) {
  int screen = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screen);
  if (xcb_connection_has_error(c) != 0) {
    xcb_disconnect(c);
    return std::unexpected(base::Error("could not connect to the X server"));
  }
  const xcb_query_extension_reply_t* shape = xcb_get_extension_data(c, &xcb_shape_id);
  if (shape == nullptr || shape->present == 0) {
    xcb_disconnect(c);
    return std::unexpected(base::Error("the X server has no Shape extension"));
  }
  const std::string selection = "_NET_WM_CM_S" + std::to_string(screen);
  const Reply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(selection.size()), selection.data()), nullptr));
  const xcb_atom_t compositor_selection = atom ? atom->atom : xcb_atom_t{XCB_ATOM_NONE};
  return std::make_unique<X11Companion>(Key{}, c, window, compositor_selection, input, observe_pointer,
                                        std::move(wake));
}

void X11Companion::mark_overlay() {
  const std::uint32_t override_redirect = 1;
  xcb_change_window_attributes(connection_, window_, XCB_CW_OVERRIDE_REDIRECT, &override_redirect);
  const auto intern = [&](std::string_view name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
  };
  const xcb_atom_t type = intern("_NET_WM_WINDOW_TYPE");
  const xcb_atom_t notification = intern("_NET_WM_WINDOW_TYPE_NOTIFICATION");
  if (type != XCB_ATOM_NONE && notification != XCB_ATOM_NONE) {
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, type, XCB_ATOM_ATOM, 32, 1, &notification);
  }
  // A round trip: the server has both before the platform maps the window.
  std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

void X11Companion::show(std::uint8_t level) {
  shown_ = true;
  handle_events();
  OverlayStack& stack = thread_overlay_stack();
  stack.shown(window_, level);
  stack.restack(connection_);
}

void X11Companion::stop() {
  shown_ = false;
  watcher_.reset();
  thread_overlay_stack().removed(window_);
}

void X11Companion::set_input(InputMode mode) {
  input_ = mode;
  handle_events();
  shape_.forget();
  if (mode == InputMode::PassThrough) {
    shape_.set_empty(connection_, window_);
  } else if (mode == InputMode::Whole) {
    shape_.set_whole(connection_, window_);
  }
  xcb_flush(connection_);
}

void X11Companion::set_input_rects(std::span<const PointRect> rects, float scale) {
  if (shape_.set_rects(connection_, window_, shape_rects(rects, scale))) xcb_flush(connection_);
}

bool X11Companion::composited() const {
  if (compositor_selection_ == XCB_ATOM_NONE) return false;
  const Reply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
      connection_, xcb_get_selection_owner(connection_, compositor_selection_), nullptr));
  return owner && owner->owner != XCB_NONE;
}

void X11Companion::set_drawn_shape(const std::function<std::vector<RoundedBox>()>& boxes, float scale) {
  if (input_ == InputMode::Whole || composited()) {
    if (!bounding_) return;
    bounding_.reset();
    xcb_shape_mask(connection_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, window_, 0, 0, XCB_NONE);
    xcb_flush(connection_);
    return;
  }
  std::vector<ShapeRect> rows = rounded_rows(boxes(), scale > 0 ? scale : 1.0f);
  if (bounding_ == rows) return;
  send_shape_rects(connection_, window_, XCB_SHAPE_SK_BOUNDING, rows);
  bounding_ = std::move(rows);
  xcb_flush(connection_);
}

std::optional<PointerPosition> X11Companion::pointer_position() const {
  // Asked on the window itself: the answer carries the root position of the window's screen.
  xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, window_), nullptr);
  if (reply == nullptr) return std::nullopt;
  std::optional<PointerPosition> at;
  if (reply->same_screen != 0) at = PointerPosition{.x = static_cast<double>(reply->root_x), .y = static_cast<double>(reply->root_y)};
  std::free(reply);
  return at;
}

bool X11Companion::needs_watcher() const { return input_ == InputMode::Regions || observe_pointer_; }

bool X11Companion::watcher_runs() const { return watcher_ && watcher_->running(); }

void X11Companion::set_observe_pointer(bool observe) {
  observe_pointer_ = observe;
  handle_events();
}

void X11Companion::handle_events() {
  if (shown_ && needs_watcher()) {
    // A watcher whose connection failed is not started again while it exists.
    if (!watcher_) watcher_ = RawMotionWatcher::start(observer_);
  } else {
    watcher_.reset();
  }
  sync();
}

std::optional<std::pair<std::int32_t, std::int32_t>> X11Companion::origin() const {
  const Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
      connection_, xcb_translate_coordinates(connection_, window_, root_of(connection_), 0, 0), nullptr));
  if (!origin) return std::nullopt;
  return std::pair<std::int32_t, std::int32_t>{origin->dst_x, origin->dst_y};
}

void X11Companion::sync() {
  if (!watcher_) return;
  const std::optional<std::pair<std::int32_t, std::int32_t>> at = origin();
  const Reply<xcb_get_geometry_reply_t> size(
      xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window_), nullptr));
  if (!at || !size) return;
  const input::ScreenRect rect{at->first, at->second, at->first + size->width, at->second + size->height};
  if (!observer_->changed(rect, observe_pointer_)) return;
  std::vector<input::ScreenRect> regions;
  if (observe_pointer_) {
    const xcb_screen_t& screen = *xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    for (const platform::Display& d : platform::x11::query_displays(connection_, screen, 1.0)) {
      regions.push_back({d.position.x, d.position.y, d.position.x + static_cast<std::int32_t>(d.size.width),
                         d.position.y + static_cast<std::int32_t>(d.size.height)});
    }
  }
  observer_->set(rect, std::move(regions), observe_pointer_);
  if (const auto at = root_pointer(connection_, root_of(connection_))) observer_->update(at->first, at->second);
}

std::optional<std::pair<float, float>> X11Companion::pointer_moved(float scale) {
  const std::optional<input::ScreenPoint> moved = observer_->take_moved();
  if (!moved) return std::nullopt;
  const std::optional<std::pair<std::int32_t, std::int32_t>> at = origin();
  if (!at) return std::nullopt;
  const float s = scale > 0 ? scale : 1.0f;
  return std::pair<float, float>{static_cast<float>(moved->first - at->first) / s,
                                 static_cast<float>(moved->second - at->second) / s};
}

}  // namespace kelp::windows::overlay
