/*
 * Turns the seat's protocol events into overlay input events, which collect in events_ until
 * take_events drains them. Pointer events count only between an enter and a leave on the overlay's
 * own surface, and keys only while it has the keyboard focus. A single touch is followed as if it
 * were the pointer with its primary button down. Cursor requests depend on the same enter, which
 * supplies their serial and clears the record of the cursor last sent.
 */
#include "kelp/windows/overlay/layer_seat.h"

#include <linux/input-event-codes.h>

#include "kelp/platform/wayland/cursor.h"

namespace kelp::windows::overlay {
namespace {

// The protocol's button and key states: released 0, pressed 1.
constexpr std::uint32_t kPressed = 1;
// The cursor-shape protocol's default shape.
constexpr std::uint32_t kDefaultShape = 1;

}  // namespace

// The cursor is undefined after each enter until the client sets it, so the applied one is
// forgotten even if it would be the same. An enter on another surface also drops the serial, which
// stops cursor requests.
void LayerSeat::pointer_enter(std::uint32_t serial, bool ours, float x, float y) {
  pointer_on_surface_ = ours;
  enter_serial_ = ours ? std::optional(serial) : std::nullopt;
  applied_cursor_.reset();
  if (ours) events_.push_back(PointerMove{x, y});
}

void LayerSeat::pointer_leave(bool ours) {
  if (!ours) return;
  pointer_on_surface_ = false;
  enter_serial_.reset();
  events_.push_back(PointerLeave{});
}

void LayerSeat::pointer_motion(float x, float y) {
  if (pointer_on_surface_) events_.push_back(PointerMove{x, y});
}

void LayerSeat::pointer_button(std::uint32_t button, std::uint32_t state) {
  if (!pointer_on_surface_ || state > kPressed) return;
  const bool pressed = state == kPressed;
  if (button == BTN_LEFT) {
    events_.push_back(PointerButton{OverlayButton::Primary, pressed});
    // A click carries the modifiers held at that moment.
    if (pressed && keys_.ready()) {
      events_.push_back(KeyboardInput{.key = std::nullopt, .word = input::ModifiersWord{keys_.modifiers()}});
    }
  } else if (button == BTN_RIGHT) {
    events_.push_back(PointerButton{OverlayButton::Secondary, pressed});
  }
}

void LayerSeat::pointer_gone() {
  pointer_on_surface_ = false;
  enter_serial_.reset();
}

// The move comes first so that the press lands where the finger is. While touch 3 is active, a
// touch 4 is ignored here, and its motion and release fail the id comparison below.
void LayerSeat::touch_down(bool ours, std::int32_t id, float x, float y) {
  if (active_touch_ || !ours) return;
  active_touch_ = id;
  events_.push_back(PointerMove{x, y});
  events_.push_back(PointerButton{OverlayButton::Primary, true});
}

// An empty active_touch_ compares unequal to every id, so a release without a tracked touch ends
// here too.
void LayerSeat::touch_up(std::int32_t id) {
  if (active_touch_ != id) return;
  active_touch_.reset();
  events_.push_back(PointerButton{OverlayButton::Primary, false});
  events_.push_back(PointerLeave{});
}

void LayerSeat::touch_motion(std::int32_t id, float x, float y) {
  if (active_touch_ == id) events_.push_back(PointerMove{x, y});
}

// Here the leave goes before the release, so the button comes up when the pointer is already gone.
// touch_up sends them the other way round.
void LayerSeat::touch_cancel() {
  if (!active_touch_) return;
  active_touch_.reset();
  events_.push_back(PointerLeave{});
  events_.push_back(PointerButton{OverlayButton::Primary, false});
}

void LayerSeat::keymap(std::uint32_t format, base::UniqueFd fd, std::uint32_t size) {
  // The result can be dropped because ready() reflects it: a refused keymap keeps the earlier one,
  // an invalid one leaves none.
  static_cast<void>(keys_.load(format, std::move(fd), size));
}

void LayerSeat::keyboard_leave(bool ours) {
  if (!ours) return;
  keyboard_focus_ = false;
  events_.push_back(KeyboardInput{.key = std::nullopt, .word = input::ResetWord{}});
}

void LayerSeat::key(std::uint32_t linux_key, std::uint32_t state) {
  if (!keyboard_focus_ || state > kPressed) return;
  keys_.key(linux_key, state == kPressed, events_);
}

void LayerSeat::modifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked, std::uint32_t group) {
  if (!keys_.ready()) return;
  keys_.update(depressed, latched, locked, group);
  events_.push_back(KeyboardInput{.key = std::nullopt, .word = input::ModifiersWord{keys_.modifiers()}});
}

void LayerSeat::keyboard_gone() {
  keys_ = LayerKeyboard{};
  keyboard_focus_ = false;
}

std::optional<CursorRequest> LayerSeat::cursor_request(const el::Cursor& cursor, bool has_shapes) const {
  if (!enter_serial_ || applied_cursor_ == cursor) return std::nullopt;
  // Hiding needs no shape protocol, so this is decided before has_shapes is looked at.
  if (cursor.kind == el::CursorKind::Hidden) return HideCursor{};
  if (!has_shapes) return std::nullopt;
  return CursorShape{platform::wayland::cursor_shape(el::cursor_name(cursor.kind)).value_or(kDefaultShape)};
}

}  // namespace kelp::windows::overlay
