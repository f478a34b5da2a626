#pragma once
// One queued input event of a window: its kind and the fields its producers
// fill. The input code owns what each kind means; the frame only sorts events
// by kind (which commit they wait for, which are held back). The kinds keep
// their declaration order: producers and telemetry refer to them by number.

#include <cstdint>
#include <memory>
#include <string>

#include "kelp/el/shape.h"

namespace kelp::runtime {

enum class EventKind : std::uint8_t {
  window_focus_call = 0,  // calls the root's window-focus handler
  key_press = 1,
  kind2 = 2,
  kind3 = 3,
  kind4 = 4,
  drag_move = 5,
  hover_call = 6,  // hover handler called by element key
  hover_change = 7,
  selection_change = 8,
  paint9 = 9,
  paint10 = 10,
  rows_window = 11,  // a virtual list's row window changed
  layout_tx = 12,
  layout = 13,
  drawn_layout = 14,  // a layout notification unless `flag` is set
  visibility = 15,
  pointer_move = 16,
  menu_result = 17,
  kind18 = 18,
  secondary_release = 19,
  kind20 = 20,
  press = 21,
  held_press = 22,
  drag_over = 23,
  drag_end = 24,
  file_drag = 25,  // `sub_kind`: 0 enter, 1 move, 2 cancel, 3 clear
  host_key = 26,   // key press with its key record, from the window host
  key_release = 27,
  wheel = 28,
  gesture = 29,
  window_focus = 30,  // window focus or occlusion change
  payload = 31,       // synthetic press of an element named by its key, paste
};

inline constexpr std::uint8_t kFileDragClear = 3;

// The payload of a kind that carries a record of its own; the input code
// derives from it.
struct EventPayload {
  virtual ~EventPayload() = default;
};

struct InputEvent {
  EventKind kind = EventKind::window_focus_call;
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
