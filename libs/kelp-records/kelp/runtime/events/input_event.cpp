#include "kelp/runtime/events/input_event.h"

#include "kelp/el/wipe.h"

namespace kelp::runtime {

InputEvent& InputEvent::operator=(InputEvent&& other) noexcept {
  if (this != &other) {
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
    case EventKind::file_drop:
    case EventKind::key:
    case EventKind::key_release:
    case EventKind::focus_lost:
    case EventKind::payload:
      return true;
    default:
      return false;
  }
}

bool is_layout_notification(const InputEvent& e) {
  switch (e.kind) {
    case EventKind::visible_rows:
    case EventKind::layout_change:
    case EventKind::drawn_layout_change:
      return true;
    case EventKind::flagged:
      return e.flag == 0;
    default:
      return false;
  }
}

}  // namespace kelp::runtime
