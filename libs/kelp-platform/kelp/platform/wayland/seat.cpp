// The seat: pointer, keyboard and text input, turned into window events.
#include <linux/input-event-codes.h>
#include <unistd.h>

#include <cstdio>

#include <cursor-shape-v1-client-protocol.h>
#include <text-input-unstable-v3-client-protocol.h>

#include "kelp/platform/wayland/connection.h"
#include "kelp/platform/wayland/window.h"

namespace kelp::platform::wayland {
namespace {

// Every listener below is added with the Connection as its user data, which makes this cast valid.
Connection& conn(void* data) { return *static_cast<Connection*>(data); }

// Turns surface coordinates into the window's pixels. A wl_fixed_t counts in 1/256 steps, so 2560
// is 10.0, which at a scale of 1.5 gives 15.0.
PointerPosition at(const WaylandWindow& w, wl_fixed_t x, wl_fixed_t y) {
  const double scale = w.scale_factor();
  return {.x = wl_fixed_to_double(x) * scale, .y = wl_fixed_to_double(y) * scale};
}

// Pointer.
void on_enter(void* data, wl_pointer*, std::uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
  Connection& c = conn(data);
  WaylandWindow* w = c.window(surface);
  // The focus is stored even when the surface maps to no window: a null focus is what makes
  // motion, buttons and wheel events fall away until the next enter.
  c.pointer.focus = w;
  // Cursor requests have to name the serial of the latest enter, so it is kept whether or not a
  // window was found.
  c.pointer.enter_serial = serial;
  if (w == nullptr) return;
  w->pointer_entered(serial);
  c.deliver(w->id(), PointerEntered{});
  // The enter event brings a position and no motion need follow it, so the position goes out as a
  // move of its own, after the entry.
  c.deliver(w->id(), PointerMoved{at(*w, x, y)});
}
void on_leave(void* data, wl_pointer*, std::uint32_t, wl_surface* surface) {
  Connection& c = conn(data);
  if (WaylandWindow* w = c.window(surface)) c.deliver(w->id(), PointerLeft{});
  // Cleared even if the surface no longer maps to a window, so that later events cannot reach a
  // window through an old pointer.
  c.pointer.focus = nullptr;
}
void on_motion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
  Connection& c = conn(data);
  if (c.pointer.focus != nullptr) c.deliver(c.pointer.focus->id(), PointerMoved{at(*c.pointer.focus, x, y)});
}
void on_button(void* data, wl_pointer*, std::uint32_t serial, std::uint32_t, std::uint32_t button,
               std::uint32_t state) {
  Connection& c = conn(data);
  // Recorded before the focus test, so last_serial follows the newest input event even when no
  // window receives it.
  c.last_serial = serial;
  if (c.pointer.focus == nullptr) return;
  // Codes without a case become Other, but `number` below still carries the raw code: BTN_TASK
  // arrives as Other with number 279.
  const MouseButton kind = [&] {
    switch (button) {
      case BTN_LEFT: return MouseButton::Left;
      case BTN_RIGHT: return MouseButton::Right;
      case BTN_MIDDLE: return MouseButton::Middle;
      case BTN_SIDE: return MouseButton::Back;
      case BTN_EXTRA: return MouseButton::Forward;
      default: return MouseButton::Other;
    }
  }();
  c.deliver(c.pointer.focus->id(),
            Button{.button = kind,
                   .state = state == WL_POINTER_BUTTON_STATE_PRESSED ? ButtonState::Pressed : ButtonState::Released,
                   .number = static_cast<std::uint16_t>(button)});
}
void on_axis(void* data, wl_pointer*, std::uint32_t, std::uint32_t axis, wl_fixed_t value) {
  Pointer& p = conn(data).pointer;
  // The axis doubles as the index into the totals that on_frame clears, 0 for vertical and 1 for
  // horizontal; other values are dropped here.
  if (axis > 1) return;
  // Only summed here; nothing is delivered until on_frame closes the group, so a diagonal scroll
  // leaves as one event with both axes.
  p.axis[axis] += wl_fixed_to_double(value);
  p.axis_seen = true;
}
void on_axis_source(void* data, wl_pointer*, std::uint32_t source) { conn(data).pointer.source = source; }
void on_axis_stop(void* data, wl_pointer*, std::uint32_t, std::uint32_t) {
  conn(data).pointer.axis_stopped = true;
}
// Steps are counted apart from the axis values because a wheel's notch brings both, for instance 1
// step and 10 units. on_frame then uses the steps alone, and the notch is not counted twice.
void on_axis_discrete(void* data, wl_pointer*, std::uint32_t axis, std::int32_t discrete) {
  if (axis > 1) return;
  conn(data).pointer.discrete[axis] += discrete;
}
// The end of one group of pointer events: the wheel's values go out as one event.
void on_frame(void* data, wl_pointer*) {
  Connection& c = conn(data);
  Pointer& p = c.pointer;
  // A frame also closes groups of plain motion or button events, which set neither flag and so
  // produce no wheel event.
  if (p.focus != nullptr && (p.axis_seen || p.axis_stopped)) {
    // Wayland's axis grows downwards and rightwards; the layer's deltas grow
    // as content moves up and left (a wheel turned up is +1).
    const std::uint32_t v = WL_POINTER_AXIS_VERTICAL_SCROLL, h = WL_POINTER_AXIS_HORIZONTAL_SCROLL;
    Wheel wheel;
    // A group that names no source is treated as a wheel.
    const bool wheel_source = !p.source || *p.source == WL_POINTER_AXIS_SOURCE_WHEEL ||
                              *p.source == WL_POINTER_AXIS_SOURCE_WHEEL_TILT;
    // Whole steps win over units: one step down gives y = -1. Failing that, a wheel's 15 units
    // down give y = -1.5 lines.
    if (p.discrete[v] != 0 || p.discrete[h] != 0) {
      wheel.delta = LineDelta{.x = -static_cast<float>(p.discrete[h]), .y = -static_cast<float>(p.discrete[v])};
    } else if (wheel_source && p.axis_seen) {
      // A wheel without discrete steps: 10 surface units to a notch.
      wheel.delta = LineDelta{.x = -static_cast<float>(p.axis[h] / 10.0), .y = -static_cast<float>(p.axis[v] / 10.0)};
    } else {
      // Touchpads and other continuous sources are sent in pixels: 12 units down at scale 2 give y
      // = -24. A group with a stop and no movement also lands here, with a delta of zero.
      const double scale = p.focus->scale_factor();
      wheel.delta = PixelDelta{.x = -p.axis[h] * scale, .y = -p.axis[v] * scale};
    }
    // Only a stop without movement ends the scroll; a group holding both goes out as Moved.
    wheel.phase = p.axis_stopped && !p.axis_seen ? TouchPhase::Ended : TouchPhase::Moved;
    c.deliver(p.focus->id(), wheel);
  }
  // Runs even when nothing was delivered, so scrolling gathered without a focus cannot leak into
  // the next window's first event.
  p.axis[0] = p.axis[1] = 0;
  p.discrete[0] = p.discrete[1] = 0;
  p.axis_seen = p.axis_stopped = false;
  p.source.reset();
}
const wl_pointer_listener pointer_listener{
    .enter = on_enter,
    .leave = on_leave,
    .motion = on_motion,
    .button = on_button,
    .axis = on_axis,
    .frame = on_frame,
    .axis_source = on_axis_source,
    .axis_stop = on_axis_stop,
    .axis_discrete = on_axis_discrete,
};

// Keyboard.
void on_keymap(void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd, std::uint32_t size) {
  if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
    // A keymap that fails to load is reported on stderr and the connection carries on.
    if (auto loaded = conn(data).keyboard.load(fd, size); !loaded) {
      std::fprintf(stderr, "kelp: %s\n", loaded.error().full().c_str());
    }
  }
  // The descriptor belongs to this callback whatever its format, so it is closed on every path,
  // and only after load has returned.
  close(fd);
}
void on_key_enter(void* data, wl_keyboard*, std::uint32_t serial, wl_surface* surface, wl_array*) {
  Connection& c = conn(data);
  c.last_serial = serial;
  WaylandWindow* w = c.window(surface);
  c.keyboard_focus = w;
  if (w == nullptr) return;
  w->note_focus(true);
  c.deliver(w->id(), Focused{true});
  // on_modifiers reports only when update returns true, so a newly focused window is told the
  // current state here.
  c.deliver(w->id(), ModifiersChanged{c.keyboard.modifiers()});
}
void on_key_leave(void* data, wl_keyboard*, std::uint32_t serial, wl_surface* surface) {
  Connection& c = conn(data);
  c.last_serial = serial;
  // The release of a held key will not reach this window any more, so the repeat has to stop now
  // or it would have no end.
  c.repeat.key.reset();
  c.keyboard_focus = nullptr;
  WaylandWindow* w = c.window(surface);
  if (w == nullptr) return;
  w->note_focus(false);
  c.deliver(w->id(), Focused{false});
}
void on_key(void* data, wl_keyboard*, std::uint32_t serial, std::uint32_t, std::uint32_t key, std::uint32_t state) {
  Connection& c = conn(data);
  c.last_serial = serial;
  WaylandWindow* w = c.keyboard_focus;
  if (w == nullptr) return;
  const bool pressed = state == WL_KEYBOARD_KEY_STATE_PRESSED;
  c.deliver(w->id(), KeyboardInput{.event = c.keyboard.key(key, pressed ? KeyState::Pressed : KeyState::Released,
                                                           false),
                                   .synthetic = false});
  // Wayland sends only presses and releases, so the first repeat is scheduled here. A newer key
  // replaces an older one: with A held, pressing B makes B repeat, releasing A changes nothing,
  // and releasing B stops the repeat without resuming A.
  if (pressed && c.repeat.rate > 0 && c.keyboard.repeats(key)) {
    c.repeat.key = key;
    c.repeat.window = w->id();
    c.repeat.next = std::chrono::steady_clock::now() + c.repeat.delay;
  } else if (!pressed && c.repeat.key == key) {
    c.repeat.key.reset();
  }
}
void on_modifiers(void* data, wl_keyboard*, std::uint32_t serial, std::uint32_t depressed, std::uint32_t latched,
                  std::uint32_t locked, std::uint32_t group) {
  Connection& c = conn(data);
  c.last_serial = serial;
  // update comes first in the condition so that the keyboard's state stays current even while no
  // window has the focus.
  if (c.keyboard.update(depressed, latched, locked, group) && c.keyboard_focus != nullptr) {
    c.deliver(c.keyboard_focus->id(), ModifiersChanged{c.keyboard.modifiers()});
  }
}
void on_repeat_info(void* data, wl_keyboard*, std::int32_t rate, std::int32_t delay) {
  KeyRepeat& r = conn(data).repeat;
  r.rate = rate;
  // A negative delay becomes 0. The rate is stored as it comes, since on_key starts no repeat
  // unless it is above 0.
  r.delay = std::chrono::milliseconds(std::max(delay, 0));
}
const wl_keyboard_listener keyboard_listener{
    .keymap = on_keymap,
    .enter = on_key_enter,
    .leave = on_key_leave,
    .key = on_key,
    .modifiers = on_modifiers,
    .repeat_info = on_repeat_info,
};

// Text input: composed text for the focused window.
void on_ti_enter(void* data, zwp_text_input_v3*, wl_surface* surface) {
  Connection& c = conn(data);
  // Kept apart from keyboard_focus because text input has its own enter and leave events.
  c.text_input_focus = c.window(surface);
  if (c.text_input_focus != nullptr) c.text_input_focus->text_input_entered();
}
void on_ti_leave(void* data, zwp_text_input_v3*, wl_surface* surface) {
  Connection& c = conn(data);
  if (WaylandWindow* w = c.window(surface)) w->text_input_left();
  c.text_input_focus = nullptr;
}
void on_preedit(void* data, zwp_text_input_v3*, const char* text, std::int32_t begin, std::int32_t end) {
  Connection& c = conn(data);
  // The protocol allows a null text for "nothing composed", which the window receives as an empty
  // string.
  if (c.text_input_focus != nullptr) c.text_input_focus->text_input_preedit(text != nullptr ? text : "", begin, end);
}
void on_commit_string(void* data, zwp_text_input_v3*, const char* text) {
  Connection& c = conn(data);
  if (c.text_input_focus != nullptr) c.text_input_focus->text_input_commit(text != nullptr ? text : "");
}
// Requests to delete text around the cursor are ignored. The entry must still exist, as libwayland
// aborts on an event whose listener function is null.
void on_delete_surrounding(void*, zwp_text_input_v3*, std::uint32_t, std::uint32_t) {}
void on_ti_done(void* data, zwp_text_input_v3*, std::uint32_t) {
  Connection& c = conn(data);
  // In the protocol, preedit and commit strings are pending until done arrives, so this call
  // follows theirs and closes the group.
  if (c.text_input_focus != nullptr) c.text_input_focus->text_input_done();
}
const zwp_text_input_v3_listener text_input_listener{
    .enter = on_ti_enter,
    .leave = on_ti_leave,
    .preedit_string = on_preedit,
    .commit_string = on_commit_string,
    .delete_surrounding_text = on_delete_surrounding,
    .done = on_ti_done,
};

}  // namespace

// The bits give the seat's full set each time, so they are compared with the objects that exist.
// With pointer 1 and keyboard 2, a value of 3 creates both, a repeated 3 changes neither, and a
// later 2 releases the pointer alone.
void Connection::on_seat_capabilities(std::uint32_t caps) {
  const bool has_pointer = (caps & WL_SEAT_CAPABILITY_POINTER) != 0;
  const bool has_keyboard = (caps & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
  if (has_pointer && pointer.pointer == nullptr) {
    pointer.pointer = wl_seat_get_pointer(seat);
    wl_pointer_add_listener(pointer.pointer, &pointer_listener, this);
    if (cursor_shapes != nullptr) {
      pointer.shape_device = wp_cursor_shape_manager_v1_get_pointer(cursor_shapes, pointer.pointer);
    }
    ensure_pinch();
  } else if (!has_pointer && pointer.pointer != nullptr) {
    // The shape device was made from the pointer, so it goes before it.
    if (pointer.shape_device != nullptr) wp_cursor_shape_device_v1_destroy(pointer.shape_device);
    release_pinch();
    wl_pointer_release(pointer.pointer);
    // Resetting the whole struct drops the focus and half-gathered wheel values too, and the null
    // pointer lets a later capability event create a new one.
    pointer = Pointer{};
  }
  if (has_keyboard && keyboard_ == nullptr) {
    keyboard_ = wl_seat_get_keyboard(seat);
    wl_keyboard_add_listener(keyboard_, &keyboard_listener, this);
  } else if (!has_keyboard && keyboard_ != nullptr) {
    wl_keyboard_release(keyboard_);
    keyboard_ = nullptr;
    // A released keyboard brings no further leave or key release, the events that would otherwise
    // clear these two.
    keyboard_focus = nullptr;
    repeat.key.reset();
  }
  on_touch_capability((caps & WL_SEAT_CAPABILITY_TOUCH) != 0);
  // Text input is not a seat capability: it is created once, on the first call that finds a
  // manager, and stays when devices go.
  if (text_input_manager != nullptr && text_input == nullptr) {
    text_input = zwp_text_input_manager_v3_get_text_input(text_input_manager, seat);
    zwp_text_input_v3_add_listener(text_input, &text_input_listener, this);
  }
}

}  // namespace kelp::platform::wayland
