#pragma once
// The seat of a layer surface as the overlay sees it: which surface the
// pointer, a touch point and the keyboard are on, and the overlay input
// events their protocol events mean. The Wayland objects themselves stay with
// the layer surface, which hands each event over. UI thread only.

#include <cstdint>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "base/unique_fd.h"
#include "kelp/el/cursor.h"
#include "kelp/windows/overlay/input_events.h"
#include "kelp/windows/overlay/layer_keyboard.h"

namespace kelp::windows::overlay {

// What showing a cursor asks of the compositor.
struct HideCursor {
  bool operator==(const HideCursor&) const = default;
};
struct CursorShape {
  std::uint32_t shape = 0;  // a cursor-shape protocol shape
  bool operator==(const CursorShape&) const = default;
};
using CursorRequest = std::variant<HideCursor, CursorShape>;

class LayerSeat {
 public:
  // Pointer events; `ours`: the event's surface is the overlay's.
  void pointer_enter(std::uint32_t serial, bool ours, float x, float y);
  void pointer_leave(bool ours);
  void pointer_motion(float x, float y);
  void pointer_button(std::uint32_t button, std::uint32_t state);
  void pointer_gone();
  // One touch point stands in for the pointer and its primary button.
  void touch_down(bool ours, std::int32_t id, float x, float y);
  void touch_up(std::int32_t id);
  void touch_motion(std::int32_t id, float x, float y);
  void touch_cancel();
  void touch_gone() { active_touch_.reset(); }
  // Keyboard events.
  void keymap(std::uint32_t format, base::UniqueFd fd, std::uint32_t size);
  void keyboard_enter(bool ours) { keyboard_focus_ = ours; }
  void keyboard_leave(bool ours);
  void key(std::uint32_t linux_key, std::uint32_t state);
  void modifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked, std::uint32_t group);
  void keyboard_gone();

  // What to send to show `cursor` (with the enter serial), or nothing:
  // nothing before the pointer entered, nothing when it was sent since, and
  // without cursor shapes only the hidden cursor.
  std::optional<CursorRequest> cursor_request(const el::Cursor& cursor, bool has_shapes) const;
  void cursor_sent(const el::Cursor& cursor) { applied_cursor_ = cursor; }

  std::vector<OverlayInputEvent> take_events() { return std::exchange(events_, {}); }
  const std::optional<std::uint32_t>& enter_serial() const { return enter_serial_; }
  const std::optional<el::Cursor>& applied_cursor() const { return applied_cursor_; }
  bool keyboard_focus() const { return keyboard_focus_; }

 private:
  bool pointer_on_surface_ = false;
  std::optional<std::uint32_t> enter_serial_;
  std::optional<el::Cursor> applied_cursor_;
  std::optional<std::int32_t> active_touch_;
  LayerKeyboard keys_;
  bool keyboard_focus_ = false;
  std::vector<OverlayInputEvent> events_;
};

}  // namespace kelp::windows::overlay
