#pragma once
// What a window runtime keeps for its text fields between frames.

#include <cstdint>
#include <optional>
#include <string>

#include "kelp/el/handler_args.h"

namespace kelp::window_state {

// The caret of the focused text field, in window points.
struct CaretState {
  std::optional<std::string> key;  // the field's key path; none: no caret
  el::Rect rect;
};

// The unit a press in a field selects by, and its drags extend by.
enum class SelectUnit : std::uint8_t { character = 0, word = 1, line = 2 };

// What a press in a field leaves for the drags that follow it: the range it
// selected (byte offsets) and its unit.
struct FieldDrag {
  std::uint32_t anchor_start = 0, anchor_end = 0;
  SelectUnit unit = SelectUnit::character;
};

struct FieldState {
  // A key or paste edited a field; the frame driver takes it and drops the
  // pending programmatic scroll requests, so the caret's reveal wins.
  bool text_edit = false;
  CaretState caret;
  FieldDrag drag;
};

}  // namespace kelp::window_state
