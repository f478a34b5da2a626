/*
 * Turns the X server's events into window events and hands them to the handler. `wait` sleeps
 * until there is something to do, and `deliver` then reads the socket into `pending_`, translates
 * each event into zero or more deliveries, and passes them on before it translates the next.
 * Redraw requests are collected on the connection and go out after the events. Translation also
 * keeps state up to date on the way: the server time, keyboard, displays and scale on the
 * connection, and the size, focus and modifiers that each window was last told. A hang-up of the
 * server is kept in `hung_up_`, which stops further reading.
 */
#include "kelp/platform/x11/event_loop.h"

#include <poll.h>
#include <xcb/randr.h>
#include "kelp/platform/x11/xcb_xkb.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/fd_hung_up.h"
#include "kelp/platform/x11/custom_cursor.h"
#include "kelp/platform/x11/touch.h"
#include "kelp/platform/x11/window.h"

namespace kelp::platform::x11 {
namespace {

// Without an input method on X11, the window composes itself: while the host
// takes composed text, the keys of a compose sequence show as a pre-edit and
// the sequence's result arrives as committed text, as an input method would
// send them. The keys of a sequence go no further.
bool compose(Keyboard& keyboard, const X11Window& window, WindowId id, const KeyEvent& key,
             std::vector<std::pair<WindowId, WindowEvent>>& out) {
  Composer* composer = keyboard.composer();
  if (composer == nullptr) return false;
  if (!window.ime_allowed()) {
    // A sequence begun while the host took composed text must not go on once it no longer does.
    composer->reset();
    return false;
  }
  ComposeStep step = composer->feed(key.keysym);
  switch (step.kind) {
    case ComposeKind::pass: return false;
    case ComposeKind::composing: {
      // The length is taken before the text is moved away. The cursor is an empty range at the
      // end, in bytes: for a two-byte "é" it is {2, 2}.
      const std::size_t end = step.text.size();
      out.emplace_back(id, Ime{ImePreedit{.text = std::move(step.text), .cursor = std::pair{end, end}}});
      return true;
    }
    case ComposeKind::composed:
      // The empty pre-edit removes the shown sequence before the result is committed, so the host
      // never holds both at once.
      out.emplace_back(id, Ime{ImePreedit{}});
      if (!step.text.empty()) out.emplace_back(id, Ime{ImeCommit{.text = std::move(step.text)}});
      return true;
    // The key that breaks a sequence is swallowed too; the host only sees the pre-edit vanish.
    case ComposeKind::cancelled: out.emplace_back(id, Ime{ImePreedit{}}); return true;
  }
  return false;
}

// The core protocol has no wheel events: a wheel notch arrives as a press and a release of one of
// these buttons.
constexpr std::uint8_t kWheelUp = 4, kWheelDown = 5, kWheelLeft = 6, kWheelRight = 7;

// Buttons without a name of their own become `Other` and can still be told apart by `number`.
Button button_of(std::uint8_t detail, ButtonState state) {
  const auto kind = [&] {
    switch (detail) {
      case 1: return MouseButton::Left;
      case 2: return MouseButton::Middle;
      case 3: return MouseButton::Right;
      case 8: return MouseButton::Back;
      case 9: return MouseButton::Forward;
      default: return MouseButton::Other;
    }
  }();
  return Button{.button = kind, .state = state, .number = detail};
}

// One notch is one line, positive towards up and left; none means that the button is an ordinary
// one.
std::optional<LineDelta> wheel_of(std::uint8_t detail) {
  switch (detail) {
    case kWheelUp: return LineDelta{.x = 0, .y = 1};
    case kWheelDown: return LineDelta{.x = 0, .y = -1};
    case kWheelLeft: return LineDelta{.x = 1, .y = 0};
    case kWheelRight: return LineDelta{.x = -1, .y = 0};
    default: return std::nullopt;
  }
}

}  // namespace

X11EventLoop::X11EventLoop(std::shared_ptr<Connection> connection) : connection_(std::move(connection)) {}

X11EventLoop::~X11EventLoop() {
  // xcb allocates events with malloc and leaves them to the caller, so those read but never
  // delivered are freed here.
  for (xcb_generic_event_t* e : pending_) std::free(e);
}

std::optional<Display> X11EventLoop::primary_display() const {
  const auto& displays = connection_->displays();
  const auto it = std::find_if(displays.begin(), displays.end(), [](const Display& d) { return d.primary; });
  if (it != displays.end()) return *it;
  // With no display marked primary, the first one listed stands in.
  if (!displays.empty()) return displays.front();
  return std::nullopt;
}

std::expected<std::shared_ptr<PlatformWindow>, base::Error> X11EventLoop::create_window(
    const WindowAttributes& attributes) {
  auto window = X11Window::create(connection_, attributes);
  if (!window) return std::unexpected(window.error());
  return std::shared_ptr<PlatformWindow>(std::move(*window));
}

std::expected<el::cursor::CursorHandle, std::string> X11EventLoop::create_custom_cursor(
    const pixels::RgbaImage& image, el::cursor::PixelPoint hotspot) {
  auto cursor = connection_->create_cursor(image.width, image.height, image.pixels, hotspot.x, hotspot.y);
  if (!cursor) return std::unexpected(cursor.error());
  // The handle shares the connection, which therefore stays open until the cursor has been freed
  // on it.
  return std::make_shared<const X11Cursor>(connection_, *cursor);
}

std::optional<base::Error> X11EventLoop::connection_error() const {
  // Tested first because a hung-up connection is left unread, so xcb itself may not report an
  // error yet.
  if (hung_up_) return base::Error("the X server closed the connection");
  if (xcb_connection_has_error(connection_->xcb()) == 0) return std::nullopt;
  return base::Error("the connection to the X server broke");
}

bool X11EventLoop::has_work() const {
  // Each of these must keep the loop from sleeping: the socket may never become readable for
  // events already taken from it, for redraws asked for by the program itself, or for a broken
  // connection.
  return hung_up_ || !pending_.empty() || !connection_->redraws().empty() ||
         xcb_connection_has_error(connection_->xcb()) != 0;
}

StartCause X11EventLoop::wait(std::optional<std::chrono::milliseconds> timeout) {
  if (!started()) return InitCause{};
  if (polling()) return PollCause{};
  const Instant start = now();
  // Events xcb already read from the socket would not wake poll().
  while (xcb_generic_event_t* e = xcb_poll_for_queued_event(connection_->xcb())) pending_.push_back(e);
  if (!has_work()) {
    // `hung_up_` is false whenever this runs, since `has_work` is true otherwise; the assignment
    // can therefore never clear a hang-up seen earlier.
    const short seen = sleep_until_readable(xcb_get_file_descriptor(connection_->xcb()), wait_deadline(start, timeout));
    hung_up_ = (seen & (POLLHUP | POLLERR)) != 0;
  }
  return waited(start);
}

void X11EventLoop::read_events() {
  // Reading a hung-up connection would only mark it broken, and libxcb
  // unregisters special events (the windows' swapchains hold some) only on a
  // connection that works: the loop ends unread, and the windows' teardown
  // lets them go before the connection closes. A server that went away while
  // the loop was busy is seen here, before xcb reads the end of its stream.
  if (!hung_up_) hung_up_ = base::fd_hung_up(xcb_get_file_descriptor(connection_->xcb()));
  // Events already in `pending_` are still delivered after a hang-up; just no new ones are read.
  if (hung_up_) return;
  while (xcb_generic_event_t* e = xcb_poll_for_event(connection_->xcb())) pending_.push_back(e);
}

void X11EventLoop::deliver(LoopHandler& handler) {
  read_events();
  // The queue is emptied before any handler runs, so `pending_` never holds an event that is being
  // delivered and freed here.
  std::vector<xcb_generic_event_t*> events = std::exchange(pending_, {});
  std::vector<Delivery> deliveries;
  for (std::size_t i = 0; i < events.size(); ++i) {
    deliveries.clear();
    translate(*events[i], deliveries);
    // The event is freed before the handlers run, so a delivery must not point into it.
    std::free(events[i]);
    events[i] = nullptr;
    // Delivering before the next event is translated lets that translation see what the handler
    // did, such as a window that is gone by then.
    for (const auto& [id, event] : deliveries) handler.window_event(*this, id, event);
  }
  // Requests made by the handlers above are part of this round. Those made while drawing go into
  // the fresh list and wait for the next round, so a window that redraws constantly cannot trap
  // the loop here. A window closed since its request is skipped.
  for (const xcb_window_t id : std::exchange(connection_->redraws(), {})) {
    if (connection_->window(id) != nullptr) handler.window_event(*this, id, RedrawRequested{});
  }
}

namespace {

// Runs one step of the drag-and-drop receiver and passes on what it delivers.
template <class Step>
bool deliver_dnd(Step step, std::vector<std::pair<WindowId, WindowEvent>>& out) {
  std::vector<XdndTarget::Delivery> dnd;
  const bool handled = step(dnd);
  for (auto& [window, event] : dnd) out.emplace_back(window, std::move(event));
  return handled;
}

// Each focused window hears the held modifiers when they differ from what it was last told.
void tell_focused_modifiers(Connection& c, std::vector<std::pair<WindowId, WindowEvent>>& out) {
  const Modifiers held = c.keyboard().modifiers();
  for (const auto& [id, w] : c.windows()) {
    // The order of the tests matters: a window without focus is not noted as told, and gets the
    // modifiers when it gains focus.
    if (w->has_focus() && w->note_modifiers(held)) out.emplace_back(id, ModifiersChanged{held});
  }
}

}  // namespace

void X11EventLoop::translate(const xcb_generic_event_t& event, std::vector<Delivery>& out) {
  Connection& c = *connection_;
  // The top bit only marks events sent by another client with SendEvent; without it, both kinds
  // share one type number.
  const std::uint8_t type = event.response_type & 0x7f;
  // Extensions get their event numbers from the server at run time, so they are compared here and
  // cannot be cases of the switch below.
  if (type == c.keyboard().first_event()) {
    translate_xkb(event, out);
    return;
  }
  if (const auto randr = c.randr_first_event();
      randr && (type == *randr + XCB_RANDR_SCREEN_CHANGE_NOTIFY || type == *randr + XCB_RANDR_NOTIFY)) {
    c.reload_displays();
    return;
  }
  if (const auto touch = touch_of(c.xcb(), event)) {
    // A touch on an unknown window is dropped but still counts as handled, so it does not reach
    // the switch.
    if (c.window(touch->first) != nullptr) out.emplace_back(touch->first, touch->second);
    return;
  }
  if (const auto pinch = pinch_of(c.xcb(), event)) {
    if (c.window(pinch->first) == nullptr) return;
    for (WindowEvent& e : pinch_.take(pinch->second)) out.emplace_back(pinch->first, std::move(e));
    return;
  }
  switch (type) {
    case XCB_EXPOSE: {
      const auto& e = reinterpret_cast<const xcb_expose_event_t&>(event);
      if (X11Window* w = c.window(e.window)) w->note_exposed();
      // `count` tells how many expose events are still to follow: three exposed areas arrive with
      // 2, 1 and 0, and only the last asks for a redraw.
      if (e.count == 0 && c.window(e.window) != nullptr) c.request_redraw(e.window);
      return;
    }
    case XCB_CONFIGURE_NOTIFY: {
      const auto& e = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
      X11Window* w = c.window(e.window);
      if (w == nullptr) return;
      if (w->note_size({.width = e.width, .height = e.height})) out.emplace_back(e.window, Resized{w->inner_size()});
      // The position is asked of the window, not taken from the event, whose coordinates are
      // relative to the parent, often a window manager's frame. `Moved` goes out only when it
      // differs from the last one told.
      if (const auto at = w->outer_position(); at && at != w->last_position()) {
        w->note_position(*at);
        out.emplace_back(e.window, Moved{*at});
      }
      return;
    }
    case XCB_MAP_NOTIFY: {
      const auto& e = reinterpret_cast<const xcb_map_notify_event_t&>(event);
      if (X11Window* w = c.window(e.window); w != nullptr && w->note_mapped(true)) {
        out.emplace_back(e.window, VisibilityChanged{true});
      }
      return;
    }
    case XCB_UNMAP_NOTIFY: {
      const auto& e = reinterpret_cast<const xcb_unmap_notify_event_t&>(event);
      if (X11Window* w = c.window(e.window); w != nullptr && w->note_mapped(false)) {
        out.emplace_back(e.window, VisibilityChanged{false});
      }
      return;
    }
    case XCB_VISIBILITY_NOTIFY: {
      const auto& e = reinterpret_cast<const xcb_visibility_notify_event_t&>(event);
      const bool obscured = e.state == XCB_VISIBILITY_FULLY_OBSCURED;
      if (X11Window* w = c.window(e.window); w != nullptr && w->note_obscured(obscured)) {
        out.emplace_back(e.window, Occluded{obscured});
      }
      return;
    }
    case XCB_FOCUS_IN:
    case XCB_FOCUS_OUT: {
      const auto& e = reinterpret_cast<const xcb_focus_in_event_t&>(event);
      // A keyboard grab, such as a window manager's shortcut, sends these focus events although
      // the focus itself has not moved.
      if (e.mode == XCB_NOTIFY_MODE_GRAB || e.mode == XCB_NOTIFY_MODE_UNGRAB) return;
      // This detail tells of focus that merely follows the pointer while the root window has it,
      // not of focus given to this window.
      if (e.detail == XCB_NOTIFY_DETAIL_POINTER) return;
      X11Window* w = c.window(e.event);
      const bool focused = type == XCB_FOCUS_IN;
      if (w == nullptr || !w->note_focus(focused)) return;
      if (!focused) {
        // Releases now go to another window. A key still in `held_` would make its next press here
        // look like a repeat. A half-typed compose sequence ends as well.
        held_.clear();
        if (Composer* composer = c.keyboard().composer()) composer->reset();
      }
      out.emplace_back(e.event, Focused{focused});
      if (focused) {
        const Modifiers held = c.keyboard().modifiers();
        // Sent whether or not they changed, and noted so that the next state change is compared
        // with what the window heard here.
        w->note_modifiers(held);
        out.emplace_back(e.event, ModifiersChanged{held});
      }
      return;
    }
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE: {
      const auto& e = reinterpret_cast<const xcb_key_press_event_t&>(event);
      c.set_time(e.time);
      if (c.window(e.event) == nullptr) return;
      const bool pressed = type == XCB_KEY_PRESS;
      // A press without a release since the last one is a repeat: press, press, release of one key
      // gives false, true, false. The set is updated before composing, so keys taken by a sequence
      // are tracked too.
      const bool repeat = pressed && held_.contains(e.detail);
      if (pressed) {
        held_.insert(e.detail);
      } else {
        held_.erase(e.detail);
      }
      KeyEvent key = c.keyboard().key(e.detail, pressed ? KeyState::Pressed : KeyState::Released, repeat);
      // Only presses feed the composer; the release of a key that a sequence took still arrives as
      // keyboard input.
      if (pressed && compose(c.keyboard(), *c.window(e.event), e.event, key, out)) return;
      out.emplace_back(e.event, KeyboardInput{.event = std::move(key), .synthetic = false});
      return;
    }
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE: {
      const auto& e = reinterpret_cast<const xcb_button_press_event_t&>(event);
      c.set_time(e.time);
      X11Window* w = c.window(e.event);
      if (w == nullptr) return;
      // Shift with the wheel scrolls sideways, also over a window without focus.
      if (const Modifiers held = c.keyboard().modifiers_of(e.state); w->note_modifiers(held)) {
        out.emplace_back(e.event, ModifiersChanged{held});
      }
      const bool pressed = type == XCB_BUTTON_PRESS;
      if (const auto wheel = wheel_of(e.detail)) {
        // The release that ends each notch is dropped, or every notch would scroll twice.
        if (pressed) out.emplace_back(e.event, Wheel{.delta = *wheel, .phase = TouchPhase::Moved});
        return;
      }
      out.emplace_back(e.event, button_of(e.detail, pressed ? ButtonState::Pressed : ButtonState::Released));
      return;
    }
    case XCB_MOTION_NOTIFY: {
      const auto& e = reinterpret_cast<const xcb_motion_notify_event_t&>(event);
      c.set_time(e.time);
      if (c.window(e.event) == nullptr) return;
      out.emplace_back(e.event, PointerMoved{{.x = double(e.event_x), .y = double(e.event_y)}});
      return;
    }
    case XCB_ENTER_NOTIFY:
    case XCB_LEAVE_NOTIFY: {
      const auto& e = reinterpret_cast<const xcb_enter_notify_event_t&>(event);
      c.set_time(e.time);
      if (c.window(e.event) == nullptr) return;
      if (type == XCB_LEAVE_NOTIFY) {
        out.emplace_back(e.event, PointerLeft{});
        return;
      }
      out.emplace_back(e.event, PointerEntered{});
      // The server sends no motion until the pointer moves again, so the entry point is passed on
      // as a first position.
      out.emplace_back(e.event, PointerMoved{{.x = double(e.event_x), .y = double(e.event_y)}});
      return;
    }
    case XCB_CLIENT_MESSAGE: {
      const auto& e = reinterpret_cast<const xcb_client_message_event_t&>(event);
      // Drag and drop also speaks through client messages, so the receiver sees each one first and
      // the rest is skipped if it took it.
      if (deliver_dnd(
              [&](std::vector<XdndTarget::Delivery>& dnd) { return xdnd_.on_client_message(c, e, dnd); }, out)) {
        return;
      }
      const Atoms& atoms = c.atoms();
      // `data32` may be read only in format 32, where the first word names the protocol.
      if (e.type != atoms[Atom::WM_PROTOCOLS] || e.format != 32 || c.window(e.window) == nullptr) return;
      if (e.data.data32[0] == atoms[Atom::WM_DELETE_WINDOW]) {
        // This only asks: the window stays until the program closes it.
        out.emplace_back(e.window, CloseRequested{});
      } else if (e.data.data32[0] == atoms[Atom::_NET_WM_PING]) {
        // The window manager checks that the program still responds. The answer is the same
        // message with the root as its window, sent to the root with the masks a window manager
        // listens on.
        xcb_client_message_event_t reply = e;
        reply.window = c.root();
        xcb_send_event(c.xcb(), 0, c.root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&reply));
        // Without the flush the answer could sit in xcb's buffer while the loop sleeps.
        xcb_flush(c.xcb());
      }
      return;
    }
    case XCB_SELECTION_NOTIFY: {
      const auto& e = reinterpret_cast<const xcb_selection_notify_event_t&>(event);
      deliver_dnd([&](std::vector<XdndTarget::Delivery>& dnd) { return xdnd_.on_selection_notify(c, e, dnd); },
                  out);
      return;
    }
    case XCB_DESTROY_NOTIFY: {
      const auto& e = reinterpret_cast<const xcb_destroy_notify_event_t&>(event);
      if (c.window(e.window) != nullptr) out.emplace_back(e.window, Destroyed{});
      return;
    }
    case XCB_PROPERTY_NOTIFY: {
      const auto& e = reinterpret_cast<const xcb_property_notify_event_t&>(event);
      c.set_time(e.time);
      // Read first, because `reload_scale` replaces the value that `rescale` needs as the old
      // scale.
      const double before = c.scale();
      if (e.window == c.root() && e.atom == c.atoms()[Atom::RESOURCE_MANAGER] && c.reload_scale()) {
        // Each window keeps its size in points: it is resized to the new
        // scale, and its handler hears the new scale before the new size.
        for (const auto& [id, w] : c.windows()) {
          w->rescale(before, c.scale());
          out.emplace_back(id, ScaleFactorChanged{c.scale()});
        }
      }
      return;
    }
    default:
      return;
  }
}

void X11EventLoop::translate_xkb(const xcb_generic_event_t& event, std::vector<Delivery>& out) {
  Connection& c = *connection_;
  // Every XKB event carries its own kind in the second byte and the device after the time.
  std::uint8_t kind = 0;
  // All XKB events share one type number, so this byte alone tells them apart.
  std::memcpy(&kind, reinterpret_cast<const std::uint8_t*>(&event) + 1, 1);
  switch (kind) {
    case XCB_XKB_NEW_KEYBOARD_NOTIFY:
    case XCB_XKB_MAP_NOTIFY:
      // The state is read anew from the server, which may already hold a
      // modifier pressed since: the state change that told of it then
      // changes nothing here, so the windows hear of it now.
      c.keyboard().reload(c.xcb());
      tell_focused_modifiers(c, out);
      return;
    case XCB_XKB_STATE_NOTIFY: {
      const auto& e = reinterpret_cast<const xcb_xkb_state_notify_event_t&>(event);
      // Other keyboards have their own state; mixing it in would give wrong modifiers.
      if (e.deviceID != c.keyboard().device()) return;
      c.keyboard().update(e);
      tell_focused_modifiers(c, out);
      return;
    }
    default:
      return;
  }
}

}  // namespace kelp::platform::x11
