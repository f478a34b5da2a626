/*
 * Zeroes event keys before their storage is reused or freed, and sorts event kinds for the frame.
 */
#include "kelp/runtime/events/input_event.h"

#include "kelp/el/wipe.h"

namespace kelp::runtime {

InputEvent& InputEvent::operator=(InputEvent&& other) noexcept {
  // Without this check, self-assignment would wipe the event's own key.
  if (this != &other) {
    // Wiped before the move below, which would replace the old text without zeroing it.
    el::wipe(key);
    kind = other.kind;
    key = std::move(other.key);
    point = other.point;
    local = other.local;
    sub_kind = other.sub_kind;
    flag = other.flag;
    word = other.word;
    payload = std::move(other.payload);
  }
  return *this;
}

InputEvent::~InputEvent() { el::wipe(key); }

bool is_routed(const InputEvent& e) {
  switch (e.kind) {
    case EventKind::key_press:
    case EventKind::file_drag:
    case EventKind::host_key:
    case EventKind::key_release:
    case EventKind::window_focus:
    case EventKind::payload:
      return true;
    default:
      return false;
  }
}

bool is_layout_notification(const InputEvent& e) {
  switch (e.kind) {
    case EventKind::rows_window:
    case EventKind::layout_tx:
    case EventKind::layout:
      return true;
    case EventKind::drawn_layout:
      return e.flag == 0;
    default:
      return false;
  }
}

}  // namespace kelp::runtime
