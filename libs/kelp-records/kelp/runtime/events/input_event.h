#pragma once
// One queued input event of a window: its kind and the fields its producers
// fill. The input code owns what each kind means; the frame only sorts events
// by kind (which commit they wait for, which are held back). The kinds keep
// the numbers that producers, the frame's rules and telemetry share.

#include <cstdint>
#include <memory>
#include <string>

#include "kelp/el/shape.h"

namespace kelp::runtime {

enum class EventKind : std::uint8_t {
  window_focus = 0,  // delivered to the root's window-focus handler; forces the first commit
  key_press = 1,
  focus = 2,  // a press focuses an element (or clears focus without a key)
  hover_focus = 3,  // focus given or cleared by hover
  dismiss = 4,
  pointer_move = 5,
  hover = 6,  // hover handler called by element key
  hover_change = 7,
  selection_change = 8,
  scroll_end = 9,         // queued by the paint pass: flag 1 at the end of the scroll range
  scroll_remaining = 10,  // queued by the paint pass: flag 1 far from the end
  visible_rows = 11,  // a virtual list's row window changed
  layout_change = 12,
  drawn_layout_change = 13,
  flagged = 14,  // a layout notification unless `flag` is set
  visibility = 15,  // queued by the paint pass: flag 1 when the element became visible
  press = 16,
  double_press = 17,
  link = 18,
  link_secondary = 19,
  secondary_press = 20,
  drag = 21,
  drag_repeat = 22,  // a drag re-sent by the frame while the pointer rests
  drag_start = 23,
  drag_end = 24,
  file_drop = 25,  // `sub_kind`: 0 hover, 1 move, 2 drop, 3 the drag left
  key = 26,        // key press with its key record, from the window host or the tooling
  key_release = 27,
  wheel = 28,
  gesture = 29,
  focus_lost = 30,  // the window lost keyboard focus
  payload = 31,     // carries a record of its own: paste, input method
  clipboard_callback = 32,
  file_dialog_result = 33,  // `payload`: the answer; `word`: the dialog id
  field_pointer = 34,       // a press or drag in an editable text
  field_menu = 35,
  blur = 36,  // a press that focuses nothing clears the focus
  a11y_action = 37,
  held_press = 38,  // a press held still past its element's delay
};

inline constexpr std::uint8_t kFileDropLeft = 3;

// The payload of a kind that carries a record of its own; the input code
// derives from it.
struct EventPayload {
  virtual ~EventPayload() = default;
};

struct InputEvent {
  EventKind kind = EventKind::focus_lost;
  std::string key;  // the element key path the event targets; zero-filled on release
  el::Point point;  // window coordinates
  el::Point local;  // the target node's local coordinates
  std::uint8_t sub_kind = 0;
  std::uint8_t flag = 0;
  std::uint64_t word = 0;
  std::unique_ptr<EventPayload> payload;

  InputEvent() = default;
  InputEvent(EventKind k, std::string target = {}) : kind(k), key(std::move(target)) {}
  InputEvent(InputEvent&&) noexcept = default;
  InputEvent& operator=(InputEvent&&) noexcept;
  ~InputEvent();
};

// Kinds before which pending changes are committed, so the event meets them.
bool is_routed(const InputEvent& e);
// Kinds whose handled result asks for layout again, not for a new view.
bool is_layout_notification(const InputEvent& e);

}  // namespace kelp::runtime
